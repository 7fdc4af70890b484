// The recorder's sound against its pictures over ten minutes, on a made-up
// clock so that it runs in seconds: frames stamped at 30 per second and the
// synthetic microphone's chunks stamped by a device clock that runs exactly,
// fast or slow. The microphone beeps at every second of its own samples;
// each beep must stay where the pictures' clock puts it.
#include "event_wait.h"
#include "Recorder.h"
#include "framewick/Framewick.h"
#include "Patience.h"
#include "StreamProbe.h"
#include "SyntheticMicrophone.h"

#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace framewick;

namespace {

constexpr int kSeconds = 600;
constexpr int kRate = 48000;
constexpr int kChunk = 960;  // 20 ms
constexpr int kFramesPerSecond = FrameStream::kFramesPerSecond;

// Records kSeconds with the device clock running at speed times the
// pictures' clock; false when the recorder fails.
bool recordTimeline(const QString& path, double speed) {
  Recorder::Settings settings;
  settings.path = path;
  settings.recordType = RecordMpeg;
  settings.size = QSize(64, 48);
  settings.withAudio = true;
  settings.audio.channels = 1;
  settings.audio.sampleRate = kRate;
  const std::shared_ptr<Recorder> recorder = Recorder::start(settings);
  if (!recorder) return false;
  int64_t chunk = 0;
  for (int64_t i = 0; i < int64_t(kSeconds) * kFramesPerSecond; ++i) {
    const int64_t frameUs = i * 1000000 / kFramesPerSecond;
    // The sound captured before this frame, stamped when the device says.
    for (;;) {
      const int64_t chunkUs = std::llround(chunk * kChunk * 1e6 / (kRate * speed));
      if (chunkUs > frameUs) break;
      AudioChunk audio;
      audio.timestampUs = chunkUs;
      SyntheticMicrophone::render(audio, chunk * kChunk, kChunk, settings.audio);
      recorder->pushAudio(std::move(audio));
      ++chunk;
    }
    auto frame = std::make_shared<Frame>();
    frame->resize(64, 48);
    std::fill(frame->data.begin(), frame->data.end(), uint8_t(128));
    frame->timestampUs = frameUs;
    frame->index = i;
    recorder->push(frame);
    // Keep within the recorder's queue: no frame may be dropped here.
    while (recorder->framesWritten() + 8 < i) std::this_thread::yield();
  }
  return recorder->finish() == StatusOk && recorder->framesDropped() == 0;
}

// Times (s) where the decoded track's beeps begin: 5 ms blocks louder than
// the tone after at least half a second without a beep.
QVector<double> beepTimes(const QString& path) {
  constexpr int kDecodeRate = 8000;
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-map", "0:a", "-ac", "1",
                                          "-ar", QString::number(kDecodeRate), "-f", "s16le", "-"});
  if (!ffmpeg.waitForFinished(testsupport::kToolWaitMs)) return {};
  const QByteArray pcm = ffmpeg.readAllStandardOutput();
  const auto* samples = reinterpret_cast<const int16_t*>(pcm.constData());
  const int count = pcm.size() / 2;
  constexpr int kBlock = kDecodeRate / 200;
  QVector<double> beeps;
  double lastLoud = -1;
  for (int start = 0; start + kBlock <= count; start += kBlock) {
    double energy = 0;
    for (int j = 0; j < kBlock; ++j) energy += double(samples[start + j]) * samples[start + j];
    const double rms = std::sqrt(energy / kBlock) / 32768.0;
    const double t = double(start) / kDecodeRate;
    if (rms < 0.2) continue;
    if (lastLoud < 0 || t - lastLoud > 0.5) beeps << t;
    lastLoud = t;
  }
  return beeps;
}

// A frame of the given size, stamped as frame i of the pictures' clock.
FramePtr grayFrame(int i, QSize size) {
  auto frame = std::make_shared<Frame>();
  frame->resize(size.width(), size.height());
  std::fill(frame->data.begin(), frame->data.end(), uint8_t(128));
  frame->timestampUs = int64_t(i) * 1000000 / kFramesPerSecond;
  frame->index = i;
  return frame;
}

}  // namespace

class TestSoundTimeline : public QObject {
  Q_OBJECT

 private slots:
  void beepsStayWithThePictures_data();
  void beepsStayWithThePictures();
  void framesQueuedBeforeMicrophoneLossStay();
  void picturesThatMissTheFileAreCounted();
  void picturesKeepToTheSoundsClockAfterALateFirstOne_data();
  void picturesKeepToTheSoundsClockAfterALateFirstOne();
  void fileLastsAsLongAsThePicturesWritten_data();
  void fileLastsAsLongAsThePicturesWritten();
};

void TestSoundTimeline::beepsStayWithThePictures_data() {
  QTest::addColumn<double>("speed");
  QTest::newRow("exact device clock") << 1.0;
  QTest::newRow("device clock 0.05% fast") << 1.0005;
  QTest::newRow("device clock 0.05% slow") << 0.9995;
}

