#include "ProgramStreamEnd.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace framewick {

namespace {

constexpr uint8_t kPackStart = 0xBA, kEndCode = 0xB9, kSystemHeader = 0xBB;
constexpr uint8_t kPaddingStream = 0xBE, kVideoStream = 0xE0;
constexpr int kPesHeader = 6;  // start code and length

// One unit of the stream at an offset: a pack header, an end code or a
// packet (the system header and every PES packet).
struct Unit {
  uint8_t code = 0;
  int64_t length = 0;  // 0: not a unit this reader knows, or cut short
};

// The longest head of a unit that the reader looks at: an MPEG-2 pack
// header without its stuffing.
constexpr int64_t kLongestHead = 14;

// Reads the heads of a file's units through a window of it, so that the
// file need not be mapped (a volume may refuse that) nor read whole.
class HeadReader {
 public:
  explicit HeadReader(QFile& file) : m_file(file), m_size(file.size()) {}
  int64_t size() const { return m_size; }

  // The bytes from at on, up to kLongestHead of them (fewer at the end of
  // the file); null when they cannot be read.
  const uint8_t* headAt(int64_t at) {
    const int64_t wanted = std::min(kLongestHead, m_size - at);
    if (at < m_windowAt || at + wanted > m_windowAt + int64_t(m_window.size())) {
      m_window.resize(size_t(std::min(kWindow, m_size - at)));
      if (!m_file.seek(at) || m_file.read(reinterpret_cast<char*>(m_window.data()),
                                          qint64(m_window.size())) != qint64(m_window.size()))
        return nullptr;
      m_windowAt = at;
    }
    return m_window.data() + (at - m_windowAt);
  }

 private:
  static constexpr int64_t kWindow = 1 << 20;
  QFile& m_file;
  int64_t m_size;
  std::vector<uint8_t> m_window;
  int64_t m_windowAt = 0;
};

Unit unitAt(HeadReader& reader, int64_t at) {
  Unit unit;
  const int64_t size = reader.size();
  const uint8_t* head = at + kPesHeader <= size ? reader.headAt(at) : nullptr;
  if (!head || head[0] != 0 || head[1] != 0 || head[2] != 1) return unit;
  unit.code = head[3];
  if (unit.code == kPackStart) {
    // MPEG-2 packs carry stuffing; MPEG-1 packs are 12 bytes.
    const bool mpeg2 = (head[4] & 0xC0) == 0x40;
    if (mpeg2 && at + 14 > size) return unit;
    unit.length = mpeg2 ? 14 + (head[13] & 7) : 12;
  } else if (unit.code == kEndCode) {
    unit.length = 4;
  } else if (unit.code >= kSystemHeader) {
    unit.length = kPesHeader + (head[4] << 8 | head[5]);
  }
  if (at + unit.length > size) unit.length = 0;
  return unit;
}

struct VideoPacket {
  int64_t at = 0;         // the packet's start code in the file
  int64_t payloadAt = 0;  // its payload in the file
  int64_t length = 0;     // payload bytes
  int64_t streamAt = 0;   // its payload's first byte in the video stream
};

// The video packets of the stream in order; false when the stream has a
// unit this reader does not know.
bool readVideoPackets(HeadReader& reader, std::vector<VideoPacket>& packets) {
  int64_t streamAt = 0;
  for (int64_t at = 0; at < reader.size();) {
    const Unit unit = unitAt(reader, at);
    if (unit.length == 0) return false;
    if (unit.code == kVideoStream) {
      // An MPEG-2 PES header: flags, then the header data's length.
      const uint8_t* head = reader.headAt(at);
      if (unit.length < 9 || (head[6] & 0xC0) != 0x80) return false;
      VideoPacket packet;
      packet.at = at;
      packet.payloadAt = at + 9 + head[8];
      packet.length = at + unit.length - packet.payloadAt;
      packet.streamAt = streamAt;
      if (packet.length < 0) return false;
      streamAt += packet.length;
      packets.push_back(packet);
    }
    at += unit.length;
  }
  return true;
}

void writeLength(uint8_t* packet, int64_t length) {
  packet[4] = uint8_t((length - kPesHeader) >> 8);
  packet[5] = uint8_t(length - kPesHeader);
}

// Keeps the first kept bytes of a video packet's payload; the rest of the
// packet's room becomes padding (a padding packet, or stuffing in the
// header when the rest is too small for one).
void keepPayload(uint8_t* data, const VideoPacket& packet, int64_t kept) {
  uint8_t* start = data + packet.at;
  uint8_t* payload = data + packet.payloadAt;
  const int64_t rest = packet.length - kept;
  if (kept == 0) {
    start[3] = kPaddingStream;
    std::memset(start + kPesHeader, 0xFF,
                size_t(packet.payloadAt + packet.length - packet.at - kPesHeader));
  } else if (rest >= kPesHeader) {
    writeLength(start, packet.payloadAt + kept - packet.at);
    uint8_t* padding = payload + kept;
    padding[0] = padding[1] = 0;
    padding[2] = 1;
    padding[3] = kPaddingStream;
    writeLength(padding, rest);
    std::memset(padding + kPesHeader, 0xFF, size_t(rest - kPesHeader));
  } else {
    std::memmove(payload + rest, payload, size_t(kept));
    std::memset(payload, 0xFF, size_t(rest));
    start[8] = uint8_t(start[8] + rest);
  }
}

// Where the pack that holds the unit at offset ends.
int64_t packEnd(HeadReader& reader, int64_t at) {
  while (at < reader.size()) {
    const Unit unit = unitAt(reader, at);
    if (unit.length == 0 || unit.code == kPackStart) break;
    at += unit.length;
  }
  return std::min(at, reader.size());
}

}  // namespace

// Only the end of the pack that holds the cut packet is read and written
// back: the file is neither mapped nor read whole.
bool endProgramStreamAtPicture(const QString& path, const std::vector<int64_t>& pictureEnds) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  if (file.size() == 0) return true;
  HeadReader reader(file);
  std::vector<VideoPacket> packets;
  if (!readVideoPackets(reader, packets) || packets.empty()) return false;
  const int64_t videoBytes = packets.back().streamAt + packets.back().length;
  const auto after = std::upper_bound(pictureEnds.begin(), pictureEnds.end(), videoBytes);
  const int64_t keep = after == pictureEnds.begin() ? 0 : *(after - 1);
  if (keep == videoBytes) return true;
  const auto cut = std::find_if(packets.begin(), packets.end(), [keep](const VideoPacket& p) {
    return p.streamAt + p.length > keep;
  });
  const int64_t end = packEnd(reader, cut->at);
  QByteArray rest(int(end - cut->at), Qt::Uninitialized);
  if (!file.seek(cut->at) || file.read(rest.data(), rest.size()) != rest.size()) return false;
  VideoPacket inRest = *cut;
  inRest.at -= cut->at;
  inRest.payloadAt -= cut->at;
  keepPayload(reinterpret_cast<uint8_t*>(rest.data()), inRest, keep - cut->streamAt);
  if (!file.seek(cut->at) || file.write(rest) != rest.size() || !file.flush()) return false;
  return file.resize(end);
}

}  // namespace framewick
