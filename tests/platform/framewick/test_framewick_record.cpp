// Recording through the engine into real video files, probed with FFmpeg.
#include "event_wait.h"
#include "EngineClient.h"
#include "SmallVolume.h"
#include "Patience.h"
#include "StreamProbe.h"
#include "SyntheticCamera.h"
#include "VideoProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <signal.h>

#include <map>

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
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-frames:v", "1", "-f",
                                          "rawvideo", "-pix_fmt", "gray", "pipe:1"});
  if (!ffmpeg.waitForFinished(testsupport::kToolWaitMs) || ffmpeg.exitCode() != 0) return {};
  return ffmpeg.readAllStandardOutput();
}

// The pictures ffmpeg decodes from a file (a damaged one is still shown,
// concealed); -1 when ffmpeg cannot read the file.
int decodedPictures(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-v", "quiet", "-i", path, "-map", "0:v", "-f", "framecrc", "-"});
  if (!ffmpeg.waitForFinished(testsupport::kToolWaitMs) || ffmpeg.exitCode() != 0) return -1;
  int pictures = 0;
  for (const QByteArray& line : ffmpeg.readAllStandardOutput().split('\n'))
    if (line.startsWith("0,")) ++pictures;
  return pictures;
}

// The timing of a recording as a player meets it: each picture's time in
// the file with the steady-clock time the synthetic camera wrote on it,
// and the times in the file where the synthetic microphone's beeps begin
// (each at a whole second of the steady clock).
struct Timing {
  QVector<double> pictureOffsets;  // time in the file minus time on the picture
  QVector<double> beeps;
  double soundEnd = 0;
  QString error;
};

uint32_t readTimeCode(const AVFrame* picture) {
  const SyntheticCamera::TimeCodePlace place =
      SyntheticCamera::timeCodePlace(picture->width, picture->height);
  const int y = place.top + place.rows / 2;
  uint32_t ms = 0;
  for (int bit = 0; bit < SyntheticCamera::kTimeCodeBits; ++bit) {
    const int x = place.x0 + bit * place.blockWidth + place.blockWidth / 2;
    ms = (ms << 1) | (picture->data[0][y * picture->linesize[0] + x] > 128 ? 1u : 0u);
  }
  return ms;
}

// The first channel's sample i of a decoded sound frame, from -1 to 1.
double soundSample(const AVFrame* sound, int i) {
  const int channels = sound->ch_layout.nb_channels;
  switch (sound->format) {
    case AV_SAMPLE_FMT_S16:
      return reinterpret_cast<const int16_t*>(sound->data[0])[i * channels] / 32768.0;
    case AV_SAMPLE_FMT_S16P:
      return reinterpret_cast<const int16_t*>(sound->data[0])[i] / 32768.0;
    case AV_SAMPLE_FMT_FLT:
      return reinterpret_cast<const float*>(sound->data[0])[i * channels];
    case AV_SAMPLE_FMT_FLTP:
      return reinterpret_cast<const float*>(sound->data[0])[i];
    default:
      return 0;
  }
}

// Beeps in the energy of 1 ms blocks: where the level first passes the
// tone's by far after half a second without a beep; placed by the centre of
// the beep's energy (50 ms long), which a codec's smearing leaves in place.
// Beeps cut by the start or the end of the sound are left out.
QVector<double> findBeeps(const std::map<int64_t, std::pair<double, int>>& blocks) {
  constexpr double kBeepEnergy = 0.04, kToneEnergy = 0.005;
  auto energy = [&blocks](int64_t ms) {
    const auto it = blocks.find(ms);
    return it == blocks.end() || !it->second.second ? 0.0 : it->second.first / it->second.second;
  };
  QVector<double> beeps;
  if (blocks.empty()) return beeps;
  const int64_t first = blocks.begin()->first, last = blocks.rbegin()->first;
  int64_t lastLoud = first - 1000;
  for (const auto& block : blocks) {
    const int64_t ms = block.first;
    if (energy(ms) < kBeepEnergy) continue;
    const bool starts = ms - lastLoud > 500;
    lastLoud = ms;
    if (!starts || ms - 100 < first || ms + 150 > last) continue;
    double weighted = 0, total = 0;
    for (int64_t t = ms - 60; t < ms + 110; ++t) {
      const double w = std::max(0.0, energy(t) - kToneEnergy);
      weighted += w * (t + 0.5);
      total += w;
    }
    if (total > 0) beeps << (weighted / total) / 1000.0 - 0.025;
  }
  return beeps;
}

