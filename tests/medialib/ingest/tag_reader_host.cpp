// A program that reads one file's artist through the media library's tag
// readers and waits to be killed: the reader's host in the tests of what a
// reader does when its host ends.
#include <QString>

#include <unistd.h>

#include "ingest/MediaInfoReader.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  mediainfo::performer(QString::fromLocal8Bit(argv[1]));
  for (;;) pause();
}
