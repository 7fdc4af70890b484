/*
 * Parses the MP index bytes taken from an "MPF" APP2 segment. It checks a TIFF-style byte-order
 * mark, reads the first IFD's offset, and walks that IFD's 12-byte entries, keeping three tags.
 * Reader ties the data, its size and the byte order together, so every u16 and u32 decodes in that
 * order. parse calls has before reading each IFD or entry. The entry table is not copied:
 * MpIndex.entries points into the caller's data, so that data must outlive the index.
 */
#include "MpIndexParser.h"

namespace {

constexpr uint16_t kTagVersion = 0xB000;
constexpr uint16_t kTagNumberOfImages = 0xB001;
constexpr uint16_t kTagEntries = 0xB002;
constexpr size_t kIfdEntrySize = 12;

class Reader {
 public:
  Reader(const uint8_t* data, size_t size, bool bigEndian)
    : m_data(data), m_size(size), m_bigEndian(bigEndian) {}

  // Checking offset first and then comparing length with m_size - offset avoids overflowing offset
  // + length; with size 20, has(18, 2) is true and has(19, 2) is false.
  bool has(uint64_t offset, uint64_t length) const {
    return offset <= m_size && length <= m_size - offset;
  }
  uint16_t u16(size_t offset) const {
    const uint8_t* p = m_data + offset;
    return m_bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
  }
  uint32_t u32(size_t offset) const {
    const uint8_t* p = m_data + offset;
    return m_bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                       : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  bool m_bigEndian;
};

bool readByteOrder(const uint8_t* data, size_t size, bool& bigEndian) {
  // Eight bytes cover the byte-order mark and the IFD offset read at 4, so the u32(4) in parse
  // stays inside the data.
  if (size < 8) return false;
  if (data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0)
    bigEndian = false;
  else if (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)
    bigEndian = true;
  else
    return false;
  return true;
}

// The entry table's value lies in the IFD entry itself when it has four
// bytes or fewer, else at the offset the entry holds.
void readEntries(const Reader& reader, size_t ifdEntry, const uint8_t* data, size_t size,
                 MpIndex& index) {
  const uint32_t length = reader.u32(ifdEntry + 4);
  // Example: length 32 and offset 100 in a 120-byte segment give entriesSize 20; a length of 4 or
  // less points at the entry's own value field, which has already checked lies inside.
  const uint64_t offset = length <= 4 ? ifdEntry + 8 : reader.u32(ifdEntry + 8);
  if (offset >= size) return;
  const uint64_t available = size - offset;
  index.entries = data + offset;
  index.entriesSize = uint32_t(length < available ? length : available);
}

}  // namespace

bool MpIndexParser::parse(const uint8_t* data, size_t size, MpIndex& index) {
  index = MpIndex();
  if (!data || !readByteOrder(data, size, index.bigEndian)) return false;
  const Reader reader(data, size, index.bigEndian);
  const uint32_t ifd = reader.u32(4);
  // A header whose IFD offset leaves no room for the two-byte field count is refused as a whole.
  if (!reader.has(ifd, 2)) return false;
  const uint16_t fields = reader.u16(ifd);
  for (uint32_t i = 0; i < fields; ++i) {
    // The arithmetic is 64-bit so that a large ifd or field count cannot wrap. The walk stops at
    // the first entry that does not fit, and tags found before it are kept.
    const uint64_t entry = uint64_t(ifd) + 2 + uint64_t(i) * kIfdEntrySize;
    if (!reader.has(entry, kIfdEntrySize)) break;
    switch (reader.u16(size_t(entry))) {
      case kTagVersion:
        index.hasVersion = true;
        // The version is packed byte by byte, whatever the index's byte order, so the first stored
        // byte lands in the lowest eight bits.
        index.version = uint32_t(data[entry + 8]) | uint32_t(data[entry + 9]) << 8 |
                        uint32_t(data[entry + 10]) << 16 | uint32_t(data[entry + 11]) << 24;
        break;
      case kTagNumberOfImages:
        index.hasCount = true;
        // If a tag appears more than once, the last copy wins.
        index.count = reader.u32(size_t(entry) + 8);
        break;
      case kTagEntries:
        readEntries(reader, size_t(entry), data, size, index);
        break;
      default:
        break;
    }
  }
  return true;
}