Timing readTiming(const QString& path) {
  Timing timing;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
    timing.error = QStringLiteral("cannot open");
    return timing;
  }
  AVCodecContext* decoders[2] = {nullptr, nullptr};
  int streams[2] = {-1, -1};
  const AVMediaType types[2] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO};
  if (avformat_find_stream_info(input, nullptr) >= 0) {
    for (int k = 0; k < 2; ++k) {
      const AVCodec* codec = nullptr;
      streams[k] = av_find_best_stream(input, types[k], -1, -1, &codec, 0);
      if (streams[k] < 0) continue;
      decoders[k] = avcodec_alloc_context3(codec);
      avcodec_parameters_to_context(decoders[k], input->streams[streams[k]]->codecpar);
      decoders[k]->pkt_timebase = input->streams[streams[k]]->time_base;
      if (avcodec_open2(decoders[k], codec, nullptr) < 0) avcodec_free_context(&decoders[k]);
    }
  }
  if (!decoders[0] || !decoders[1]) {
    timing.error = QStringLiteral("no picture or no sound");
  } else {
    std::map<int64_t, std::pair<double, int>> blocks;  // sound energy by millisecond of the file
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&](int k) {
      const double base = av_q2d(input->streams[streams[k]]->time_base);
      while (avcodec_receive_frame(decoders[k], frame) >= 0) {
        if (frame->best_effort_timestamp == AV_NOPTS_VALUE) continue;
        const double at = frame->best_effort_timestamp * base;
        if (k == 0) {
          timing.pictureOffsets << at - readTimeCode(frame) / 1000.0;
        } else {
          for (int i = 0; i < frame->nb_samples; ++i) {
            const double t = at + double(i) / frame->sample_rate;
            const double v = soundSample(frame, i);
            auto& block = blocks[static_cast<int64_t>(std::floor(t * 1000))];
            block.first += v * v;
            ++block.second;
          }
          timing.soundEnd =
              std::max(timing.soundEnd, at + double(frame->nb_samples) / frame->sample_rate);
        }
      }
    };
    while (av_read_frame(input, packet) >= 0) {
      for (int k = 0; k < 2; ++k) {
        if (packet->stream_index == streams[k] && avcodec_send_packet(decoders[k], packet) >= 0)
          drain(k);
      }
      av_packet_unref(packet);
    }
    for (int k = 0; k < 2; ++k) {
      avcodec_send_packet(decoders[k], nullptr);
      drain(k);
    }
    timing.beeps = findBeeps(blocks);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  for (AVCodecContext*& decoder : decoders) avcodec_free_context(&decoder);
  avformat_close_input(&input);
  return timing;
}

