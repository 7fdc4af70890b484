// Times the frame kernels against libyuv doing the same bytes, in the same
// process, at 1280x720 and 1920x1080. Rounds alternate between the two
// sides, so that load from other processes falls on both alike; min and
// median of each are reported, the ratio (ours / libyuv) from the medians.
// Where both compute the same values they must agree within +-3 (libyuv
// rounds differently).
//
// Usage: bench_kernels [--no-avx512] [rounds [row]]   (rounds: default 50,
// at least 5; row: only the rows whose name contains it; --no-avx512: our
// kernels without their AVX-512 paths, as on a processor without AVX-512)
// Goal: every ratio at most 1.5.
//
// Yardsticks where libyuv has no function for the pair: I422ToRGB24 from
// the frame's own 4:2:2 planes for packed 4:2:2 to RGB24; RGB24ToARGB then
// ARGBToYUY2 / ARGBToUYVY for RGB24 to packed 4:2:2 (two passes, as libyuv
// itself would need); ARGBShuffle of 4-byte groups for the YUY2/UYVY byte
// swap; ARGBMirror and ARGBRotate 180 of width/2 4-byte pixels for the
// packed mirror and half turns; I422Rotate for the quarter turn. Our
// mirrors and flip+mirror work in place (as the filters use them), libyuv's
// from the frame into another buffer: the same bytes read and written. The
// plug-in rows time the plug-in's frame call with its parameters.

#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CpuFeatures.h"
#include "FlipEffectInstance.h"
#include "FrameConverter.h"
#include "FrameLayout.h"
#include "Orientation.h"
#include "Rotation.h"

namespace {

constexpr double kGoal = 1.5;

using Bytes = std::vector<uint8_t>;
using Work = std::function<void()>;

Bytes randomFrame(size_t n, unsigned seed, int low = 0, int span = 256) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(low + gen() % span);
  return b;
}

double microseconds(const Work& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(end - start).count();
}

struct Timing {
  double min;
  double median;
};

Timing summarize(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}

// Rounds alternate: ours, theirs, ours, theirs, ...
std::pair<Timing, Timing> timePair(const Work& ours, const Work& theirs, int rounds) {
  std::vector<double> oursTimes, theirTimes;
  ours();  // warm caches and page in the buffers
  theirs();
  for (int i = 0; i < rounds; ++i) {
    oursTimes.push_back(microseconds(ours));
    theirTimes.push_back(microseconds(theirs));
  }
  return {summarize(oursTimes), summarize(theirTimes)};
}

int maxDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  int worst = 0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// The frames and buffers of one size; ours and theirs receive the outputs.
struct Frames {
  int w, h;
  size_t luma;
  Bytes yuy2, uyvy, i420, yv12, argb, rgb24, i422, ours, theirs, scratch;

  Frames(int width, int height) : w(width), h(height), luma(size_t(width) * height) {
    // Inside the limited range, so that both sides convert without clamping.
    yuy2 = randomFrame(luma * 2, 1, 16, 220);
    uyvy = yuy2;
    libyuv::ARGBShuffle(yuy2.data(), w * 2, uyvy.data(), w * 2, kSwapPairs, w / 2, h);
    i420 = randomFrame(luma * 3 / 2, 3, 16, 220);
    yv12 = i420;
    std::swap_ranges(yv12.begin() + luma, yv12.begin() + luma * 5 / 4, yv12.begin() + luma * 5 / 4);
    argb = randomFrame(luma * 4, 2);
    rgb24 = randomFrame(luma * 3, 4);
    i422.resize(luma * 2);
    libyuv::YUY2ToI422(yuy2.data(), w * 2, y422(), w, u422(), w / 2, v422(), w / 2, w, h);
    ours.resize(luma * 4);
    theirs.resize(luma * 4);
    scratch.resize(luma * 4);
  }
  uint8_t* y422() { return i422.data(); }
  uint8_t* u422() { return i422.data() + luma; }
  uint8_t* v422() { return i422.data() + luma + luma / 2; }
  nim::Planes420<uint8_t> planes(Bytes& frame, int kind) { return nim::PlanarLayout(kind, frame.data(), w, h); }

  static constexpr uint8_t kSwapPairs[16] = {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14};
};
constexpr uint8_t Frames::kSwapPairs[16];

struct Case {
  std::string name;
  std::string yardstick;
  Work ours;
  Work theirs;
  size_t comparedBytes;  // 0: not comparable
};

// Our conversion of a whole frame; RGB output top-down (negative height)
// like libyuv's, RGB input bottom-up (libyuv reads it with a negative
// height).
Work convert(Frames& f, int in, int out, const Bytes& src) {
  return [&f, in, out, &src] {
    nim::ConvertFrame(in, out, src.data(), f.ours.data(), f.w, f.h, nim::BitsPerPixel(in), f.w,
                      nim::IsRgbKind(out) ? -f.h : f.h, nim::BitsPerPixel(out));
  };
}

