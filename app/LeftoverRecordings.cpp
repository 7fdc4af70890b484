#include "LeftoverRecordings.h"

#include <windows.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtDebug>

#include <thread>

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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

// Opens path and takes its writer's lock without waiting: the descriptor,
// or -1 with errno telling why not (EWOULDBLOCK: another process, or another
// descriptor of this one, holds it).
int OpenLocked(const QString& path) {
  const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

int CLeftoverRecordings::HoldWhileWritten(const QString& path) {
  const int lock = OpenLocked(path);
  if (lock < 0)
    qWarning("ZeloCamera: the recording %s cannot be locked while it is written", qPrintable(path));
  return lock;
}

void CLeftoverRecordings::EndWritten(int* lock) {
  if (*lock >= 0) close(*lock);
  *lock = -1;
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
    // and the mark read again under it: the writer may have finished. A
    // file that cannot be opened or locked at all (a file system without
    // locks) is looked at as it is.
    int lock = OpenLocked(path);
    if (lock < 0 && errno == EWOULDBLOCK) continue;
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
