// The MP entry table of a reader block, filled from the framework's
// information items while the first image is enumerated.
#pragma once

#include "kelMpf.h"

// The largest entry count kept: an MP index lives in one marker segment of
// at most 65,535 bytes, so more entries could never be delivered.
constexpr uint32_t kMpfMaxEntries = 65536 / sizeof(MpEntry);

// Consumes items 12401, 12402, 12403 and 14007 (true); false for any other.
bool mpfTakeIndexItem(MpfReaderBlock* block, uint32_t id, uint32_t size, const void* data);
// Frees the table; the count becomes 0.
void mpfFreeEntryTable(MpfReaderBlock* block);
// The current entry, or null when the table has none at the entry index.
const MpEntry* mpfCurrentEntry(const MpfReaderBlock* block);
