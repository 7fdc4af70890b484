// A disk that fills part-way into one of the recorder's writes, as the
// kernel cuts a write at a block boundary: the recording fails and the file
// it keeps plays every complete unit it holds, in every container. The
// test stands in for the C library's write(), so the cut falls exactly where
// a row asks (inside an mp4 fragment's header, say), which a small volume
// cannot promise.
#include "FatVolume.h"
#include "event_wait.h"
#include "ProgramStreamEnd.h"
#include "Recorder.h"
#include "VideoProbe.h"
#include "framewick/Framewick.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <errno.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <random>
#include <thread>

using namespace framewick;

namespace {

// The disk of one file: it takes every write until the cut, the part of
// the cut write before it, and answers ENOSPC from then on to every write
// that would make the file longer.
struct DiskCut {
  enum Where {
    AfterBytes,        // at a byte of the file
    IntoFragmentHead,  // a number of bytes into the write that starts an mp4 fragment
  };

  std::mutex mutex;
  QByteArray path;  // empty while no file is watched
  Where where = AfterBytes;
  int64_t bytes = 0;
  int fragment = 0;  // IntoFragmentHead: the how-manieth fragment
  int fragmentsSeen = 0;
  bool full = false;
  int64_t cutUnitStart = -1;  // where the write that was cut began in the file

  // How much of a write of size bytes at offset the disk takes; size when
  // the write is not to the watched file.
  int64_t accepts(int fd, const void* data, size_t size);
};

DiskCut disk;

QByteArray pathOf(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = readlink(link, target, sizeof target);
  return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}

bool startsFragment(const void* data, size_t size) {
  return size >= 8 && std::memcmp(static_cast<const char*>(data) + 4, "moof", 4) == 0;
}

int64_t DiskCut::accepts(int fd, const void* data, size_t size) {
  std::lock_guard<std::mutex> lock(mutex);
  if (path.isEmpty() || pathOf(fd) != path) return int64_t(size);
  const int64_t offset = lseek(fd, 0, SEEK_CUR);
  int64_t taken = int64_t(size);
  if (full) {
    // A full disk still takes a write over bytes the file has: it needs
    // no new block.
    struct stat file;
    return fstat(fd, &file) == 0 && offset + taken <= file.st_size ? taken : 0;
  }
  if (where == AfterBytes && offset + taken > bytes) {
    taken = std::max<int64_t>(0, bytes - offset);
  } else if (where == IntoFragmentHead && startsFragment(data, size) &&
             ++fragmentsSeen == fragment) {
    taken = std::min<int64_t>(bytes, taken);
  } else {
    return taken;
  }
  full = true;
  cutUnitStart = offset;
  return taken;
}

}  // namespace

// Every write of the process passes here; only the watched file's are cut.
extern "C" ssize_t write(int fd, const void* data, size_t size) {
  const int64_t taken = disk.accepts(fd, data, size);
  if (taken == 0 && size > 0) {
    errno = ENOSPC;
    return -1;
  }
  return syscall(SYS_write, fd, data, size_t(taken));
}