std::vector<Case> conversionCases(Frames& f) {
  const int w = f.w, h = f.h;
  const size_t luma = f.luma;
  auto out420 = [&f] { return f.planes(f.theirs, nim::FRAME_I420); };
  auto in420 = [&f](int kind) { return f.planes(kind == nim::FRAME_I420 ? f.i420 : f.yv12, kind); };
  std::vector<Case> cases;
  auto add = [&cases](std::string name, std::string yardstick, Work ours, Work theirs, size_t compared) {
    cases.push_back({std::move(name), std::move(yardstick), std::move(ours), std::move(theirs), compared});
  };

  add("YUY2 to RGB32", "YUY2ToARGB", convert(f, nim::FRAME_YUY2, nim::FRAME_RGB32, f.yuy2),
      [&f, w, h] { libyuv::YUY2ToARGB(f.yuy2.data(), w * 2, f.theirs.data(), w * 4, w, h); }, luma * 4);
  add("UYVY to RGB32", "UYVYToARGB", convert(f, nim::FRAME_UYVY, nim::FRAME_RGB32, f.uyvy),
      [&f, w, h] { libyuv::UYVYToARGB(f.uyvy.data(), w * 2, f.theirs.data(), w * 4, w, h); }, luma * 4);
  for (int kind : {nim::FRAME_YUY2, nim::FRAME_UYVY})
    add(kind == nim::FRAME_YUY2 ? "YUY2 to RGB24" : "UYVY to RGB24", "I422ToRGB24",
        convert(f, kind, nim::FRAME_RGB24, kind == nim::FRAME_YUY2 ? f.yuy2 : f.uyvy),
        [&f, w, h] {
          libyuv::I422ToRGB24(f.y422(), w, f.u422(), w / 2, f.v422(), w / 2, f.theirs.data(), w * 3, w, h);
        },
        luma * 3);
  for (int kind : {nim::FRAME_I420, nim::FRAME_YV12}) {
    const std::string from = kind == nim::FRAME_I420 ? "I420" : "YV12";
    const Bytes& src = kind == nim::FRAME_I420 ? f.i420 : f.yv12;
    // libyuv's planar 4:2:0 to packed outputs share one signature.
    typedef int (*FromI420)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, uint8_t*, int, int, int);
    struct Packed {
      const char* to;
      const char* yardstick;
      int kind;
      FromI420 theirs;
    };
    const Packed outputs[] = {{" to RGB32", "I420ToARGB", nim::FRAME_RGB32, libyuv::I420ToARGB},
                              {" to RGB24", "I420ToRGB24", nim::FRAME_RGB24, libyuv::I420ToRGB24},
                              {" to YUY2", "I420ToYUY2", nim::FRAME_YUY2, libyuv::I420ToYUY2},
                              {" to UYVY", "I420ToUYVY", nim::FRAME_UYVY, libyuv::I420ToUYVY}};
    for (const Packed& out : outputs) {
      const int outBytes = nim::FrameStride(out.kind, w) / w;
      add(from + out.to, out.yardstick, convert(f, kind, out.kind, src),
          [&f, in420, kind, w, h, out, outBytes] {
            const auto p = in420(kind);
            out.theirs(p.y, w, p.u, w / 2, p.v, w / 2, f.theirs.data(), w * outBytes, w, h);
          },
          luma * outBytes);
    }
    add(from + " to I420", "I420Copy", convert(f, kind, nim::FRAME_I420, src),
        [&f, in420, out420, kind, w, h] {
          const auto p = in420(kind);
          const auto o = out420();
          libyuv::I420Copy(p.y, w, p.u, w / 2, p.v, w / 2, o.y, w, o.u, w / 2, o.v, w / 2, w, h);
        },
        luma * 3 / 2);
  }
  // RGB to packed 4:2:2; libyuv has no RGB24 function: RGB24ToARGB first.
  typedef int (*FromArgb)(const uint8_t*, int, uint8_t*, int, int, int);
  for (int kind : {nim::FRAME_YUY2, nim::FRAME_UYVY}) {
    const bool yuy2 = kind == nim::FRAME_YUY2;
    const FromArgb theirs = yuy2 ? libyuv::ARGBToYUY2 : libyuv::ARGBToUYVY;
    const std::string to = yuy2 ? " to YUY2" : " to UYVY";
    const std::string yardstick = yuy2 ? "ARGBToYUY2" : "ARGBToUYVY";
    add("RGB32" + to, yardstick, convert(f, nim::FRAME_RGB32, kind, f.argb),
        [&f, theirs, w, h] { theirs(f.argb.data(), w * 4, f.theirs.data(), w * 2, w, -h); }, luma * 2);
    add("RGB24" + to, "RGB24ToARGB+" + yardstick, convert(f, nim::FRAME_RGB24, kind, f.rgb24),
        [&f, theirs, w, h] {
          libyuv::RGB24ToARGB(f.rgb24.data(), w * 3, f.scratch.data(), w * 4, w, -h);
          theirs(f.scratch.data(), w * 4, f.theirs.data(), w * 2, w, h);
        },
        luma * 2);
  }
  add("RGB32 to I420", "ARGBToI420", convert(f, nim::FRAME_RGB32, nim::FRAME_I420, f.argb),
      [&f, out420, w, h] {
        const auto o = out420();
        libyuv::ARGBToI420(f.argb.data(), w * 4, o.y, w, o.u, w / 2, o.v, w / 2, w, -h);
      },
      luma * 3 / 2);
  add("RGB24 to I420", "RGB24ToI420", convert(f, nim::FRAME_RGB24, nim::FRAME_I420, f.rgb24),
      [&f, out420, w, h] {
        const auto o = out420();
        libyuv::RGB24ToI420(f.rgb24.data(), w * 3, o.y, w, o.u, w / 2, o.v, w / 2, w, -h);
      },
      luma * 3 / 2);
  add("RGB24 to RGB32", "RGB24ToARGB", convert(f, nim::FRAME_RGB24, nim::FRAME_RGB32, f.rgb24),
      [&f, w, h] { libyuv::RGB24ToARGB(f.rgb24.data(), w * 3, f.theirs.data(), w * 4, w, -h); }, luma * 4);
  add("RGB32 to RGB24", "ARGBToRGB24", convert(f, nim::FRAME_RGB32, nim::FRAME_RGB24, f.argb),
      [&f, w, h] { libyuv::ARGBToRGB24(f.argb.data(), w * 4, f.theirs.data(), w * 3, w, -h); }, luma * 3);
  add("RGB32 to RGB32", "ARGBCopy", convert(f, nim::FRAME_RGB32, nim::FRAME_RGB32, f.argb),
      [&f, w, h] { libyuv::ARGBCopy(f.argb.data(), w * 4, f.theirs.data(), w * 4, w, -h); }, luma * 4);
  add("YUY2 to I420", "YUY2ToI420", convert(f, nim::FRAME_YUY2, nim::FRAME_I420, f.yuy2),
      [&f, out420, w, h] {
        const auto o = out420();
        libyuv::YUY2ToI420(f.yuy2.data(), w * 2, o.y, w, o.u, w / 2, o.v, w / 2, w, h);
      },
      luma * 3 / 2);
  add("UYVY to I420", "UYVYToI420", convert(f, nim::FRAME_UYVY, nim::FRAME_I420, f.uyvy),
      [&f, out420, w, h] {
        const auto o = out420();
        libyuv::UYVYToI420(f.uyvy.data(), w * 2, o.y, w, o.u, w / 2, o.v, w / 2, w, h);
      },
      luma * 3 / 2);
  add("YUY2 to UYVY", "ARGBShuffle (W/2)", convert(f, nim::FRAME_YUY2, nim::FRAME_UYVY, f.yuy2),
      [&f, w, h] { libyuv::ARGBShuffle(f.yuy2.data(), w * 2, f.theirs.data(), w * 2, Frames::kSwapPairs, w / 2, h); },
      luma * 2);
  add("YUY2 to YUY2", "CopyPlane", convert(f, nim::FRAME_YUY2, nim::FRAME_YUY2, f.yuy2),
      [&f, w, h] { libyuv::CopyPlane(f.yuy2.data(), w * 2, f.theirs.data(), w * 2, w * 2, h); }, luma * 2);
  return cases;
}

