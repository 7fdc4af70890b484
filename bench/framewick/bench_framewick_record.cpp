// Recording 1280 x 720 at 30 fps into .mp4 while previewing: frames dropped
// per minute (goal: none) and CPU per second, against the ffmpeg program
// encoding its test source of the same size, rate and codec to a file.
#include "BenchSession.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// CPU seconds of ffmpeg encoding `seconds` of testsrc in real time; -1 when
// ffmpeg is missing.
double ffmpegCpu(const QString& codec, int seconds, const QString& file) {
  QStringList args = {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                      QStringLiteral("testsrc=size=1280x720:rate=30"), "-t",
                      QString::number(seconds), "-c:v", codec, "-b:v", "2800k", "-g", "30",
                      "-bf", "0", "-pix_fmt", "yuv420p"};
  if (codec == QLatin1String("libx264")) args << "-preset" << "veryfast";
  args << "-y" << file;
  const double before = cpuSeconds(RUSAGE_CHILDREN);
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), args);
  if (!ffmpeg.waitForStarted() || !ffmpeg.waitForFinished((seconds + 60) * 1000)) return -1;
  return cpuSeconds(RUSAGE_CHILDREN) - before;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                   : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? atoi(argv[1]) : 60;
  QTemporaryDir dir;
  BenchSession session;
  if (!session.open()) {
    std::fprintf(stderr, "could not open the camera\n");
    return 1;
  }
  runEventLoop(1000);
  const QString path = dir.filePath(QStringLiteral("bench.mp4"));
  int zero = 0, one = 1, type = framewick::RecordMp4, bitrate = 2800000;
  session.engine.send(session.handle, framewick::CmdSetRecordType, &type, &zero);
  session.engine.send(session.handle, framewick::CmdSetVideoBitrate, &one, &bitrate, &bitrate);
  session.engine.send(session.handle, framewick::CmdSetRecordFile, path.utf16());
  session.engine.clearLog();
  const double cpu0 = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  if (session.engine.send(session.handle, framewick::CmdStartRecord, &zero, &one, &zero) != 0) {
    std::fprintf(stderr, "could not start recording\n");
    return 1;
  }
  runEventLoop(seconds * 1000);
  session.engine.send(session.handle, framewick::CmdStopRecord, &one);
  const double elapsed = wall.elapsed() / 1000.0;
  const double cpu = cpuSeconds() - cpu0;
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("record-stop written (\\d+) dropped (\\d+)"))
          .match(session.engine.log());
  const double written = m.captured(1).toDouble();
  const double dropped = m.captured(2).toDouble();
  std::printf("engine: %.1f s recorded with preview, %0.f frames written, %.0f dropped"
              " = %.1f dropped per minute (goal 0); CPU %.3f s per second\n",
              elapsed, written, dropped, dropped * 60.0 / elapsed, cpu / elapsed);

  const QString codec = QStringLiteral("libx264");
  const double reference = ffmpegCpu(codec, seconds, dir.filePath(QStringLiteral("ref.mp4")));
  if (reference < 0) {
    std::printf("ffmpeg: not available\n");
    return 0;
  }
  std::printf("ffmpeg -f lavfi -i testsrc (%s, real time): CPU %.3f s per second;"
              " engine / ffmpeg = %.2f\n",
              qPrintable(codec), reference / seconds, (cpu / elapsed) / (reference / seconds));
  return 0;
}
