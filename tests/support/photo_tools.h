// The real tools that photo files are checked against (ImageMagick,
// exiftool, libjpeg-turbo's cjpeg), run as a user runs them.
#pragma once

#include "event_wait.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace phototools {

// Runs program with arguments; its standard output and error go to output
// when given. True for a normal exit with status 0. A tool that runs past
// the tools' wait is ended here, so that it is gone before the next step.
inline bool run(const QString& program, const QStringList& arguments,
                QByteArray* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(testsupport::kToolWaitMs);
  if (!finished && process.state() != QProcess::NotRunning) {
    qWarning("%s ran past %d s and was ended", qPrintable(program),
             testsupport::kToolWaitMs / 1000);
    process.kill();
    process.waitForFinished(-1);
  }
  if (output) *output = process.readAll();
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A file that cjpeg makes of a small picture, with its frame header
// patched to claim side x side: a few kilobytes whose picture data ends
// long before the picture it claims. Empty when cjpeg fails.
inline QByteArray jpegClaimingSize(const QString& folder, int side, bool progressive) {
  QImage picture(256, 256, QImage::Format_RGB888);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x, (x * y) & 0xff, y));
  const QString source = QDir(folder).filePath("claiming-source.ppm");
  const QString made = QDir(folder).filePath("claiming-made.jpg");
  QStringList options{"-outfile", made, source};
  if (progressive) options.prepend("-progressive");
  if (!picture.save(source, "PPM") || !run("cjpeg", options)) return QByteArray();
  QFile file(made);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  QByteArray bytes = file.readAll();
  const int frame = bytes.indexOf(progressive ? "\xff\xc2" : "\xff\xc0");
  if (frame < 0) return QByteArray();
  // Marker, length (2), precision (1), then height and width, big-endian.
  const char sideBytes[2] = {char(side >> 8), char(side & 0xff)};
  bytes.replace(frame + 5, 2, sideBytes, 2);
  bytes.replace(frame + 7, 2, sideBytes, 2);
  return bytes;
}

}  // namespace phototools