namespace {

constexpr int kFramesPerSecond = FrameStream::kFramesPerSecond;
const QSize kSize(320, 240);

// A YUY2 picture of noise that moves two pixels (four bytes) a frame
// across a texture twice as wide: the encoder predicts it from the last
// one (no scene cuts, a keyframe each second) yet every picture takes a
// few kilobytes.
FramePtr movingNoise(int i) {
  const size_t row = size_t(kSize.width()) * 2, textureRow = row * 2;
  static const std::vector<uint8_t> texture = [textureRow] {
    std::vector<uint8_t> bytes(textureRow * size_t(kSize.height()));
    std::mt19937 random(57);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
  }();
  auto frame = std::make_shared<Frame>();
  frame->resize(kSize.width(), kSize.height());
  const size_t shift = size_t(i % (kSize.width() / 2)) * 4;  // within the texture's row
  for (int y = 0; y < kSize.height(); ++y) {
    const uint8_t* from = texture.data() + size_t(y) * textureRow + shift;
    std::copy(from, from + row, frame->data.begin() + std::ptrdiff_t(size_t(y) * row));
  }
  frame->timestampUs = int64_t(i) * 1000000 / kFramesPerSecond;
  frame->index = i;
  return frame;
}

// Records seconds of moving noise (with a microphone's silence when asked)
// until the recorder stops taking pictures; the recorder's status.
int record(const QString& path, int type, bool withAudio, int seconds) {
  Recorder::Settings settings;
  settings.path = path;
  settings.recordType = type;
  settings.size = kSize;
  settings.withAudio = withAudio;
  settings.audio.channels = 1;
  settings.audio.sampleRate = 48000;
  const std::shared_ptr<Recorder> recorder = Recorder::start(settings);
  if (!recorder) return -1;
  for (int i = 0; i < seconds * kFramesPerSecond && !recorder->failed(); ++i) {
    if (withAudio) {
      AudioChunk sound;
      sound.timestampUs = int64_t(i) * 1000000 / kFramesPerSecond;
      sound.samples.assign(48000 / kFramesPerSecond, 0);
      recorder->pushAudio(std::move(sound));
    }
    recorder->push(movingNoise(i));
    // Within the recorder's queue, so that no picture is dropped.
    while (recorder->framesWritten() + 8 < i && !recorder->failed()) std::this_thread::yield();
  }
  return recorder->finish();
}

// What ffmpeg complains of while decoding the whole file; empty for a file
// that plays cleanly.
QString decodeErrors(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "null", "-"});
  if (!ffmpeg.waitForFinished(testsupport::kToolWaitMs))
    return QStringLiteral("ffmpeg ran past the tools' wait");
  const QString errors = QString::fromUtf8(ffmpeg.readAllStandardError()).trimmed();
  if (ffmpeg.exitCode() != 0 && errors.isEmpty()) return QStringLiteral("ffmpeg failed");
  return errors;
}

// The video stream of a file as ffmpeg's demuxer hands it out, unchanged.
QByteArray videoStream(const QString& path) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-v", "error", "-i", path, "-map", "0:v", "-c", "copy", "-f", "mpeg2video", "-"});
  if (!ffmpeg.waitForFinished(testsupport::kToolWaitMs) || ffmpeg.exitCode() != 0) return {};
  return ffmpeg.readAllStandardOutput();
}

// Where the payload of each video packet of a program stream begins and
// ends in the video stream: read here from the packets' headers, packs of
// the muxer's fixed size.
QVector<QPair<int64_t, int64_t>> videoPayloads(const QByteArray& file) {
  constexpr int kPack = 2048;
  QVector<QPair<int64_t, int64_t>> payloads;
  int64_t streamAt = 0;
  for (int pack = 0; pack + kPack <= file.size(); pack += kPack) {
    const auto* p = reinterpret_cast<const uint8_t*>(file.constData()) + pack;
    for (int at = 14 + (p[13] & 7); at + 6 <= kPack;) {
      const int length = 6 + (p[at + 4] << 8 | p[at + 5]);
      if (p[at + 3] == 0xE0) {
        const int payload = length - 9 - p[at + 8];
        payloads << qMakePair(streamAt, streamAt + payload);
        streamAt += payload;
      }
      at += length;
    }
  }
  return payloads;
}

}  // namespace

class TestRecordDiskCut : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();
  void keptFilePlaysItsCompleteUnits_data();
  void keptFilePlaysItsCompleteUnits();
  void programStreamEndsAtTheLastWholePicture_data();
  void programStreamEndsAtTheLastWholePicture();
};

void TestRecordDiskCut::cleanup() {
  std::lock_guard<std::mutex> lock(disk.mutex);
  disk.path.clear();
  disk.full = false;
  disk.fragmentsSeen = 0;
  disk.cutUnitStart = -1;
}