// The in-place kernels work on a copy that is refreshed outside the timing
// only once: turning a turned frame is as much work.
std::vector<Case> orientationCases(Frames& f) {
  const int w = f.w, h = f.h;
  std::vector<Case> cases;
  f.scratch.assign(f.yuy2.begin(), f.yuy2.end());
  uint8_t* frame = f.scratch.data();
  auto argbOf = [&f] { return f.yuy2.data(); };
  auto orient = [frame, w, h](int mode) {
    return [frame, w, h, mode] { nim::OrientPacked422(frame, w * 2, w, h, mode, nim::kYuy2Order); };
  };
  cases.push_back({"YUY2 mirror", "ARGBMirror (W/2)", orient(nim::ORIENT_MIRROR),
                   [&f, argbOf, w, h] { libyuv::ARGBMirror(argbOf(), w * 2, f.theirs.data(), w * 2, w / 2, h); }, 0});
  cases.push_back({"YUY2 flip+mirror", "ARGBRotate 180 (W/2)", orient(nim::ORIENT_BOTH),
                   [&f, argbOf, w, h] {
                     libyuv::ARGBRotate(argbOf(), w * 2, f.theirs.data(), w * 2, w / 2, h, libyuv::kRotate180);
                   },
                   0});
  // The plug-in's rows time its whole frame call, with the parameters
  // delivered each time: what one frame through the effect costs.
  auto plugIn = [frame, w, h](int mirror, int flip) {
    return [frame, w, h, mirror, flip] {
      const int params[2] = {mirror, flip};
      FlipEffectProcessBuffer(frame, static_cast<long>(w) * h * 2, w, h, params);
    };
  };
  cases.push_back({"plug-in mirror", "ARGBMirror (W/2)", plugIn(1, 0),
                   [&f, argbOf, w, h] { libyuv::ARGBMirror(argbOf(), w * 2, f.theirs.data(), w * 2, w / 2, h); }, 0});
  cases.push_back({"plug-in flip+mirror", "ARGBRotate 180 (W/2)", plugIn(1, 1),
                   [&f, argbOf, w, h] {
                     libyuv::ARGBRotate(argbOf(), w * 2, f.theirs.data(), w * 2, w / 2, h, libyuv::kRotate180);
                   },
                   0});
  // Turns include our per-call allocation of the new frame.
  auto turn = [&f, w, h](int degrees) {
    return [&f, w, h, degrees] {
      nim::RotatedFrame rotated;
      nim::RotateYuy2(f.yuy2.data(), w, h, w * 2, degrees, &rotated);
      nim::FreeRotatedFrame(&rotated);
    };
  };
  cases.push_back({"YUY2 rotate 180", "ARGBRotate 180 (W/2)", turn(180),
                   [&f, argbOf, w, h] {
                     libyuv::ARGBRotate(argbOf(), w * 2, f.theirs.data(), w * 2, w / 2, h, libyuv::kRotate180);
                   },
                   0});
  for (int degrees : {90, 270})
    cases.push_back({"YUY2 rotate " + std::to_string(degrees), "I422Rotate", turn(degrees),
                     [&f, w, h, degrees] {
                       uint8_t* y = f.theirs.data();
                       uint8_t* u = y + f.luma;
                       uint8_t* v = u + f.luma / 2;
                       libyuv::I422Rotate(f.y422(), w, f.u422(), w / 2, f.v422(), w / 2, y, h, u, h / 2, v, h / 2, w,
                                          h, degrees == 90 ? libyuv::kRotate270 : libyuv::kRotate90);
                     },
                     0});
  return cases;
}

