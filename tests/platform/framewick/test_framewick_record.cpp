// Recording through the engine into real video files, probed with FFmpeg.
#include "EngineClient.h"
#include "StreamProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

using namespace framewick;

namespace {

struct Probe {
  bool ok = false;
  QString format;
  QString codec;
  QSize size;
  double duration = 0;
};

Probe probe(const QString& path) {
  Probe p;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
    return p;
  if (avformat_find_stream_info(input, nullptr) >= 0 && input->nb_streams == 1) {
    const AVCodecParameters* par = input->streams[0]->codecpar;
    p.format = QString::fromLatin1(input->iformat->name);
    p.codec = QString::fromLatin1(avcodec_get_name(par->codec_id));
    p.size = QSize(par->width, par->height);
    p.duration = input->duration > 0 ? input->duration / double(AV_TIME_BASE) : 0;
    p.ok = true;
  }
  avformat_close_input(&input);
  return p;
}

// The luma plane of a recording's first picture, decoded by ffmpeg.
QByteArray firstPictureLuma(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                                          "gray", "pipe:1"});
  if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
  return ffmpeg.readAllStandardOutput();
}

// Mean luma of the columns from x0 to x1 (fractions of the width) in the
// rows from y0 to y1.
double meanLuma(const QByteArray& plane, QSize size, double x0, double x1, double y0, double y1) {
  double sum = 0;
  int count = 0;
  for (int y = int(y0 * size.height()); y < int(y1 * size.height()); ++y)
    for (int x = int(x0 * size.width()); x < int(x1 * size.width()); ++x, ++count)
      sum += uint8_t(plane[y * size.width() + x]);
  return count ? sum / count : -1;
}

}  // namespace

class TestFramewickRecord : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void recordsEachType_data();
  void recordsEachType();
  void recordingFollowsTheMirror_data();
  void recordingFollowsTheMirror();
  void recordsSoundIntoEachType_data();
  void recordsSoundIntoEachType();
  void lostMicrophoneEndsRecordingKeepingFile();
  void recordsFromSoundServer();
  void stopsAndStartsIntoNewFile();
  void stopsUnderHeavyLoad();
  void unwritableTargetFailsCleanly_data();
  void unwritableTargetFailsCleanly();
  void writeErrorEndsRecording();
  void recordingNeedsFileAndStream();
  void enumeratesNoRealCameraWithoutDevices();

 private:
  // audioIndex: the engine's audio device to open with, -1 for none.
  intptr_t openPreview(int engineIndex, QSize size, int audioIndex = -1);
  int startRecord(intptr_t h, const QString& path, int type = RecordMp4);
  int stopRecord(intptr_t h);
  int isRecording(intptr_t h);

  EngineClient m_engine;
  QTemporaryDir m_dir;
  QList<intptr_t> m_handles;
};

void TestFramewickRecord::init() {
  QVERIFY(m_engine.loaded());
  QCOMPARE(m_engine.configure(R"({"v4l2": false, "realAudio": false})"), 0);
}

void TestFramewickRecord::cleanup() {
  for (intptr_t h : m_handles) m_engine.uninit(KindCapture, h);
  m_handles.clear();
}

intptr_t TestFramewickRecord::openPreview(int engineIndex, QSize size, int audioIndex) {
  VideoDeviceRecord record;
  if (!m_engine.videoRecord(engineIndex, &record)) return 0;
  AudioDeviceRecord audio;
  if (audioIndex >= 0 && !m_engine.audioRecord(audioIndex, &audio)) return 0;
  const intptr_t h = m_engine.init(KindCapture);
  m_handles << h;
  int w = size.width(), hh = size.height(), a = 0, b = 1;
  if (m_engine.send(h, CmdInitialize) ||
      m_engine.send(h, CmdOpen, &record, audioIndex >= 0 ? &audio : nullptr) ||
      m_engine.send(h, CmdSetCaptureSize, &w, &hh) || m_engine.send(h, CmdStartPreview, &a, &b))
    return 0;
  return h;
}

int TestFramewickRecord::startRecord(intptr_t h, const QString& path, int type) {
  int zero = 0, one = 1;
  m_engine.send(h, CmdSetRecordType, &type, &zero);
  int mode = 1, bitrate = 2800000;
  m_engine.send(h, CmdSetVideoBitrate, &mode, &bitrate, &bitrate);
  m_engine.send(h, CmdSetRecordFile, path.utf16());
  return m_engine.send(h, CmdStartRecord, &zero, &one, &zero);
}

int TestFramewickRecord::stopRecord(intptr_t h) {
  int one = 1;
  return m_engine.send(h, CmdStopRecord, &one);
}

int TestFramewickRecord::isRecording(intptr_t h) {
  int r = -1;
  m_engine.send(h, CmdIsRecording, &r);
  return r;
}

