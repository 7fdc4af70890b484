#include "ClipTable.h"

namespace nim {
namespace {

struct ClipTableData {
  uint8_t entries[kClipTableSize];
  constexpr ClipTableData() : entries{} {
    for (int i = 0; i < kClipTableSize; ++i) {
      const int v = i - kClipTableOffset;
      entries[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
  }
};

// Constant-initialised, so it is ready before any code of the module runs.
constexpr ClipTableData g_clipTable;

}  // namespace

const uint8_t* ClipTable() { return g_clipTable.entries; }

}  // namespace nim
