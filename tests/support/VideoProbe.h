// What a player makes of a recorded file, asked of ffprobe.
#pragma once

#include <QProcess>
#include <QString>

namespace videoprobe {

// Decoded pictures of a video's first video stream; -1 when it cannot be
// read.
inline int decodedPictures(const QString& path) {
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                 "stream=nb_read_frames", "-of", "csv=p=0", path});
  if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) return -1;
  bool ok = false;
  // A program stream's line ends with a comma ("112,").
  const int pictures = ffprobe.readAllStandardOutput().split(',').value(0).trimmed().toInt(&ok);
  return ok ? pictures : -1;
}

}  // namespace videoprobe