void TestFramewickRecord::recordsEachType_data() {
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<int>("type");
  QTest::addColumn<QString>("format");
  QTest::addColumn<QStringList>("codecs");
  QTest::newRow("avi") << "avi" << 2 << "avi" << QStringList{"mpeg4", "mjpeg"};
  QTest::newRow("mpg") << "mpg" << 10 << "mpeg" << QStringList{"mpeg2video"};
  QTest::newRow("mp4") << "mp4" << 21 << "mov,mp4,m4a,3gp,3g2,mj2" << QStringList{"h264", "mpeg4"};
  QTest::newRow("wmv") << "wmv" << 7 << "asf" << QStringList{"wmv2"};
}

void TestFramewickRecord::recordsEachType() {
  QFETCH(QString, suffix);
  QFETCH(int, type);
  QFETCH(QString, format);
  QFETCH(QStringList, codecs);
  const intptr_t h = openPreview(0, QSize(640, 480));
  QVERIFY(h);
  const QString path = m_dir.filePath(QStringLiteral("clip.") + suffix);
  QCOMPARE(startRecord(h, path, type), 0);
  QElapsedTimer clock;  // recording runs from the start command's return
  clock.start();
  QCOMPARE(isRecording(h), 1);
  QTest::qWait(2000);
  const double recorded = clock.elapsed() / 1000.0;
  QCOMPARE(stopRecord(h), 0);
  QCOMPARE(isRecording(h), 0);
  const Probe p = probe(path);
  QVERIFY2(p.ok, qPrintable(path));
  QCOMPARE(p.format, format);
  QVERIFY2(codecs.contains(p.codec), qPrintable(p.codec));
  QCOMPARE(p.size, QSize(640, 480));
  QVERIFY2(qAbs(p.duration - recorded) <= 0.2,
           qPrintable(QStringLiteral("%1 s in the file, %2 s recorded").arg(p.duration).arg(recorded)));
  // Opened without an audio device: pictures only.
  const QList<StreamProbe> streams = probeStreams(path);
  QCOMPARE(ofType(streams, "video").size(), 1);
  QCOMPARE(ofType(streams, "audio").size(), 0);
}

void TestFramewickRecord::recordingFollowsTheMirror_data() {
  QTest::addColumn<int>("mirror");
  QTest::newRow("mirrored") << 1;
  QTest::newRow("not mirrored") << 0;
}

// The synthetic camera's white bar is on the left, its black bar on the
// right; the flip interface mirrors the recording as it does the preview.
void TestFramewickRecord::recordingFollowsTheMirror() {
  QFETCH(int, mirror);
  const QSize size(640, 480);
  const intptr_t h = openPreview(0, size);
  QVERIFY(h);
  FlipControl* flip = nullptr;
  QCOMPARE(m_engine.send(h, CmdQueryFilterInterface, &kFlipInterfaceId, &flip), 0);
  QVERIFY(flip);
  QCOMPARE(flip->SetFlip(mirror, 0), 0);
  const QString path = m_dir.filePath(QStringLiteral("mirror.mp4"));
  QCOMPARE(startRecord(h, path), 0);
  QTest::qWait(1000);
  QCOMPARE(stopRecord(h), 0);
  const QByteArray luma = firstPictureLuma(path);
  QCOMPARE(luma.size(), size.width() * size.height());
  const double left = meanLuma(luma, size, 0.02, 0.1, 0.3, 0.6);
  const double right = meanLuma(luma, size, 0.9, 0.98, 0.3, 0.6);
  QVERIFY2(mirror ? left < 40 && right > 200 : left > 200 && right < 40,
           qPrintable(QStringLiteral("left %1, right %2").arg(left).arg(right)));
}

void TestFramewickRecord::recordsSoundIntoEachType_data() {
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<int>("type");
  QTest::addColumn<QStringList>("codecs");
  QTest::addColumn<int>("channels");
  QTest::addColumn<int>("rate");
  QTest::newRow("avi") << "avi" << 2 << QStringList{"mp3", "pcm_s16le"} << 2 << 48000;
  QTest::newRow("mpg") << "mpg" << 10 << QStringList{"mp2"} << 2 << 48000;
  QTest::newRow("mp4") << "mp4" << 21 << QStringList{"aac"} << 2 << 48000;
  QTest::newRow("wmv") << "wmv" << 7 << QStringList{"wmav2"} << 2 << 48000;
  QTest::newRow("mp4 mono 44.1 kHz") << "mp4" << 21 << QStringList{"aac"} << 1 << 44100;
}

