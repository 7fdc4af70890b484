// Framing shared by the media library and its tag reader process: a 32-bit
// length in the machine's byte order, then that many bytes.
#pragma once

#include <QByteArray>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tagreader {

// Longer frames are refused: paths and tag texts are far shorter.
const uint32_t kMaxFrame = 1u << 20;

inline bool sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    data += sent;
    size -= size_t(sent);
  }
  return true;
}

inline bool receiveAll(int fd, char* data, size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= size_t(got);
  }
  return true;
}

inline bool send(int fd, const QByteArray& frame) {
  const uint32_t size = uint32_t(frame.size());
  return size <= kMaxFrame && sendAll(fd, reinterpret_cast<const char*>(&size), sizeof size) &&
         sendAll(fd, frame.constData(), size);
}

// Blocks until a whole frame has arrived; false at the end of the stream or
// on a frame that is too long.
inline bool receive(int fd, QByteArray* frame) {
  uint32_t size = 0;
  if (!receiveAll(fd, reinterpret_cast<char*>(&size), sizeof size) || size > kMaxFrame)
    return false;
  frame->resize(int(size));
  return receiveAll(fd, frame->data(), size);
}

}  // namespace tagreader