double median(QVector<double> values) {
  std::sort(values.begin(), values.end());
  return values.isEmpty() ? 0 : values[values.size() / 2];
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

// How long the pictures that reached a growing recording last, as ffprobe
// reads them (an mp4 shows them a fragment, a second, at a time).
double picturesOnDisk(const QString& path) {
  const QList<StreamProbe> video = ofType(probeStreams(path), "video");
  return video.isEmpty() ? 0.0 : video[0].duration;
}

// Waits until seconds of pictures have reached the file, or the patience
// runs out; what reached it.
double waitForPicturesOnDisk(const QString& path, double seconds) {
  QElapsedTimer waited;
  waited.start();
  double reached = picturesOnDisk(path);
  while (reached < seconds && waited.elapsed() < kPatienceMs) {
    QTest::qWait(250);
    reached = picturesOnDisk(path);
  }
  return reached;
}

QByteArray notReached(const QString& path, double seconds) {
  return QStringLiteral("%1 s of pictures did not reach %2 in %3 s")
      .arg(seconds)
      .arg(path)
      .arg(kPatienceMs / 1000)
      .toUtf8();
}

// Columns suffix and type, one row per file type recorded with sound.
void addSuffixAndTypeRows() {
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<int>("type");
  QTest::newRow("avi") << "avi" << 2;
  QTest::newRow("mpg") << "mpg" << 10;
  QTest::newRow("mp4") << "mp4" << 21;
  QTest::newRow("wmv") << "wmv" << 7;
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
  void soundStaysWithThePicturesInEachType_data();
  void soundStaysWithThePicturesInEachType();
  void recordingCutByAKillPlaysUpToTheCut_data();
  void recordingCutByAKillPlaysUpToTheCut();
  void lostMicrophoneEndsRecordingKeepingFile();
  void recordsFromSoundServer();
  void stopsAndStartsIntoNewFile();
  void stopsUnderHeavyLoad();
  void unwritableTargetFailsCleanly_data();
  void unwritableTargetFailsCleanly();
  void writeErrorEndsRecording();
  void fullDiskKeepsWhatReachedIt_data();
  void fullDiskKeepsWhatReachedIt();
  void recordingNeedsFileAndStream();
  void enumeratesNoRealCameraWithoutDevices();

 private:
  // audioIndex: the engine's audio device to open with, -1 for none.
  intptr_t openPreview(int engineIndex, QSize size, int audioIndex = -1);
  int startRecord(intptr_t h, const QString& path, int type = RecordMp4);
  int stopRecord(intptr_t h);
  int isRecording(intptr_t h);
  // How long the pictures of the last stopped recording last, as the engine
  // logged it; -1 without a stop.
  double loggedPictureSeconds();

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

double TestFramewickRecord::loggedPictureSeconds() {
  const QRegularExpression stop(
      QStringLiteral("record-stop written \\d+ dropped \\d+ pictures-ms (\\d+)"));
  QRegularExpressionMatchIterator it = stop.globalMatch(m_engine.log());
  double seconds = -1;
  while (it.hasNext()) seconds = it.next().captured(1).toDouble() / 1000.0;
  return seconds;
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
  QElapsedTimer clock;  // no recording lasts longer than its commands apart
  clock.start();
  QCOMPARE(startRecord(h, path, type), 0);
  QCOMPARE(isRecording(h), 1);
  QVERIFY2(waitForPicturesOnDisk(path, 1.0) >= 1.0, notReached(path, 1.0).constData());
  QCOMPARE(stopRecord(h), 0);
  const double wall = clock.elapsed() / 1000.0;
  QCOMPARE(isRecording(h), 0);
  const Probe p = probe(path);
  QVERIFY2(p.ok, qPrintable(path));
  QCOMPARE(p.format, format);
  QVERIFY2(codecs.contains(p.codec), qPrintable(p.codec));
  QCOMPARE(p.size, QSize(640, 480));
  // The file lasts as long as the pictures the engine says it wrote; a
  // busy machine may have given it fewer than the wall time would hold.
  const double pictures = loggedPictureSeconds();
  QVERIFY2(pictures > 0 && pictures <= wall + 0.1, qPrintable(QString::number(pictures)));
  QVERIFY2(
      qAbs(p.duration - pictures) <= 0.1,
      qPrintable(QStringLiteral("%1 s in the file, %2 s written").arg(p.duration).arg(pictures)));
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
  const double pictures = loggedPictureSeconds();
  QVERIFY2(
      pictures > 0 && qAbs(video[0].duration - pictures) <= 0.1,
      qPrintable(
          QStringLiteral("%1 s in the file, %2 s written").arg(video[0].duration).arg(pictures)));
  QVERIFY2(qAbs(audio[0].duration - video[0].duration) <= 0.1,
           qPrintable(QStringLiteral("sound %1 s, pictures %2 s")
                          .arg(audio[0].duration)
                          .arg(video[0].duration)));
}

void TestFramewickRecord::soundStaysWithThePicturesInEachType_data() { addSuffixAndTypeRows(); }

// Through the whole engine: every beep of the synthetic microphone (at a
// whole second of the steady clock) plays within 0.04 s of the picture
// that shows the same time, from the first second to the last.
void TestFramewickRecord::soundStaysWithThePicturesInEachType() {
  QFETCH(QString, suffix);
  QFETCH(int, type);
  constexpr int kSeconds = 12;
  const intptr_t h = openPreview(0, QSize(640, 480), 0);
  QVERIFY(h);
  const QString path = m_dir.filePath(QStringLiteral("sync.") + suffix);
  QCOMPARE(startRecord(h, path, type), 0);
  QTest::qWait(kSeconds * 1000);
  QCOMPARE(stopRecord(h), 0);

  const Timing timing = readTiming(path);
  QVERIFY2(timing.error.isEmpty(), qPrintable(timing.error));
  // A loaded machine drops frames; two a second still place the pictures.
  QVERIFY2(timing.pictureOffsets.size() >= 2 * kSeconds,
           qPrintable(QString::number(timing.pictureOffsets.size())));
  QVERIFY2(timing.beeps.size() >= 5, qPrintable(QString::number(timing.beeps.size())));
  const double offset = median(timing.pictureOffsets);
  double worst = 0;
  QStringList errors;
  for (double beep : timing.beeps) {
    const double steady = beep - offset;
    const double error = steady - std::round(steady);
    errors << QString::number(error, 'f', 3);
    worst = std::max(worst, std::abs(error));
  }
  QVERIFY2(worst <= 0.04,
           qPrintable(QStringLiteral("sound after its pictures by %1 s (beep by beep)")
                          .arg(errors.join(QLatin1Char(' ')))));
}

void TestFramewickRecord::recordingCutByAKillPlaysUpToTheCut_data() { addSuffixAndTypeRows(); }

// A process records pictures and sound and is killed mid-way, as by a crash
// (here once ffprobe reads two seconds of pictures from the growing file,
// or when the patience runs out): the file holds what reached the disk and plays it.
void TestFramewickRecord::recordingCutByAKillPlaysUpToTheCut() {
  QFETCH(QString, suffix);
  QFETCH(int, type);
  const QString path = m_dir.filePath(QStringLiteral("killed.") + suffix);
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--record-until-killed"), path, QString::number(type)});
  QVERIFY(child.waitForStarted());
  QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine() || child.state() == QProcess::NotRunning,
                           kPatienceMs);
  QCOMPARE(child.readLine().trimmed(), QByteArray("recording"));
  QElapsedTimer waited;
  waited.start();
  while (picturesOnDisk(path) < 2.0 && waited.elapsed() < kPatienceMs &&
         child.state() == QProcess::Running)
    QTest::qWait(250);
  QCOMPARE(child.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  QVERIFY(child.waitForFinished(10000));
  QCOMPARE(child.exitStatus(), QProcess::CrashExit);

  const QList<StreamProbe> streams = probeStreams(path);
  QCOMPARE(ofType(streams, "video").size(), 1);
  QCOMPARE(ofType(streams, "audio").size(), 1);
  QVERIFY2(ofType(streams, "video")[0].duration >= 2.0,
           qPrintable(QString::number(ofType(streams, "video")[0].duration)));
  QVERIFY2(ofType(streams, "audio")[0].duration >= 1.0,
           qPrintable(QString::number(ofType(streams, "audio")[0].duration)));
  // Every picture that reached the disk plays (the last one may have been
  // cut in the middle).
  const int packets = videoprobe::picturePackets(path), pictures = decodedPictures(path);
  QVERIFY2(packets > 0 && pictures >= packets - 1,
           qPrintable(QStringLiteral("%1 of %2 pictures decoded").arg(pictures).arg(packets)));
}

// An unplugged microphone ends the recording as failed; what was written
// stays a playable file with both streams.
void TestFramewickRecord::lostMicrophoneEndsRecordingKeepingFile() {
  const intptr_t h = openPreview(0, QSize(640, 480), 0);
  QVERIFY(h);
  const QString path = m_dir.filePath(QStringLiteral("unplugged.mp4"));
  QCOMPARE(startRecord(h, path), 0);
  const double before = waitForPicturesOnDisk(path, 1.0);
  QVERIFY2(before >= 1.0, notReached(path, 1.0).constData());
  QCOMPARE(m_engine.simulateAudioLoss(0), 0);
  QTRY_COMPARE_WITH_TIMEOUT(isRecording(h), 0, kPatienceMs);
  QCOMPARE(stopRecord(h), int(StatusRecordFailed));
  const QList<StreamProbe> streams = probeStreams(path);
  QCOMPARE(ofType(streams, "video").size(), 1);
  QCOMPARE(ofType(streams, "audio").size(), 1);
  // Everything that was on the disk at the loss stays, and the file lasts
  // as long as the pictures the engine wrote.
  const double kept = ofType(streams, "video")[0].duration;
  const double written = loggedPictureSeconds();
  QVERIFY2(kept >= before && qAbs(kept - written) <= 0.1,
           qPrintable(QStringLiteral("%1 s kept, %2 s on the disk at the loss, %3 s written")
                          .arg(kept)
                          .arg(before)
                          .arg(written)));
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
  server.start("pulseaudio",
               {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "-L",
                "module-native-protocol-unix", "-L",
                "module-null-source source_name=testmic description=\"Test Microphone\""});
  QVERIFY(server.waitForStarted());
  auto pactl = [](const QStringList& args) {
    QProcess p;
    p.start("pactl", args);
    return p.waitForFinished(5000) && p.exitCode() == 0;
  };
  QTRY_VERIFY_WITH_TIMEOUT(pactl({"info"}), kPatienceMs);
  QCOMPARE(m_engine.configure(R"({"v4l2": false, "realAudio": true})"), 0);
  AudioDeviceRecord audio;
  QVERIFY(m_engine.audioRecord(1, &audio));
  QCOMPARE(QString::fromUtf16(audio.name), QStringLiteral("Test Microphone"));

  const intptr_t h = openPreview(0, QSize(640, 480), 1);
  QVERIFY(h);
  const QString path = m_dir.filePath(QStringLiteral("server.mp4"));
  QCOMPARE(startRecord(h, path), 0);
  const double before = waitForPicturesOnDisk(path, 1.0);
  QVERIFY2(before >= 1.0, notReached(path, 1.0).constData());
  QVERIFY(pactl({"unload-module", "module-null-source"}));
  QTRY_COMPARE_WITH_TIMEOUT(isRecording(h), 0, kPatienceMs);
  QCOMPARE(stopRecord(h), int(StatusRecordFailed));
  const QList<StreamProbe> streams = probeStreams(path);
  QCOMPARE(ofType(streams, "video").size(), 1);
  QCOMPARE(ofType(streams, "audio").size(), 1);
  QCOMPARE(ofType(streams, "audio")[0].sampleRate, 48000);
  // The sound lasts as long as the pictures, at least those on the disk at
  // the loss.
  QVERIFY2(ofType(streams, "audio")[0].duration >= before - 0.1,
           qPrintable(QString::number(ofType(streams, "audio")[0].duration)));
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
  QVERIFY2(waitForPicturesOnDisk(first, 1.0) >= 1.0, notReached(first, 1.0).constData());
  QCOMPARE(stopRecord(h), 0);
  const double firstPictures = loggedPictureSeconds();
  QCOMPARE(stopRecord(h), 1);  // nothing to stop
  QCOMPARE(startRecord(h, second), 0);
  QVERIFY2(waitForPicturesOnDisk(second, 1.0) >= 1.0, notReached(second, 1.0).constData());
  // Stopping the preview completes the recording too.
  int one = 1;
  QCOMPARE(m_engine.send(h, CmdStopPreview, &one, &one), 0);
  QCOMPARE(isRecording(h), 0);
  const double secondPictures = loggedPictureSeconds();
  for (const auto& file : {qMakePair(first, firstPictures), qMakePair(second, secondPictures)}) {
    const Probe p = probe(file.first);
    QVERIFY2(p.ok, qPrintable(file.first));
    QCOMPARE(p.size, QSize(1280, 720));
    // As long as the pictures the engine wrote (a busy machine gives fewer).
    QVERIFY2(
        file.second > 0 && qAbs(p.duration - file.second) <= 0.1,
        qPrintable(
            QStringLiteral("%1 s in the file, %2 s written").arg(p.duration).arg(file.second)));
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
    QTRY_COMPARE_WITH_TIMEOUT(isRecording(h), 0, kPatienceMs);
    QCOMPARE(stopRecord(h), int(StatusRecordFailed));
  }
  QCOMPARE(isRecording(h), 0);
  QVERIFY(QFileInfo::exists(QStringLiteral("/dev/full")));  // a device is never removed
}

void TestFramewickRecord::fullDiskKeepsWhatReachedIt_data() { addSuffixAndTypeRows(); }

// The disk fills during a recording with pictures and sound: the recording
// ends by itself as failed, and the file keeps what reached the disk, which
// plays.
void TestFramewickRecord::fullDiskKeepsWhatReachedIt() {
  QFETCH(QString, suffix);
  QFETCH(int, type);
  const QString folder = m_dir.filePath(QStringLiteral("small-") + suffix);
  SmallVolume volume(folder, 2048);
  if (!volume.ok()) QSKIP("no right to mount a small volume");
  {
    // Room for a few seconds of recording.
    QFile filler(folder + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    QCOMPARE(filler.write(QByteArray(1700 * 1024, 'x')), qint64(1700 * 1024));
  }
  const intptr_t h = openPreview(0, QSize(640, 480), 0);
  QVERIFY(h);
  const QString path = folder + QStringLiteral("/full.") + suffix;
  QCOMPARE(startRecord(h, path, type), 0);
  QTRY_COMPARE_WITH_TIMEOUT(isRecording(h), 0, 180000);
  QCOMPARE(stopRecord(h), int(StatusRecordFailed));
  QVERIFY(QFileInfo::exists(path));
  QCOMPARE(ofType(probeStreams(path), "video").size(), 1);
  const int pictures = decodedPictures(path);
  QVERIFY2(pictures >= 10, qPrintable(QString::number(pictures)));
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
      "listSyntheticWithReal": false})")
                                  .arg(empty.path())
                                  .toUtf8()
                                  .constData()),
           0);
  const intptr_t e = m_engine.init(KindEnumeration);
  int count = 0;
  QCOMPARE(m_engine.send(e, CmdVideoDeviceCount, &count), 0);
  QCOMPARE(count, 2);  // no real camera: the synthetic ones stay
  m_engine.uninit(KindEnumeration, e);
}