// Three seconds from a synthetic camera and the synthetic microphone at the
// format the program sets: one audio stream as long as the pictures.
void TestFramewickRecord::recordsSoundIntoEachType() {
  QFETCH(QString, suffix);
  QFETCH(int, type);
  QFETCH(QStringList, codecs);
  QFETCH(int, channels);
  QFETCH(int, rate);
  const intptr_t h = openPreview(0, QSize(640, 480), 0);
  QVERIFY(h);
  int bytesPerSample = 2;
  QCOMPARE(m_engine.send(h, CmdSetAudioFormat, &channels, &bytesPerSample, &rate), 0);
  const QString path = m_dir.filePath(QStringLiteral("sound.") + suffix);
  QCOMPARE(startRecord(h, path, type), 0);
  QTest::qWait(3000);
  QCOMPARE(stopRecord(h), 0);
  const QList<StreamProbe> streams = probeStreams(path);
  const QList<StreamProbe> video = ofType(streams, "video");
  const QList<StreamProbe> audio = ofType(streams, "audio");
  QCOMPARE(video.size(), 1);
  QCOMPARE(audio.size(), 1);
  QVERIFY2(codecs.contains(audio[0].codec), qPrintable(audio[0].codec));
  QCOMPARE(audio[0].channels, channels);
  QCOMPARE(audio[0].sampleRate, rate);
  QVERIFY2(video[0].duration > 2.7, qPrintable(QString::number(video[0].duration)));
  QVERIFY2(qAbs(audio[0].duration - video[0].duration) <= 0.1,
           qPrintable(QStringLiteral("sound %1 s, pictures %2 s").arg(audio[0].duration).arg(video[0].duration)));
}

// An unplugged microphone ends the recording as failed; what was written
// stays a playable file with both streams.
void TestFramewickRecord::lostMicrophoneEndsRecordingKeepingFile() {
  const intptr_t h = openPreview(0, QSize(640, 480), 0);
  QVERIFY(h);
  const QString path = m_dir.filePath(QStringLiteral("unplugged.mp4"));
  QCOMPARE(startRecord(h, path), 0);
  QTest::qWait(1000);
  QCOMPARE(m_engine.simulateAudioLoss(0), 0);
  QTRY_COMPARE_WITH_TIMEOUT(isRecording(h), 0, 5000);
  QCOMPARE(stopRecord(h), int(StatusRecordFailed));
  const QList<StreamProbe> streams = probeStreams(path);
  QCOMPARE(ofType(streams, "video").size(), 1);
  QCOMPARE(ofType(streams, "audio").size(), 1);
  QVERIFY(ofType(streams, "video")[0].duration > 0.8);
  // The device has left the list.
  const intptr_t e = m_engine.init(KindEnumeration);
  int count = -1;
  QCOMPARE(m_engine.send(e, CmdAudioDeviceCount, &count), 0);
  QCOMPARE(count, 0);
  m_engine.uninit(KindEnumeration, e);
}

// A private sound server with one microphone (a null source) in the
// test's own runtime folder: listed by its desktop name, recorded, then
// taken away mid-recording.
void TestFramewickRecord::recordsFromSoundServer() {
  if (QStandardPaths::findExecutable("pulseaudio").isEmpty()) QSKIP("no sound server here");
  QProcess server;
  server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                              "-L", "module-native-protocol-unix",
                              "-L", "module-null-source source_name=testmic description=\"Test Microphone\""});
  QVERIFY(server.waitForStarted());
  auto pactl = [](const QStringList& args) {
    QProcess p;
    p.start("pactl", args);
    return p.waitForFinished(5000) && p.exitCode() == 0;
  };
  QTRY_VERIFY_WITH_TIMEOUT(pactl({"info"}), 10000);
  QCOMPARE(m_engine.configure(R"({"v4l2": false, "realAudio": true})"), 0);
  AudioDeviceRecord audio;
  QVERIFY(m_engine.audioRecord(1, &audio));
  QCOMPARE(QString::fromUtf16(audio.name), QStringLiteral("Test Microphone"));

  const intptr_t h = openPreview(0, QSize(640, 480), 1);
  QVERIFY(h);
  const QString path = m_dir.filePath(QStringLiteral("server.mp4"));
  QCOMPARE(startRecord(h, path), 0);
  QTest::qWait(1500);
  QVERIFY(pactl({"unload-module", "module-null-source"}));
  QTRY_COMPARE_WITH_TIMEOUT(isRecording(h), 0, 5000);
  QCOMPARE(stopRecord(h), int(StatusRecordFailed));
  const QList<StreamProbe> streams = probeStreams(path);
  QCOMPARE(ofType(streams, "video").size(), 1);
  QCOMPARE(ofType(streams, "audio").size(), 1);
  QCOMPARE(ofType(streams, "audio")[0].sampleRate, 48000);
  QVERIFY(ofType(streams, "audio")[0].duration > 1.0);
  server.terminate();
  server.waitForFinished(5000);
}

