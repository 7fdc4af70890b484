// What the fake colour library records of a hand-over.
#pragma once

#include <cstdint>

// The image record as the filter fills it: data, bits per pixel, stride of
// the first plane, width, height (negative: bottom-up RGB), kind, 0.
struct FakeVexloImage {
  void* data;
  int32_t bitsPerPixel;
  int32_t stride;
  int32_t width;
  int32_t height;
  int32_t kind;
  int32_t reserved;
};

struct FakeVexloCall {
  FakeVexloImage input;
  FakeVexloImage output;
  bool inputAligned;
};

extern "C" typedef const FakeVexloCall* (*FakeVexloLastCallFn)();
extern "C" typedef int (*FakeVexloCallCountFn)();