void TestSoundTimeline::beepsStayWithThePictures() {
  QFETCH(double, speed);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("timeline.mpg"));
  QVERIFY(recordTimeline(path, speed));

  const QList<StreamProbe> streams = probeStreams(path);
  QCOMPARE(ofType(streams, "audio").size(), 1);
  QCOMPARE(ofType(streams, "video").size(), 1);
  const double pictures = ofType(streams, "video")[0].duration;
  const double sound = ofType(streams, "audio")[0].duration;
  QVERIFY2(qAbs(pictures - kSeconds) < 0.1, qPrintable(QString::number(pictures)));
  QVERIFY2(qAbs(sound - pictures) <= 0.1,
           qPrintable(QStringLiteral("%1 / %2").arg(sound).arg(pictures)));

  // Beep k left the device at k seconds of its samples, which the
  // pictures' clock puts at k / speed.
  const QVector<double> beeps = beepTimes(path);
  QVERIFY2(beeps.size() >= kSeconds * speed - 1, qPrintable(QString::number(beeps.size())));
  double worst = 0;
  for (int k = 0; k < beeps.size(); ++k) {
    const int second = std::lround(beeps[k] * speed);
    worst = qMax(worst, qAbs(beeps[k] - second / speed));
  }
  QVERIFY2(worst <= 0.1, qPrintable(QStringLiteral("a beep %1 s off").arg(worst)));
}

// The microphone goes away while the encoder is still behind: the frames
// queued before the loss are in the completed file, later ones are not.
void TestSoundTimeline::framesQueuedBeforeMicrophoneLossStay() {
  QTemporaryDir dir;
  Recorder::Settings settings;
  settings.path = dir.filePath(QStringLiteral("lost.mpg"));
  settings.recordType = RecordMpeg;
  settings.size = QSize(1280, 720);  // frames queue faster than they encode
  settings.withAudio = true;
  settings.audio.channels = 1;
  settings.audio.sampleRate = kRate;
  const std::shared_ptr<Recorder> recorder = Recorder::start(settings);
  QVERIFY(recorder);
  constexpr int kQueued = 20;  // within the recorder's queue
  for (int i = 0; i < kQueued; ++i) recorder->push(grayFrame(i, settings.size));
  recorder->audioLost();
  recorder->push(grayFrame(kQueued, settings.size));
  QCOMPARE(recorder->finish(), int(StatusRecordFailed));
  QCOMPARE(recorder->framesDropped(), int64_t(0));
  QCOMPARE(recorder->framesWritten(), int64_t(kQueued));

  const QList<StreamProbe> video = ofType(probeStreams(settings.path), "video");
  QCOMPARE(video.size(), 1);
  const double expected = double(kQueued) / kFramesPerSecond;
  QVERIFY2(qAbs(video[0].duration - expected) < 0.05,
           qPrintable(QString::number(video[0].duration)));
}

