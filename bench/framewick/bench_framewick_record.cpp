// Recording 1280 x 720 at 30 fps with the synthetic microphone's sound
// (2 channels, 48 kHz) into .mp4 while previewing: frames dropped per minute
// (goal: none) and CPU per second of the whole process, against the ffmpeg
// program encoding the same camera's frames (rendered here by the engine's
// own synthetic camera code and piped to it raw, in real time) and the same
// microphone's signal, with the engine's codec settings. Goal: engine /
// ffmpeg <= 1.2.
#include "BenchSession.h"
#include "SyntheticCamera.h"
#include "SyntheticMicrophone.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The synthetic microphone's signal for `seconds` as raw 16-bit stereo at
// 48 kHz; false when the file cannot be written.
bool writeMicrophoneSignal(int seconds, const QString& path) {
  const framewick::AudioFormat format;
  framewick::AudioChunk chunk;
  framewick::SyntheticMicrophone::render(chunk, 0, int64_t(seconds) * format.sampleRate, format);
  QFile file(path);
  const qint64 bytes = static_cast<qint64>(chunk.samples.size() * sizeof(int16_t));
  return file.open(QIODevice::WriteOnly) &&
         file.write(reinterpret_cast<const char*>(chunk.samples.data()), bytes) == bytes;
}

// CPU seconds of ffmpeg encoding `seconds` of the outward synthetic
// camera's 1280 x 720 YUY2 frames, fed at 30 per second, with the
// microphone's signal from sound; -1 when ffmpeg is missing. The settings
// are the engine recorder's.
double ffmpegCpu(const QString& codec, int seconds, const QString& sound, const QString& file) {
  QStringList args = {
      "-hide_banner", "-loglevel", "error", "-f",  "rawvideo", "-pix_fmt", "yuyv422", "-s",
      "1280x720",     "-r",        "30",    "-i",  "-",        "-f",       "s16le",   "-ar",
      "48000",        "-ac",       "2",     "-i",  sound,      "-c:v",     codec,     "-b:v",
      "2800k",        "-g",        "30",    "-bf", "0",        "-pix_fmt", "yuv420p", "-c:a",
      "aac",          "-b:a",      "128k"};
  if (codec == QLatin1String("libx264"))
    args << "-preset"
         << "veryfast";
  args << "-y" << file;
  const double before = cpuSeconds(RUSAGE_CHILDREN);
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), args);
  if (!ffmpeg.waitForStarted()) return -1;
  framewick::SyntheticCamera camera(1);
  camera.start(QSize(1280, 720));
  framewick::Frame frame;
  frame.resize(1280, 720);
  const auto interval = std::chrono::microseconds(1000000 / 30);
  auto due = Clock::now();
  for (int i = 0; i < seconds * 30; ++i) {
    camera.render(frame, i);
    ffmpeg.write(reinterpret_cast<const char*>(frame.data.data()),
                 static_cast<qint64>(frame.data.size()));
    while (ffmpeg.bytesToWrite() > 0) ffmpeg.waitForBytesWritten(1000);
    due += interval;
    std::this_thread::sleep_until(due);
  }
  ffmpeg.closeWriteChannel();
  if (!ffmpeg.waitForFinished(60000)) return -1;
  return cpuSeconds(RUSAGE_CHILDREN) - before;
}

}  // namespace

// The synthetic camera's still path scales with the engine's converter; the
// benchmark only renders frames.
bool framewick::CameraSource::renderStill(const Frame&, QSize, Frame&) { return false; }

