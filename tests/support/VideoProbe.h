// What a player makes of a recorded file, asked of ffprobe.
#pragma once

#include "event_wait.h"

#include <QProcess>
#include <QString>

namespace videoprobe {

// How many entries of a video's first video stream ffprobe counts: its
// picture packets as stored, or the pictures it decodes. -1 when it cannot
// read the file.
inline int countPictures(const QString& path, bool decoded) {
  QProcess ffprobe;
  ffprobe.start(
      QStringLiteral("ffprobe"),
      {"-v", "error", "-select_streams", "v:0", decoded ? "-count_frames" : "-count_packets",
       "-show_entries", decoded ? "stream=nb_read_frames" : "stream=nb_read_packets", "-of",
       "csv=p=0", path});
  if (!ffprobe.waitForFinished(testsupport::kToolWaitMs) || ffprobe.exitCode() != 0) return -1;
  bool ok = false;
  // A program stream's line ends with a comma ("112,").
  const int count = ffprobe.readAllStandardOutput().split(',').value(0).trimmed().toInt(&ok);
  return ok ? count : -1;
}

inline int decodedPictures(const QString& path) { return countPictures(path, true); }
inline int picturePackets(const QString& path) { return countPictures(path, false); }

}  // namespace videoprobe