// A camera that delivers a picture twice now and then (woken early, then
// on time): a picture whose 1/30 s slot is taken never reaches the file and
// is counted as dropped, so written and dropped add up to what came in and
// the file holds exactly the written pictures.
void TestSoundTimeline::picturesThatMissTheFileAreCounted() {
  QTemporaryDir dir;
  Recorder::Settings settings;
  settings.path = dir.filePath(QStringLiteral("twice.mpg"));
  settings.recordType = RecordMpeg;
  settings.size = QSize(64, 48);
  const std::shared_ptr<Recorder> recorder = Recorder::start(settings);
  QVERIFY(recorder);
  constexpr int kSlots = 90;
  int pushed = 0, doubled = 0;
  for (int i = 0; i < kSlots; ++i) {
    recorder->push(grayFrame(i, settings.size));
    ++pushed;
    if (i % 10 == 5) {
      FramePtr again = grayFrame(i, settings.size);
      again->timestampUs += 2000;
      recorder->push(again);
      ++pushed;
      ++doubled;
    }
    // Within the recorder's queue: nothing is lost there.
    QTRY_VERIFY_WITH_TIMEOUT(recorder->framesWritten() + recorder->framesDropped() + 8 >= pushed,
                             kPatienceMs);
  }
  QCOMPARE(recorder->finish(), int(StatusOk));
  QCOMPARE(recorder->framesDropped(), int64_t(doubled));
  QCOMPARE(recorder->framesWritten() + recorder->framesDropped(), int64_t(pushed));

  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"),
                {"-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                 "stream=nb_read_packets", "-of", "csv=p=0", settings.path});
  QVERIFY(ffprobe.waitForFinished(testsupport::kToolWaitMs));
  const QByteArray count = ffprobe.readAllStandardOutput().split(',').value(0).trimmed();
  QCOMPARE(count.toLongLong(), qlonglong(recorder->framesWritten()));
}

void TestSoundTimeline::picturesKeepToTheSoundsClockAfterALateFirstOne_data() {
  QTest::addColumn<double>("late");  // slots
  QTest::newRow("a third of a slot") << 0.3;
  QTest::newRow("over half a slot") << 0.6;
  QTest::newRow("most of a slot") << 0.8;
}

// The sound is placed by real time from the first picture's; when that
// picture came late, every later one comes a little early for the grid it
// starts. Each picture must stay within half a slot of its real time (one
// picture may be dropped to get there), not a whole slot behind the sound.
void TestSoundTimeline::picturesKeepToTheSoundsClockAfterALateFirstOne() {
  QFETCH(double, late);
  QTemporaryDir dir;
  Recorder::Settings settings;
  settings.path = dir.filePath(QStringLiteral("late.mpg"));
  settings.recordType = RecordMpeg;
  settings.size = QSize(64, 48);
  const std::shared_ptr<Recorder> recorder = Recorder::start(settings);
  QVERIFY(recorder);
  constexpr int kFrames = 90;
  const int64_t firstUs = std::llround(late * 1e6 / kFramesPerSecond);
  for (int i = 0; i < kFrames; ++i) {
    FramePtr frame = grayFrame(i, settings.size);
    if (i == 0) frame->timestampUs = firstUs;
    recorder->push(frame);
    QTRY_VERIFY_WITH_TIMEOUT(recorder->framesWritten() + recorder->framesDropped() + 8 >= i,
                             kPatienceMs);
  }
  QCOMPARE(recorder->finish(), int(StatusOk));
  QVERIFY(recorder->framesDropped() <= 1);
  // The last picture's slot ends where its real time puts it.
  const double realEnd =
      (grayFrame(kFrames - 1, settings.size)->timestampUs - firstUs) / 1e6 + 1.0 / kFramesPerSecond;
  const double fileEnd = recorder->picturesUs() / 1e6;
  QVERIFY2(
      qAbs(fileEnd - realEnd) <= 0.5 / kFramesPerSecond,
      qPrintable(
          QStringLiteral("pictures end at %1 s, their time is %2 s").arg(fileEnd).arg(realEnd)));
}

void TestSoundTimeline::fileLastsAsLongAsThePicturesWritten_data() {
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<int>("type");
  QTest::addColumn<int>("gap");  // slots with no picture before the last one
  QTest::newRow("mp4, last picture after a gap") << "mp4" << int(RecordMp4) << 12;
  QTest::newRow("mp4, no gap") << "mp4" << int(RecordMp4) << 0;
  QTest::newRow("avi, last picture after a gap") << "avi" << int(RecordAvi) << 12;
  QTest::newRow("wmv, last picture after a gap") << "wmv" << 7 << 12;
}

// A busy machine leaves slots without a picture, at the end too: the file
// lasts until the end of its last picture's slot, as long as the recorder
// says it wrote, not as long as a guess at that picture's length makes it.
void TestSoundTimeline::fileLastsAsLongAsThePicturesWritten() {
  QFETCH(QString, suffix);
  QFETCH(int, type);
  QFETCH(int, gap);
  QTemporaryDir dir;
  Recorder::Settings settings;
  settings.path = dir.filePath(QStringLiteral("gap.") + suffix);
  settings.recordType = type;
  settings.size = QSize(64, 48);
  const std::shared_ptr<Recorder> recorder = Recorder::start(settings);
  QVERIFY(recorder);
  constexpr int kSlots = 60;
  int pushed = 0;
  for (int i = 0; i < kSlots; ++i) {
    if (i >= kSlots - 1 - gap && i < kSlots - 1) continue;
    recorder->push(grayFrame(i, settings.size));
    ++pushed;
    // Within the recorder's queue: no picture is lost there.
    QTRY_VERIFY_WITH_TIMEOUT(recorder->framesWritten() + 8 >= pushed, kPatienceMs);
  }
  QCOMPARE(recorder->finish(), int(StatusOk));
  QCOMPARE(recorder->framesDropped(), int64_t(0));
  QCOMPARE(recorder->picturesUs(), int64_t(kSlots) * 1000000 / kFramesPerSecond);

  const QList<StreamProbe> video = ofType(probeStreams(settings.path), "video");
  QCOMPARE(video.size(), 1);
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration",
                                            "-of", "csv=p=0", settings.path});
  QVERIFY(ffprobe.waitForFinished(testsupport::kToolWaitMs));
  const double file = ffprobe.readAllStandardOutput().trimmed().toDouble();
  const double written = recorder->picturesUs() / 1e6;
  const double slot = 1.0 / kFramesPerSecond;
  QVERIFY2(qAbs(video[0].duration - written) < slot / 2 && qAbs(file - written) < slot / 2,
           qPrintable(QStringLiteral("pictures %1 s and file %2 s, %3 s written")
                          .arg(video[0].duration)
                          .arg(file)
                          .arg(written)));
}

QTEST_MAIN(TestSoundTimeline)
#include "test_sound_timeline.moc"
