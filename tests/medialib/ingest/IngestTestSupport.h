// Helpers of the ingest tests: program folders holding a chosen video
// information library, test media files, a recording collection link.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <windows.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QVector>

#include <algorithm>
#include <iterator>

#include "ingest/LibraryCollectionLink.h"
#include "thread_priority.h"

namespace ingesttest {

// Makes folder the running program's folder, with library (a path to a
// .so, or empty for none) copied in as libMostrel.so.
inline bool useProgramFolder(const QString& folder, const QString& library) {
  QDir().mkpath(folder);
  QFile::remove(folder + QStringLiteral("/libMostrel.so"));
  if (!library.isEmpty() && !QFile::copy(library, folder + QStringLiteral("/libMostrel.so")))
    return false;
  win32::setProgramPathOverride(folder + QStringLiteral("/ZeloCamera"));
  return true;
}

// The build's program folder, with the real library and the settings files.
inline void useBuildProgramFolder() {
  win32::setProgramPathOverride(qEnvironmentVariable("ZELO_BIN_DIR") +
                                QStringLiteral("/ZeloCamera"));
}

inline QString fakeLibrary(const char* name) {
  return QStringLiteral(FAKE_MOSTREL_DIR "/") + QLatin1String(name);
}

inline bool writePicture(const QString& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(200, 120, 40));
  return image.save(path);
}

// Moves the file's modification time by seconds.
inline bool touch(const QString& path, int seconds) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
  return file.setFileTime(modified.addSecs(seconds), QFileDevice::FileModificationTime);
}

// While it lives, file modes hold for the calling thread and the threads
// it starts, root or not: the capabilities that let root read past them
// are taken out of the thread's effective set, and put back at the end.
// So a file of mode 000 cannot be read, as for any other user.
class FileModesHold {
 public:
  FileModesHold() {
    if (!capabilities(false, m_saved)) return;
    __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
    std::copy(std::begin(m_saved), std::end(m_saved), std::begin(lowered));
    lowered[0].effective &= ~(kBit(CAP_DAC_OVERRIDE) | kBit(CAP_DAC_READ_SEARCH));
    m_held = capabilities(true, lowered);
  }
  ~FileModesHold() {
    if (m_held) capabilities(true, m_saved);
  }
  FileModesHold(const FileModesHold&) = delete;
  FileModesHold& operator=(const FileModesHold&) = delete;
  bool held() const { return m_held; }

 private:
  static constexpr __u32 kBit(int capability) { return __u32(1) << capability; }
  static bool capabilities(bool set, __user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
  }
  __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3] = {};
  bool m_held = false;
};

// A worker's add in a fresh catalogue syncs several files: on a busy
// machine under the sanitizers that took over a minute. The bound only
// catches a hang; the result is judged by what the worker wrote.
constexpr unsigned long kWorkerWaitMs = 600000;

// Starts a worker and waits for it to end.
template <class Worker, class... Arguments>
bool runToEnd(Worker& worker, Arguments... arguments) {
  return worker.Start(arguments...) && worker.wait(kWorkerWaitMs);
}

// Runs a worker to its end and reads the scheduling of its thread there,
// on that thread, once its work is done; an unset one when it did not end.
template <class Worker, class... Arguments>
testsupport::Scheduling schedulingOfRun(Worker& worker, Arguments... arguments) {
  testsupport::Scheduling seen;
  const QMetaObject::Connection atEnd = QObject::connect(
      &worker, &QThread::finished, &worker, [&seen] { seen = testsupport::currentScheduling(); },
      Qt::DirectConnection);
  const bool ended = runToEnd(worker, arguments...);
  QObject::disconnect(atEnd);
  return ended ? seen : testsupport::Scheduling();
}

// Records what the scan hands over.
class RecordingLink : public LibraryCollectionLink {
 public:
  RecordingLink() { install(this); }
  ~RecordingLink() override { install(nullptr); }

  bool addVideo(DBVideoInfo& row) override {
    QMutexLocker locker(&lock);
    addedVideos.append(row);
    return true;
  }
  bool updateVideo(DBVideoInfo& row) override {
    QMutexLocker locker(&lock);
    updatedVideos.append(row);
    return true;
  }
  bool addOnlinePhoto(DBOnlineImageInfo& row) override {
    QMutexLocker locker(&lock);
    addedOnlinePhotos.append(row);
    return true;
  }

  QMutex lock;
  QVector<DBVideoInfo> addedVideos;
  QVector<DBVideoInfo> updatedVideos;
  QVector<DBOnlineImageInfo> addedOnlinePhotos;
};

}  // namespace ingesttest

#include "VideoFixture.h"
#include "exif/exif_fixture.h"

namespace ingesttest {

// Writes the video at path again, larger (640 x 360), with a later
// modification time: a changed file for the next scan or add.
inline bool rewriteLarger(const QString& path) {
  videofixture::VideoParams larger;
  larger.width = 640;
  larger.height = 360;
  return videofixture::write(path, larger) && touch(path, 30);
}

// A JPEG with a GPS position given as EXIF rational texts (degrees,
// minutes, seconds: "47/1 36/1 9/1"), a date and a comment.
inline bool writeGpsPhotoAt(const QString& path, const char* latitudeParts,
                            const char* longitudeParts) {
  return exiffixture::photo(path, [=](Exiv2::ExifData& exif) {
    exif["Exif.Image.DateTime"] = "2026:03:05 07:04:09";
    Exiv2::CommentValue comment("charset=Ascii harbour");
    exif["Exif.Photo.UserComment"].setValue(&comment);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::URationalValue latitude;
    latitude.read(latitudeParts);
    exif["Exif.GPSInfo.GPSLatitude"].setValue(&latitude);
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
    Exiv2::URationalValue longitude;
    longitude.read(longitudeParts);
    exif["Exif.GPSInfo.GPSLongitude"].setValue(&longitude);
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(56, 1);
  });
}

// A JPEG with a GPS position (47 36 9 N, 122 19 55 W, 56 m), a date and a
// comment.
inline bool writeGpsPhoto(const QString& path) {
  return writeGpsPhotoAt(path, "47/1 36/1 9/1", "122/1 19/1 55/1");
}

}  // namespace ingesttest