bool runSize(int width, int height, int rounds, const std::string& only) {
  Frames frames(width, height);
  std::printf("\n%dx%d, %d alternated rounds; times in us (min / median); ratio = ours / libyuv medians\n", width,
              height, rounds);
  bool allWithin = true;
  std::vector<Case> cases = conversionCases(frames);
  for (Case& c : orientationCases(frames)) cases.push_back(std::move(c));
  for (const Case& c : cases) {
    if (c.name.find(only) == std::string::npos) continue;
    const auto times = timePair(c.ours, c.theirs, rounds);
    const double ratio = times.first.median / times.second.median;
    char diff[16] = "n/a";
    if (c.comparedBytes) {
      const int d = maxDifference(frames.ours.data(), frames.theirs.data(), c.comparedBytes);
      std::snprintf(diff, sizeof diff, "%d", d);
      allWithin = allWithin && d <= 3;
    }
    std::printf("%-20s %7.1f / %7.1f | %-24s %7.1f / %7.1f | ratio %5.2f %s | max diff %s\n", c.name.c_str(),
                times.first.min, times.first.median, c.yardstick.c_str(), times.second.min, times.second.median,
                ratio, ratio <= kGoal ? "ok  " : "SLOW", diff);
  }
  return allWithin;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const auto noAvx512 = std::find(args.begin(), args.end(), "--no-avx512");
  if (noAvx512 != args.end()) {
    nim::ForceKernelFeatureMask(nim::KernelFeatureMask() & ~CPU_FEATURE_KERNEL_AVX512);
    args.erase(noAvx512);
  }
  const int rounds = args.size() > 0 ? std::max(5, std::atoi(args[0].c_str())) : 50;
  const std::string only = args.size() > 1 ? args[1] : "";
  const int mask = nim::KernelFeatureMask();
  if (FlipEffectInitialize() != 0) return 1;
  std::printf("goal: ratio (ours / libyuv) <= %.1f; values within +-3 where comparable\n", kGoal);
  std::printf("our widest paths: %s\n", mask & CPU_FEATURE_KERNEL_AVX512 ? "AVX-512"
                                         : mask & CPU_FEATURE_KERNEL_AVX2 ? "AVX2"
                                                                          : "SSE2");
  bool allWithin = runSize(1280, 720, rounds, only);
  allWithin = runSize(1920, 1080, rounds, only) && allWithin;
  return allWithin ? 0 : 1;
}
