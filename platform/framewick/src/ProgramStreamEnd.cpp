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

Unit unitAt(const uint8_t* data, int64_t size, int64_t at) {
  Unit unit;
  if (at + kPesHeader > size || data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1)
    return unit;
  unit.code = data[at + 3];
  if (unit.code == kPackStart) {
    // MPEG-2 packs carry stuffing; MPEG-1 packs are 12 bytes.
    const bool mpeg2 = (data[at + 4] & 0xC0) == 0x40;
    if (mpeg2 && at + 14 > size) return unit;
    unit.length = mpeg2 ? 14 + (data[at + 13] & 7) : 12;
  } else if (unit.code == kEndCode) {
    unit.length = 4;
  } else if (unit.code >= kSystemHeader) {
    unit.length = kPesHeader + (data[at + 4] << 8 | data[at + 5]);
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
bool readVideoPackets(const uint8_t* data, int64_t size, std::vector<VideoPacket>& packets) {
  int64_t streamAt = 0;
  for (int64_t at = 0; at < size;) {
    const Unit unit = unitAt(data, size, at);
    if (unit.length == 0) return false;
    if (unit.code == kVideoStream) {
      // An MPEG-2 PES header: flags, then the header data's length.
      if (unit.length < 9 || (data[at + 6] & 0xC0) != 0x80) return false;
      VideoPacket packet;
      packet.at = at;
      packet.payloadAt = at + 9 + data[at + 8];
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
int64_t packEnd(const uint8_t* data, int64_t size, int64_t at) {
  while (at < size) {
    const Unit unit = unitAt(data, size, at);
    if (unit.length == 0 || unit.code == kPackStart) break;
    at += unit.length;
  }
  return std::min(at, size);
}

}  // namespace

bool endProgramStreamAtPicture(const QString& path, const std::vector<int64_t>& pictureEnds) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return false;
  const int64_t size = file.size();
  if (size == 0) return true;
  uint8_t* data = file.map(0, size);
  if (!data) return false;
  std::vector<VideoPacket> packets;
  if (!readVideoPackets(data, size, packets) || packets.empty()) return false;
  const int64_t videoBytes = packets.back().streamAt + packets.back().length;
  const auto after = std::upper_bound(pictureEnds.begin(), pictureEnds.end(), videoBytes);
  const int64_t keep = after == pictureEnds.begin() ? 0 : *(after - 1);
  if (keep == videoBytes) return true;
  const auto cut = std::find_if(packets.begin(), packets.end(), [keep](const VideoPacket& p) {
    return p.streamAt + p.length > keep;
  });
  keepPayload(data, *cut, keep - cut->streamAt);
  const int64_t end = packEnd(data, size, cut->at);
  file.unmap(data);
  return file.resize(end);
}

}  // namespace framewick
