#include "MpfEntryTable.h"

#include "MpfHeap.h"
#include "kelPltfm.h"

namespace {

uint32_t readU32(const uint8_t* p, bool bigEndian) {
  return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                   : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

uint16_t readU16(const uint8_t* p, bool bigEndian) {
  return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

uint32_t readValue(uint32_t size, const void* data) {
  uint32_t value = 0;
  if (size >= sizeof(value)) kelMemCopy(&value, data, sizeof(value));
  return value;
}

void setEntryCount(MpfReaderBlock* block, uint32_t size, const void* data) {
  if (size < sizeof(uint32_t)) return;
  mpfFreeEntryTable(block);
  const uint32_t count = readValue(size, data);
  if (count > kMpfMaxEntries) return;  // refused: the table stays absent
  block->entries = static_cast<MpEntry*>(mpfAllocate(count * sizeof(MpEntry)));
  if (block->entries) block->entryCount = count;
}

// Converts one entry in place from the index's byte order into host order
// and turns its data offset into a file position. The offset counts from
// the MP header in either byte order; the first image's offset stays 0. An
// offset whose position would not fit 32 bits is dropped (set to 0).
void convertEntry(MpEntry& entry, bool bigEndian, uint32_t base) {
  uint8_t raw[sizeof(MpEntry)];
  kelMemCopy(raw, &entry, sizeof(raw));
  entry.attribute = readU32(raw, bigEndian);
  entry.size = readU32(raw + 4, bigEndian);
  const uint32_t offset = readU32(raw + 8, bigEndian);
  entry.dependent1 = readU16(raw + 12, bigEndian);
  entry.dependent2 = readU16(raw + 14, bigEndian);
  entry.offset = (offset == 0 || offset > UINT32_MAX - base) ? 0 : offset + base;
}

// The file's bytes an entry's image takes: its size from its position, at
// least one byte, so two entries at one place always meet. The first image
// starts the file, whatever its entry's offset says.
struct Span {
  uint64_t begin;
  uint64_t end;
};

Span spanOf(const MpEntry& entry, bool first) {
  const uint64_t begin = first ? 0 : entry.offset;
  return Span{begin, begin + (entry.size > 0 ? entry.size : 1)};
}

bool meet(const Span& a, const Span& b) { return a.begin < b.end && b.begin < a.end; }

// Whether entry i's image lies in bytes that the first image or a later
// image kept before it takes.
bool overlapsEarlierImage(const MpEntry* entries, uint32_t i) {
  const Span span = spanOf(entries[i], false);
  for (uint32_t j = 0; j < i; ++j) {
    const bool kept = j == 0 || entries[j].offset != 0;
    if (kept && meet(span, spanOf(entries[j], j == 0))) return true;
  }
  return false;
}

// Every image is listed once: an entry whose image overlaps one listed
// before it (a file could name one costly picture a hundred times) loses
// its offset, so moving through the images passes over it.
void dropOverlappingEntries(MpEntry* entries, uint32_t count) {
  for (uint32_t i = 1; i < count; ++i) {
    if (entries[i].offset != 0 && overlapsEarlierImage(entries, i)) entries[i].offset = 0;
  }
}

// Copies as many whole entries as both the item and the table hold.
void fillEntries(MpfReaderBlock* block, uint32_t size, const void* data) {
  if (!block->entries || !data) return;
  const uint32_t delivered = size / sizeof(MpEntry);
  const uint32_t count = delivered < block->entryCount ? delivered : block->entryCount;
  kelMemZero(block->entries, block->entryCount * sizeof(MpEntry));
  kelMemCopy(block->entries, data, count * sizeof(MpEntry));
  for (uint32_t i = 0; i < count; ++i)
    convertEntry(block->entries[i], block->bigEndian != 0, block->baseOffset);
  dropOverlappingEntries(block->entries, count);
}

void setByteOrder(MpfReaderBlock* block, uint32_t size, const void* data) {
  uint32_t values[2] = {0, 0};
  if (size < sizeof(values)) return;
  kelMemCopy(values, data, sizeof(values));
  block->bigEndian = values[0];
  block->baseOffset = values[1];
}

}  // namespace

bool mpfTakeIndexItem(MpfReaderBlock* block, uint32_t id, uint32_t size, const void* data) {
  switch (id) {
    case KELIO_INFO_MP_VERSION:
      if (size >= sizeof(uint32_t)) block->mpVersion = readValue(size, data);
      return true;
    case KELIO_INFO_MP_COUNT:
      setEntryCount(block, size, data);
      return true;
    case KELIO_INFO_MP_ENTRIES:
      fillEntries(block, size, data);
      return true;
    case KELIO_INFO_MP_BYTE_ORDER:
      setByteOrder(block, size, data);
      return true;
    default:
      return false;
  }
}

void mpfFreeEntryTable(MpfReaderBlock* block) {
  mpfFree(block->entries);
  block->entries = nullptr;
  block->entryCount = 0;
}

const MpEntry* mpfCurrentEntry(const MpfReaderBlock* block) {
  if (!block->entries || block->entryIndex >= block->entryCount) return nullptr;
  return &block->entries[block->entryIndex];
}
