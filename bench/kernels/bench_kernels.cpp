// Times the frame kernels against the matching libyuv functions on 1920x1080
// frames in the same run, and checks that the values agree within +-3
// where the two compute the same thing (libyuv rounds differently).
//
// Usage: bench_kernels [iterations]   (default 200; the median is reported)
// Goal: every ratio (ours / libyuv) at most 1.5.

#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "FrameConverter.h"
#include "FrameLayout.h"
#include "Orientation.h"
#include "Rotation.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kGoal = 1.5;

using Bytes = std::vector<uint8_t>;

Bytes randomFrame(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(gen());
  return b;
}

// YUY2 with values inside the limited range, so that both sides convert
// without clamping differences.
Bytes limitedRangeYuy2() {
  Bytes f = randomFrame(static_cast<size_t>(kWidth) * kHeight * 2, 1);
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<uint8_t>(16 + f[i] % 220);
  return f;
}

double microseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count();
}

double median(std::vector<double> times) {
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// Times both sides in alternation, so that load from other processes falls
// on both alike; returns the medians.
std::pair<double, double> timePair(const std::function<void()>& ours, const std::function<void()>& theirs,
                                   int iterations) {
  std::vector<double> oursTimes, theirTimes;
  ours();  // warm caches and page in the buffers
  theirs();
  for (int i = 0; i < iterations; ++i) {
    oursTimes.push_back(microseconds(ours));
    theirTimes.push_back(microseconds(theirs));
  }
  return {median(oursTimes), median(theirTimes)};
}

int maxDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  int worst = 0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

struct Result {
  const char* name;
  const char* yardstick;
  double ours;
  double theirs;
  int difference;  // -1: not comparable
};

// libyuv limited to the SSE family (no AVX, AVX2, AVX-512): the same
// instruction set as our kernels.
constexpr int kLibyuvWithoutAvx =
    ~(libyuv::kCpuHasAVX | libyuv::kCpuHasAVX2 | libyuv::kCpuHasFMA3 | libyuv::kCpuHasF16C |
      libyuv::kCpuHasAVX512BW | libyuv::kCpuHasAVX512VL | libyuv::kCpuHasAVX512VNNI |
      libyuv::kCpuHasAVX512VBMI | libyuv::kCpuHasAVX512VBMI2 | libyuv::kCpuHasAVX512VBITALG |
      libyuv::kCpuHasAVX512VPOPCNTDQ | libyuv::kCpuHasGFNI);

void print(const Result& r, const Result& sseOnly) {
  const double ratio = r.ours / r.theirs;
  const double sseRatio = r.ours / sseOnly.theirs;
  char diff[16] = "n/a";
  if (r.difference >= 0) std::snprintf(diff, sizeof diff, "%d", r.difference);
  std::printf("%-18s %8.1f us | %-18s %8.1f us ratio %5.2f %s | SSE-only %8.1f us ratio %5.2f | max diff %s\n",
              r.name, r.ours, r.yardstick, r.theirs, ratio, ratio <= kGoal ? "ok  " : "SLOW", sseOnly.theirs,
              sseRatio, diff);
}

std::vector<Result> runAll(int iterations);

}  // namespace

int main(int argc, char** argv) {
  const int iterations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const std::vector<Result> full = runAll(iterations);
  libyuv::MaskCpuFlags(kLibyuvWithoutAvx);
  const std::vector<Result> sseOnly = runAll(iterations);
  libyuv::MaskCpuFlags(-1);

  std::printf("%dx%d, median of %d runs, goal ratio (ours / libyuv) <= %.1f, values within +-3\n", kWidth,
              kHeight, iterations, kGoal);
  bool allWithin = true;
  for (size_t i = 0; i < full.size(); ++i) {
    print(full[i], sseOnly[i]);
    if (full[i].difference > 3) allWithin = false;
  }
  return allWithin ? 0 : 1;
}

