// A frame plug-in for the engine's tests: mirrors (params[0]) and flips
// (params[1]) YUY2 frames in place; both on until parameters arrive.
#include "FrameSample.h"

#include <algorithm>
#include <cstring>
#include <vector>

// C linkage and default visibility let the engine look these functions up by their plain names.
#define TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Index 0 turns mirroring on and index 1 turns flipping on. Parameters given to AddFrame replace
// both and stay in force for later frames, until Initialize sets both back to 1.
int g_params[2] = {1, 1};
bool g_initialized = false;

// YUY2 packs two pixels into four bytes (Y0 U Y1 V), so whole pairs swap end to end and each pair
// also swaps its two Y bytes. With width 6, pairs 0 and 2 trade places and pair 1 swaps its Y
// bytes in place.
void mirrorRow(BYTE* row, int width) {
  const int pairs = width / 2;
  for (int k = 0; k < pairs / 2; ++k) {
    BYTE* a = row + k * 4;
    BYTE* b = row + (pairs - 1 - k) * 4;
    BYTE left[4] = {a[2], a[1], a[0], a[3]};
    BYTE right[4] = {b[2], b[1], b[0], b[3]};
    std::memcpy(a, right, 4);
    std::memcpy(b, left, 4);
  }
  if (pairs % 2) std::swap(row[(pairs / 2) * 4], row[(pairs / 2) * 4 + 2]);
}

}  // namespace

TEST_EXPORT int Initialize() {
  g_params[0] = g_params[1] = 1;
  g_initialized = true;
  return 0;
}

TEST_EXPORT int SetParam(void*) { return g_initialized ? 0 : 1; }

TEST_EXPORT int AddFrame(framewick::FrameSample* sample, int width, int height, const int* params) {
  if (!g_initialized) return 1;
  if (params) std::memcpy(g_params, params, sizeof(g_params));
  // Only frames of exactly width times height times two bytes are accepted.
  if (!sample || sample->GetActualDataLength() != width * height * 2) return 1;
  BYTE* buffer = nullptr;
  if (FAILED(sample->GetPointer(&buffer)) || !buffer) return 1;
  const int stride = width * 2;
  if (g_params[1]) {
    std::vector<BYTE> scratch(static_cast<size_t>(stride));
    // Rows swap top with bottom through a scratch row; with an odd height the middle row stays
    // where it is.
    for (int y = 0; y < height / 2; ++y) {
      BYTE* top = buffer + y * stride;
      BYTE* bottom = buffer + (height - 1 - y) * stride;
      std::memcpy(scratch.data(), top, static_cast<size_t>(stride));
      std::memcpy(top, bottom, static_cast<size_t>(stride));
      std::memcpy(bottom, scratch.data(), static_cast<size_t>(stride));
    }
  }
  if (g_params[0]) {
    for (int y = 0; y < height; ++y) mirrorRow(buffer + y * stride, width);
  }
  return 0;
}

TEST_EXPORT int Uninitialize() {
  g_initialized = false;
  return 0;
}