// The child of recordingCutByAKillPlaysUpToTheCut: records from the first
// synthetic camera and microphone into path until it is killed.
int recordUntilKilled(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString path = QString::fromLocal8Bit(argv[2]);
  int type = QByteArray(argv[3]).toInt();
  EngineClient engine;
  if (!engine.loaded() || engine.configure(R"({"v4l2": false, "realAudio": false})") != 0) return 2;
  VideoDeviceRecord record;
  AudioDeviceRecord audio;
  if (!engine.videoRecord(0, &record) || !engine.audioRecord(0, &audio)) return 3;
  const intptr_t h = engine.init(KindCapture);
  int w = 640, hh = 480, a = 0, b = 1, zero = 0, one = 1, mode = 1, bitrate = 2800000;
  if (engine.send(h, CmdInitialize) || engine.send(h, CmdOpen, &record, &audio) ||
      engine.send(h, CmdSetCaptureSize, &w, &hh) || engine.send(h, CmdStartPreview, &a, &b))
    return 4;
  engine.send(h, CmdSetRecordType, &type, &zero);
  engine.send(h, CmdSetVideoBitrate, &mode, &bitrate, &bitrate);
  engine.send(h, CmdSetRecordFile, path.utf16());
  if (engine.send(h, CmdStartRecord, &zero, &one, &zero) != 0) return 5;
  QTextStream(stdout) << "recording" << Qt::endl;
  return app.exec();
}

int main(int argc, char** argv) {
  if (argc == 4 && QByteArray(argv[1]) == "--record-until-killed")
    return recordUntilKilled(argc, argv);
  QApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  TestFramewickRecord test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "test_framewick_record.moc"