namespace {

// CPU seconds per second of one recording of `seconds` through the engine,
// with the mirror as asked; frames written and dropped from the engine's log.
struct EngineRound {
  double cpuPerSecond = -1;
  double written = 0;
  double dropped = 0;
};

EngineRound recordOnce(BenchSession& session, const QString& path, int seconds, bool mirror) {
  EngineRound round;
  framewick::FlipControl* flip = nullptr;
  if (session.engine.send(session.handle, framewick::CmdQueryFilterInterface,
                          &framewick::kFlipInterfaceId, &flip) != 0 ||
      !flip || flip->SetFlip(mirror ? 1 : 0, 0) != 0)
    return round;
  int zero = 0, one = 1, type = framewick::RecordMp4, bitrate = 2800000;
  session.engine.send(session.handle, framewick::CmdSetRecordType, &type, &zero);
  session.engine.send(session.handle, framewick::CmdSetVideoBitrate, &one, &bitrate, &bitrate);
  session.engine.send(session.handle, framewick::CmdSetRecordFile, path.utf16());
  session.engine.clearLog();
  const double cpu0 = cpuSeconds();
  QElapsedTimer wall;
  wall.start();
  if (session.engine.send(session.handle, framewick::CmdStartRecord, &zero, &one, &zero) != 0)
    return round;
  runEventLoop(seconds * 1000);
  session.engine.send(session.handle, framewick::CmdStopRecord, &one);
  const double elapsed = wall.elapsed() / 1000.0;
  round.cpuPerSecond = (cpuSeconds() - cpu0) / elapsed;
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("record-stop written (\\d+) dropped (\\d+)"))
          .match(session.engine.log());
  round.written = m.captured(1).toDouble();
  round.dropped = m.captured(2).toDouble();
  return round;
}

struct Spread {
  double min, median;
};

Spread spreadOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {values.front(), median};
}

}  // namespace

// Usage: bench_framewick_record [seconds per round (10)] [rounds (5)]
// Each round records with the mirror off, then on, then runs ffmpeg on the
// same camera's frames; the ratio is of the medians of CPU per second.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
  QTemporaryDir dir;
  BenchSession session;
  if (!session.open(true)) {
    std::fprintf(stderr, "could not open the camera\n");
    return 1;
  }
  runEventLoop(1000);
  const QString codec = QStringLiteral("libx264");
  const QString sound = dir.filePath(QStringLiteral("sound.raw"));
  if (!writeMicrophoneSignal(seconds, sound)) {
    std::fprintf(stderr, "could not write the microphone's signal\n");
    return 1;
  }
  std::vector<double> plain, mirrored, reference;
  double dropped = 0, written = 0;
  for (int r = 0; r < rounds; ++r) {
    for (bool mirror : {false, true}) {
      const EngineRound round =
          recordOnce(session, dir.filePath(QStringLiteral("bench.mp4")), seconds, mirror);
      if (round.cpuPerSecond < 0) {
        std::fprintf(stderr, "could not record\n");
        return 1;
      }
      (mirror ? mirrored : plain).push_back(round.cpuPerSecond);
      dropped += round.dropped;
      written += round.written;
    }
    const double ffmpeg = ffmpegCpu(codec, seconds, sound, dir.filePath(QStringLiteral("ref.mp4")));
    if (ffmpeg < 0) {
      std::printf("ffmpeg: not available\n");
      return 0;
    }
    reference.push_back(ffmpeg / seconds);
  }
  const Spread ours = spreadOf(plain), oursMirrored = spreadOf(mirrored),
               theirs = spreadOf(reference);
  std::printf(
      "1280x720 at 30 fps with the microphone, %d alternated rounds of %d s; CPU s per s (min / median)\n",
      rounds, seconds);
  std::printf("engine, recording with preview      %.3f / %.3f\n", ours.min, ours.median);
  std::printf("engine, the same mirrored           %.3f / %.3f\n", oursMirrored.min,
              oursMirrored.median);
  std::printf("ffmpeg (%s), the same frames   %.3f / %.3f\n", qPrintable(codec), theirs.min,
              theirs.median);
  std::printf("frames written %.0f, not in the file %.0f (queue full, slot taken; goal 0)\n",
              written, dropped);
  std::printf("engine / ffmpeg = %.2f, mirrored %.2f (goal <= 1.2)\n", ours.median / theirs.median,
              oursMirrored.median / theirs.median);
  return 0;
}