void TestRecordDiskCut::keptFilePlaysItsCompleteUnits_data() {
  QTest::addColumn<QString>("suffix");
  QTest::addColumn<int>("type");
  QTest::addColumn<bool>("withAudio");
  QTest::addColumn<int>("where");
  QTest::addColumn<int>("bytes");
  QTest::addColumn<int>("fragment");
  // A fragment's header is a few hundred bytes; the kernel's cut at a
  // block boundary falls anywhere in it.
  QTest::newRow("mp4, 1 byte into the 4th fragment's header")
      << "mp4" << int(RecordMp4) << false << int(DiskCut::IntoFragmentHead) << 1 << 4;
  QTest::newRow("mp4, 100 bytes into the 4th fragment's header")
      << "mp4" << int(RecordMp4) << false << int(DiskCut::IntoFragmentHead) << 100 << 4;
  QTest::newRow("mp4 with sound, 200 bytes into the 3rd fragment's header")
      << "mp4" << int(RecordMp4) << true << int(DiskCut::IntoFragmentHead) << 200 << 3;
  QTest::newRow("mp4 with sound, in the 3rd fragment's pictures")
      << "mp4" << int(RecordMp4) << true << int(DiskCut::IntoFragmentHead) << 5000 << 3;
  // The other containers at an odd byte, inside some packet or pack.
  // A program stream's packs do not end with its pictures: each cut
  // falls somewhere else in a picture.
  for (int bytes : {1000001, 1100501, 1203333, 1299999})
    QTest::newRow(qPrintable(QStringLiteral("mpg with sound, at byte %1").arg(bytes)))
        << "mpg" << int(RecordMpeg) << true << int(DiskCut::AfterBytes) << bytes << 0;
  QTest::newRow("mpg, at byte 700001")
      << "mpg" << int(RecordMpeg) << false << int(DiskCut::AfterBytes) << 700001 << 0;
  QTest::newRow("avi with sound") << "avi" << int(RecordAvi) << true << int(DiskCut::AfterBytes)
                                  << 1000001 << 0;
  QTest::newRow("wmv with sound") << "wmv" << 7 << true << int(DiskCut::AfterBytes) << 1000001 << 0;
}

// The file keeps what the disk took up to the end of its last complete
// unit (no part of a fragment, pack, packet or, in a program stream,
// picture): ffmpeg reads it without a complaint, every picture packet in it
// decodes, and an mp4 plays every fragment before the one that was cut.
void TestRecordDiskCut::keptFilePlaysItsCompleteUnits() {
  QFETCH(QString, suffix);
  QFETCH(int, type);
  QFETCH(bool, withAudio);
  QFETCH(int, where);
  QFETCH(int, bytes);
  QFETCH(int, fragment);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cut.") + suffix);
  {
    std::lock_guard<std::mutex> lock(disk.mutex);
    // The recorder writes the file by the name it was given; the kernel
    // names the open file by its full path.
    disk.path =
        QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()) + "/cut." + suffix.toLatin1();
    disk.where = DiskCut::Where(where);
    disk.bytes = bytes;
    disk.fragment = fragment;
  }
  QCOMPARE(record(path, type, withAudio, 8), int(StatusRecordFailed));
  int64_t cutUnitStart;
  {
    std::lock_guard<std::mutex> lock(disk.mutex);
    QVERIFY2(disk.full, "the recording ended before the disk filled");
    cutUnitStart = disk.cutUnitStart;
    disk.path.clear();
  }

  const int64_t kept = QFileInfo(path).size();
  if (where == DiskCut::IntoFragmentHead) {
    QCOMPARE(kept, cutUnitStart);  // back to where the cut fragment began
  } else {
    QVERIFY2(kept <= bytes, qPrintable(QString::number(kept)));
  }
  const QString errors = decodeErrors(path);
  QVERIFY2(errors.isEmpty(), qPrintable(errors));
  const int packets = videoprobe::picturePackets(path),
            pictures = videoprobe::decodedPictures(path);
  QVERIFY2(packets >= kFramesPerSecond && pictures == packets,
           qPrintable(QStringLiteral("%1 of %2 pictures decoded").arg(pictures).arg(packets)));
  // A fragment a second, from keyframe to keyframe.
  if (where == DiskCut::IntoFragmentHead) QCOMPARE(pictures, (fragment - 1) * kFramesPerSecond);
}

