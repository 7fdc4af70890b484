// The real tools that photo files are checked against (ImageMagick,
// exiftool, libjpeg-turbo's cjpeg), run as a user runs them.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace phototools {

// Runs program with arguments; its standard output and error go to output
// when given. True for a normal exit with status 0.
inline bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  const bool finished = process.waitForFinished(60000);
  if (output)
    *output = process.readAll();
  return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace phototools
