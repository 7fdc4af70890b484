#include "LeftoverRecordings.h"

#include <windows.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtDebug>

#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

int Interrupted(void* cancel) { return static_cast<const std::atomic<bool>*>(cancel)->load(); }

bool IsHidden(const QString& path) {
  const DWORD attributes = GetFileAttributesW(win32::wptr(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

void Show(const QString& path) {
  const DWORD attributes = GetFileAttributesW(win32::wptr(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!SetFileAttributesW(win32::wptr(path), attributes & ~FILE_ATTRIBUTE_HIDDEN))
    qWarning("ZeloCamera: the leftover recording %s could not be shown", qPrintable(path));
}

// Takes the lock of recording without waiting: the handle, or null with
// *held telling whether another process or thread holds it (else no lock
// can be had at all: no runtime folder).
HANDLE TakeLock(const QString& recording, bool* held) {
  *held = false;
  HANDLE lock = CreateMutexW(nullptr, FALSE, win32::wptr(CLeftoverRecordings::LockName(recording)));
  if (!lock) return nullptr;
  if (WaitForSingleObject(lock, 0) == WAIT_OBJECT_0) return lock;
  *held = true;
  CloseHandle(lock);
  return nullptr;
}

}  // namespace

QString CLeftoverRecordings::LockName(const QString& recording) {
  // The folder as the file system names it: every way to the same folder
  // (a link, a relative path) gives the same name.
  const QFileInfo file(recording);
  QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
  if (folder.isEmpty()) folder = file.absolutePath();
  return QStringLiteral("ZeloCamera recording ") + folder + QLatin1Char('/') + file.fileName();
}

HANDLE CLeftoverRecordings::HoldWhileWritten(const QString& path) {
  bool held = false;
  HANDLE lock = TakeLock(path, &held);
  if (!lock)
    qWarning("ZeloCamera: the recording %s cannot be locked while it is written", qPrintable(path));
  return lock;
}

void CLeftoverRecordings::EndWritten(HANDLE* lock) {
  if (!*lock) return;
  // Closed also where another thread (one ending the process) owns it: the
  // lock goes with its last handle.
  ReleaseMutex(*lock);
  CloseHandle(*lock);
  *lock = nullptr;
}

CLeftoverRecordings::CLeftoverRecordings(const QString& folder)
  : m_sweep(std::make_shared<Sweep>()) {
  std::thread([sweep = m_sweep, folder] { Run(sweep, folder); }).detach();
}

CLeftoverRecordings::~CLeftoverRecordings() { m_sweep->cancel = true; }

bool CLeftoverRecordings::IsDone() const {
  std::lock_guard<std::mutex> locker(m_sweep->lock);
  return m_sweep->done;
}

void CLeftoverRecordings::Wait() {
  std::unique_lock<std::mutex> locker(m_sweep->lock);
  m_sweep->ended.wait(locker, [this] { return m_sweep->done; });
}

bool CLeftoverRecordings::IsRecordingName(const QString& name) {
  // Never destroyed: a sweep left behind may still ask while the process ends.
  static const QRegularExpression* const pattern =
      new QRegularExpression(QStringLiteral("^\\d{4}(_\\d{2}){5}_\\d{3}\\.(avi|mpg|mp4|wmv)$"));
  return pattern->match(name).hasMatch();
}

CLeftoverRecordings::Content CLeftoverRecordings::ReadContent(const QString& path,
                                                              const std::atomic<bool>* cancel) {
  AVFormatContext* input = avformat_alloc_context();
  if (!input) return kUnreadable;
  input->interrupt_callback.callback = Interrupted;
  input->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(cancel);
  // On failure the context is freed by the open itself.
  if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
    return kUnreadable;
  Content content = kUnreadable;
  if (AVPacket* packet = av_packet_alloc()) {
    const int read = av_read_frame(input, packet);
    const bool readError = input->pb && input->pb->error < 0;
    if (read >= 0)
      content = kSomething;
    else if (read == AVERROR_EOF && !readError && !cancel->load())
      content = kNothing;
    av_packet_free(&packet);
  }
  avformat_close_input(&input);
  return content;
}

void CLeftoverRecordings::Run(const std::shared_ptr<Sweep>& sweep, const QString& folder) {
  const QDir videos(folder);
  for (const QString& name : videos.entryList(QDir::Files | QDir::Hidden)) {
    if (sweep->cancel) break;
    const QString path = videos.filePath(name);
    if (!IsRecordingName(name) || !IsHidden(path)) continue;
    // Locked: a process still writes it. Held while the file is looked at,
    // and the mark read again under it: the writer may have finished.
    // Without a lock to be had at all (no runtime folder) the file is
    // looked at as it is.
    bool held = false;
    HANDLE lock = TakeLock(path, &held);
    if (held) continue;
    if (IsHidden(path)) {
      const Content content = ReadContent(path, &sweep->cancel);
      if (sweep->cancel) {  // an interrupted read tells nothing; the next start looks again
        EndWritten(&lock);
        break;
      }
      if (content == kNothing)
        DeleteFileW(win32::wptr(path));
      else
        Show(path);
    }
    EndWritten(&lock);
  }
  std::lock_guard<std::mutex> locker(sweep->lock);
  sweep->done = true;
  sweep->ended.notify_all();
}