void TestRecordDiskCut::programStreamEndsAtTheLastWholePicture_data() {
  QTest::addColumn<int>("fromPacketStart");  // where the picture ends: bytes into a packet
  QTest::addColumn<int>("fromPacketEnd");    // or bytes before its end
  QTest::addColumn<bool>("unmappable");      // on a volume that cannot map files
  QTest::newRow("at a packet's first byte") << 0 << -1 << false;
  QTest::newRow("a byte into a packet") << 1 << -1 << false;
  QTest::newRow("mid-packet") << 700 << -1 << false;
  QTest::newRow("6 bytes before a packet's end") << -1 << 6 << false;
  QTest::newRow("5 bytes before a packet's end") << -1 << 5 << false;
  QTest::newRow("a byte before a packet's end") << -1 << 1 << false;
  QTest::newRow("mid-packet, on a volume that cannot map files") << 700 << -1 << true;
  QTest::newRow("5 bytes before a packet's end, on a volume that cannot map files")
      << -1 << 5 << true;
}

// Wherever in a packet the last whole picture ends, the video stream the
// demuxer reads from the file ends there too, unchanged up to it; also on
// a volume that refuses to map its files (a FUSE volume whose reads and
// writes go straight to its driver).
void TestRecordDiskCut::programStreamEndsAtTheLastWholePicture() {
  QFETCH(int, fromPacketStart);
  QFETCH(int, fromPacketEnd);
  QFETCH(bool, unmappable);
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("whole.mpg"));
  QCOMPARE(record(path, RecordMpeg, true, 3), int(StatusOk));
  std::unique_ptr<FatVolume> volume;
  if (unmappable) {
    const QString folder = dir.filePath(QStringLiteral("volume"));
    volume = std::make_unique<FatVolume>(folder, 64, FatVolume::Mount::FuseDirectIo);
    if (!volume->ok()) QSKIP(qPrintable(volume->whyNot()));
    const QString onVolume = folder + QStringLiteral("/whole.mpg");
    QVERIFY(QFile::copy(path, onVolume));
    path = onVolume;
    QFile mapped(path);
    QVERIFY(mapped.open(QIODevice::ReadWrite));
    QVERIFY2(!mapped.map(0, mapped.size()), "the volume maps files");
  }
  const QByteArray before = videoStream(path);
  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QVector<QPair<int64_t, int64_t>> payloads = videoPayloads(file.readAll());
  file.close();
  QVERIFY(payloads.size() > 20);
  QCOMPARE(payloads.last().second, int64_t(before.size()));
  const QPair<int64_t, int64_t> packet = payloads[payloads.size() / 2];
  const int64_t end =
      fromPacketStart >= 0 ? packet.first + fromPacketStart : packet.second - fromPacketEnd;
  // A picture that ends past the file's video never reached it.
  QVERIFY(endProgramStreamAtPicture(path, {end / 2, end, before.size() + int64_t(1)}));
  // Done once, nothing is left to do.
  QVERIFY(endProgramStreamAtPicture(path, {end / 2, end}));
  const QByteArray after = videoStream(path);
  QCOMPARE(after.size(), int(end));
  QVERIFY(after == before.left(int(end)));
}

QTEST_MAIN(TestRecordDiskCut)
#include "test_record_disk_cut.moc"