namespace {

std::vector<Result> runAll(int iterations) {
  const int yuy2Stride = kWidth * 2, argbStride = kWidth * 4;
  const size_t lumaSize = static_cast<size_t>(kWidth) * kHeight;
  const Bytes yuy2 = limitedRangeYuy2();
  const Bytes argb = randomFrame(lumaSize * 4, 2);
  const Bytes i420 = randomFrame(lumaSize * 3 / 2, 3);
  Bytes ours(lumaSize * 4), theirs(lumaSize * 4);
  std::vector<Result> results;
  auto measure = [&](const char* name, const char* yardstick, const std::function<void()>& oursFn,
                     const std::function<void()>& theirsFn, size_t comparedBytes) {
    const auto times = timePair(oursFn, theirsFn, iterations);
    const int difference = comparedBytes ? maxDifference(ours.data(), theirs.data(), comparedBytes) : -1;
    results.push_back({name, yardstick, times.first, times.second, difference});
  };

  // YUY2 to RGB32: ours written top-down (negative height) like libyuv's.
  measure("YUY2 to RGB32", "YUY2ToARGB",
          [&] { nim::ConvertFrame(nim::FRAME_YUY2, nim::FRAME_RGB32, yuy2.data(), ours.data(), kWidth, kHeight, 16,
                                  kWidth, -kHeight, 32); },
          [&] { libyuv::YUY2ToARGB(yuy2.data(), yuy2Stride, theirs.data(), argbStride, kWidth, kHeight); },
          lumaSize * 4);

  // RGB32 to YUY2: our RGB input is bottom-up, so libyuv reads the same
  // picture through a negative height.
  measure("RGB32 to YUY2", "ARGBToYUY2",
          [&] { nim::ConvertFrame(nim::FRAME_RGB32, nim::FRAME_YUY2, argb.data(), ours.data(), kWidth, kHeight, 32,
                                  kWidth, kHeight, 16); },
          [&] { libyuv::ARGBToYUY2(argb.data(), argbStride, theirs.data(), yuy2Stride, kWidth, -kHeight); },
          lumaSize * 2);

  const auto outPlanes = nim::PlanarLayout(nim::FRAME_I420, theirs.data(), kWidth, kHeight);
  measure("YUY2 to I420", "YUY2ToI420",
          [&] { nim::ConvertFrame(nim::FRAME_YUY2, nim::FRAME_I420, yuy2.data(), ours.data(), kWidth, kHeight, 16,
                                  kWidth, kHeight, 12); },
          [&] { libyuv::YUY2ToI420(yuy2.data(), yuy2Stride, outPlanes.y, kWidth, outPlanes.u, kWidth / 2,
                                   outPlanes.v, kWidth / 2, kWidth, kHeight); },
          lumaSize * 3 / 2);

  const auto inPlanes = nim::PlanarLayout(nim::FRAME_I420, i420.data(), kWidth, kHeight);
  measure("I420 to YUY2", "I420ToYUY2",
          [&] { nim::ConvertFrame(nim::FRAME_I420, nim::FRAME_YUY2, i420.data(), ours.data(), kWidth, kHeight, 12,
                                  kWidth, kHeight, 16); },
          [&] { libyuv::I420ToYUY2(inPlanes.y, kWidth, inPlanes.u, kWidth / 2, inPlanes.v, kWidth / 2,
                                   theirs.data(), yuy2Stride, kWidth, kHeight); },
          lumaSize * 2);

  // Mirror: ours works in place on YUY2; the nearest libyuv function moves
  // the same bytes as 4-byte pixels (ARGB of half the width). The plug-in's
  // own path writes with non-temporal stores.
  Bytes mirrored = yuy2;
  measure("YUY2 mirror", "ARGBMirror (W/2)",
          [&] { nim::OrientPacked422(mirrored.data(), yuy2Stride, kWidth, kHeight, nim::ORIENT_MIRROR,
                                     nim::kYuy2Order); },
          [&] { libyuv::ARGBMirror(yuy2.data(), yuy2Stride, theirs.data(), yuy2Stride, kWidth / 2, kHeight); },
          0);
  measure("YUY2 mirror (plug)", "ARGBMirror (W/2)",
          [&] { MirrorYuy2(mirrored.data(), yuy2Stride, kWidth, kHeight); },
          [&] { libyuv::ARGBMirror(yuy2.data(), yuy2Stride, theirs.data(), yuy2Stride, kWidth / 2, kHeight); },
          0);

  // Rotation by 90 (counter-clockwise, libyuv's kRotate270) of 4:2:2 data,
  // including our per-call allocation of the new frame; lumas must agree.
  Bytes i422(lumaSize * 2), i422Rotated(lumaSize * 2);
  uint8_t* y422 = i422.data();
  uint8_t* u422 = y422 + lumaSize;
  uint8_t* v422 = u422 + lumaSize / 2;
  libyuv::YUY2ToI422(yuy2.data(), yuy2Stride, y422, kWidth, u422, kWidth / 2, v422, kWidth / 2, kWidth, kHeight);
  uint8_t* ry = i422Rotated.data();
  uint8_t* ru = ry + lumaSize;
  uint8_t* rv = ru + lumaSize / 2;
  nim::RotatedFrame rotated;
  measure("YUY2 rotate 90", "I422Rotate 270cw",
          [&] {
            nim::RotateYuy2(yuy2.data(), kWidth, kHeight, yuy2Stride, 90, &rotated);
            nim::FreeRotatedFrame(&rotated);
          },
          [&] { libyuv::I422Rotate(y422, kWidth, u422, kWidth / 2, v422, kWidth / 2, ry, kHeight, ru, kHeight / 2,
                                   rv, kHeight / 2, kWidth, kHeight, libyuv::kRotate270); },
          0);
  nim::RotateYuy2(yuy2.data(), kWidth, kHeight, yuy2Stride, 90, &rotated);
  int lumaDifference = 0;
  for (int y = 0; y < rotated.height; ++y)
    for (int x = 0; x < rotated.width; ++x)
      lumaDifference = std::max(lumaDifference,
                                std::abs(int(rotated.data[y * rotated.stride + 2 * x]) - int(ry[y * kHeight + x])));
  nim::FreeRotatedFrame(&rotated);
  results.back().difference = lumaDifference;
  return results;
}

}  // namespace
