// A stand-in for the outside colour library: records each hand-over and
// fills the output picture with the byte 0x5A.
#include <cstdint>
#include <cstring>
#include <cstdlib>

#include "FakeVexloCall.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
FakeVexloCall g_last;
int g_calls = 0;
}  // namespace

FAKE_EXPORT int VxColorSpaceConv(FakeVexloImage* output, FakeVexloImage* input) {
  ++g_calls;
  g_last.input = *input;
  g_last.output = *output;
  g_last.inputAligned = (reinterpret_cast<uintptr_t>(input->data) % 16) == 0;
  const int rows = std::abs(output->height);
  const int bytes = output->kind == 1 || output->kind == 2
                        ? rows * output->stride
                        : rows * output->width * output->bitsPerPixel / 8;
  std::memset(output->data, 0x5A, static_cast<size_t>(bytes));
  return 0;
}

FAKE_EXPORT const FakeVexloCall* FakeVexloLastCall() { return &g_last; }
FAKE_EXPORT int FakeVexloCallCount() { return g_calls; }