void TestFramewickRecord::stopsAndStartsIntoNewFile() {
  const intptr_t h = openPreview(1, QSize(1280, 720));
  QVERIFY(h);
  const QString first = m_dir.filePath(QStringLiteral("first.mp4"));
  const QString second = m_dir.filePath(QStringLiteral("second.mp4"));
  QCOMPARE(startRecord(h, first), 0);
  QCOMPARE(startRecord(h, second), 1);  // already recording
  QTest::qWait(700);
  QCOMPARE(stopRecord(h), 0);
  QCOMPARE(stopRecord(h), 1);  // nothing to stop
  QCOMPARE(startRecord(h, second), 0);
  QTest::qWait(700);
  // Stopping the preview completes the recording too.
  int one = 1;
  QCOMPARE(m_engine.send(h, CmdStopPreview, &one, &one), 0);
  QCOMPARE(isRecording(h), 0);
  for (const QString& path : {first, second}) {
    const Probe p = probe(path);
    QVERIFY2(p.ok, qPrintable(path));
    QCOMPARE(p.size, QSize(1280, 720));
    QVERIFY(p.duration > 0.4);
  }
}

// Many recording objects at the largest size at once: frames may be dropped,
// but every stop completes its file.
void TestFramewickRecord::stopsUnderHeavyLoad() {
  QList<intptr_t> handles;
  for (int i = 0; i < 4; ++i) {
    const intptr_t h = openPreview(1, QSize(2592, 1944));
    QVERIFY(h);
    QCOMPARE(startRecord(h, m_dir.filePath(QStringLiteral("load%1.mp4").arg(i))), 0);
    handles << h;
  }
  QTest::qWait(800);
  for (int i = 0; i < handles.size(); ++i) {
    QCOMPARE(stopRecord(handles[i]), 0);
    const Probe p = probe(m_dir.filePath(QStringLiteral("load%1.mp4").arg(i)));
    QVERIFY(p.ok);
    QCOMPARE(p.size, QSize(2592, 1944));
  }
}

void TestFramewickRecord::unwritableTargetFailsCleanly_data() {
  QTest::addColumn<QString>("path");
  QTest::newRow("missing folder") << QStringLiteral("/nonexistent-folder/clip.mp4");
  QTest::newRow("a folder") << QStringLiteral("/");
}

void TestFramewickRecord::unwritableTargetFailsCleanly() {
  QFETCH(QString, path);
  const intptr_t h = openPreview(0, QSize(640, 480));
  QVERIFY(h);
  QCOMPARE(startRecord(h, path), 1);
  QCOMPARE(isRecording(h), 0);
  QCOMPARE(stopRecord(h), 1);
  QVERIFY(!QFileInfo::exists(QStringLiteral("/nonexistent-folder")));
}

// A full disk: the recording ends by itself and reports failure.
void TestFramewickRecord::writeErrorEndsRecording() {
  if (!QFileInfo::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
  const intptr_t h = openPreview(1, QSize(1280, 720));
  QVERIFY(h);
  const int started = startRecord(h, QStringLiteral("/dev/full"), RecordAvi);
  if (started == 0) {
    QTRY_COMPARE_WITH_TIMEOUT(isRecording(h), 0, 10000);
    QCOMPARE(stopRecord(h), int(StatusRecordFailed));
  }
  QCOMPARE(isRecording(h), 0);
  QVERIFY(QFileInfo::exists(QStringLiteral("/dev/full")));  // a device is never removed
}

void TestFramewickRecord::recordingNeedsFileAndStream() {
  const intptr_t h = openPreview(0, QSize(640, 480));
  QVERIFY(h);
  int zero = 0, one = 1;
  QCOMPARE(m_engine.send(h, CmdStartRecord, &zero, &one, &zero), 1);  // no file
  QCOMPARE(m_engine.send(h, CmdSetRecordFile, u""), 1);
  QCOMPARE(m_engine.send(h, CmdStopPreview, &one, &one), 0);
  QCOMPARE(startRecord(h, m_dir.filePath(QStringLiteral("x.mp4"))), 1);  // no stream
}

void TestFramewickRecord::enumeratesNoRealCameraWithoutDevices() {
  QTemporaryDir empty;
  QCOMPARE(m_engine.configure(QStringLiteral(R"({"v4l2": true, "v4l2Root": "%1",
      "listSyntheticWithReal": false})").arg(empty.path()).toUtf8().constData()), 0);
  const intptr_t e = m_engine.init(KindEnumeration);
  int count = 0;
  QCOMPARE(m_engine.send(e, CmdVideoDeviceCount, &count), 0);
  QCOMPARE(count, 2);  // no real camera: the synthetic ones stay
  m_engine.uninit(KindEnumeration, e);
}

QTEST_MAIN(TestFramewickRecord)
#include "test_framewick_record.moc"
