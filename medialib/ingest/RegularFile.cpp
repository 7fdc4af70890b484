/*
 * Uses stat, which follows links, so true only when path ends at a regular file.
 */
#include "ingest/RegularFile.h"

#include <sys/stat.h>

#include <QFile>

namespace ingestfile {

bool isRegularFile(const QString& path) {
  struct stat status;
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace ingestfile
