// Times the frame kernels against libyuv doing the same bytes, in the same
// process, at 1280x720 and 1920x1080: all 36 conversion pairs between the
// six frame kinds, then the packed flips, mirrors and turns. Rounds
// alternate between the two sides, so that load from other processes falls
// on both alike; min and median of the wall time and the median of the
// thread's CPU time are reported for each, the ratio (ours / libyuv) from
// the CPU-time medians: a round preempted on a busy machine lengthens its
// wall time but not its CPU time. Where both compute the same values they must agree
// within +-3 (libyuv rounds differently).
//
// Usage: bench_kernels [--no-avx512 | --no-avx] [rounds [row]]   (--help prints it)
//   rounds: default 50, at least 5; row: only the rows whose name has it.
//   --no-avx512: both sides without AVX-512, as on a processor without it.
//   --no-avx: both sides at most SSSE3/SSE4.2 (libyuv through its CPU flag
//   mask), as on a processor without AVX.
// Goal: every ratio at most 1.5; the exit status is 1 when a row misses it
// or a value differs by more than 3.
//
// Yardsticks where libyuv has no function for the pair, built as libyuv
// builds its own two-step conversions (a row at a time through a row that
// stays in the first-level cache, from the same packed or RGB24 bytes as
// ours): YUY2ToARGB / UYVYToARGB then ARGBToRGB24 for packed 4:2:2 to
// RGB24; RGB24ToARGB then ARGBToYUY2 / ARGBToUYVY for RGB24 to packed
// 4:2:2. ARGBShuffle of 4-byte groups for the YUY2/UYVY byte swap;
// ARGBMirror and ARGBRotate 180 of width/2 4-byte pixels for the packed
// mirror and half turns; for the quarter turns, RotatePlane over the packed
// frame's bytes as one plane 2 * width bytes wide (the same bytes read and
// written, transposed; libyuv turns no packed 4:2:2 frame). YV12 outputs
// are libyuv's I420 functions with the chroma planes exchanged. Our mirrors
// and flip+mirror work in place (as the filters use them), libyuv's from
// the frame into another buffer: the same bytes read and written. The
// plug-in rows time the plug-in's frame call with its parameters.

#include <libyuv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <ctime>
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

double threadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Wall and CPU time of one round, in microseconds.
struct Round {
  double wall;
  double cpu;
};

Round timeRound(const Work& work) {
  const double cpuStart = threadCpuMicroseconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::micro>(end - start).count(),
          threadCpuMicroseconds() - cpuStart};
}

struct Timing {
  double min;
  double median;
  double cpuMedian;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

Timing summarize(const std::vector<Round>& rounds) {
  std::vector<double> wall, cpu;
  for (const Round& r : rounds) {
    wall.push_back(r.wall);
    cpu.push_back(r.cpu);
  }
  return {*std::min_element(wall.begin(), wall.end()), median(wall), median(cpu)};
}

// Rounds alternate: ours, theirs, ours, theirs, ...
std::pair<Timing, Timing> timePair(const Work& ours, const Work& theirs, int rounds) {
  std::vector<Round> oursTimes, theirTimes;
  ours();  // warm caches and page in the buffers
  theirs();
  for (int i = 0; i < rounds; ++i) {
    oursTimes.push_back(timeRound(ours));
    theirTimes.push_back(timeRound(theirs));
  }
  return {summarize(oursTimes), summarize(theirTimes)};
}

int maxDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  int worst = 0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

// The frames and buffers of one size; ours and theirs receive the outputs,
// row is the yardsticks' one-row intermediate.
struct Frames {
  int w, h;
  size_t luma;
  Bytes yuy2, uyvy, i420, yv12, argb, rgb24, ours, theirs, scratch, row;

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
    ours.resize(luma * 4);
    theirs.resize(luma * 4);
    scratch.resize(luma * 4);
    row.resize(size_t(width) * 4);
  }
  const Bytes& frameOf(int kind) const {
    switch (kind) {
      case nim::FRAME_YUY2:
        return yuy2;
      case nim::FRAME_UYVY:
        return uyvy;
      case nim::FRAME_I420:
        return i420;
      case nim::FRAME_YV12:
        return yv12;
      case nim::FRAME_RGB32:
        return argb;
      default:
        return rgb24;
    }
  }
  nim::Planes420<uint8_t> planes(Bytes& frame, int kind) {
    return nim::PlanarLayout(kind, frame.data(), w, h);
  }
  // Bottom-up RGB row r of the picture (row 0 at the top).
  const uint8_t* rgbRow(const Bytes& frame, int bytes, int r) const {
    return frame.data() + size_t(h - 1 - r) * w * bytes;
  }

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

const char* kindName(int kind) {
  static const char* names[] = {"?", "RGB24", "RGB32", "YV12", "YUY2", "I420", "UYVY"};
  return names[kind];
}

// Our conversion of a whole frame; RGB output top-down (negative height)
// like libyuv's, RGB input bottom-up (libyuv reads it with a negative
// height).
Work convert(Frames& f, int in, int out) {
  return [&f, in, out] {
    nim::ConvertFrame(in, out, f.frameOf(in).data(), f.ours.data(), f.w, f.h, nim::BitsPerPixel(in),
                      f.w, nim::IsRgbKind(out) ? -f.h : f.h, nim::BitsPerPixel(out));
  };
}

// libyuv's planar 4:2:0 to packed outputs share one signature, as do its
// ARGB to packed 4:2:2 and packed 4:2:2 to ARGB functions.
typedef int (*FromI420)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int, uint8_t*,
                        int, int, int);
typedef int (*ArgbToPacked)(const uint8_t*, int, uint8_t*, int, int, int);
typedef int (*PackedToArgb)(const uint8_t*, int, uint8_t*, int, int, int);
typedef int (*ToI420)(const uint8_t*, int, uint8_t*, int, uint8_t*, int, uint8_t*, int, int, int);

// The yardstick of one pair: its name and work, writing f.theirs in the
// layout of our output.
struct Yardstick {
  std::string name;
  Work work;
};

Yardstick toRgb(Frames& f, int in, int out) {
  const int w = f.w, h = f.h;
  if (nim::IsPlanarYuvKind(in)) {
    const bool rgb32 = out == nim::FRAME_RGB32;
    const FromI420 fn = rgb32 ? libyuv::I420ToARGB : libyuv::I420ToRGB24;
    return {rgb32 ? "I420ToARGB" : "I420ToRGB24", [&f, in, fn, w, h, rgb32] {
              const auto p = f.planes(in == nim::FRAME_I420 ? f.i420 : f.yv12, in);
              fn(p.y, w, p.u, w / 2, p.v, w / 2, f.theirs.data(), w * (rgb32 ? 4 : 3), w, h);
            }};
  }
  const bool yuy2 = in == nim::FRAME_YUY2;
  const PackedToArgb fn = yuy2 ? libyuv::YUY2ToARGB : libyuv::UYVYToARGB;
  const std::string name = yuy2 ? "YUY2ToARGB" : "UYVYToARGB";
  if (out == nim::FRAME_RGB32)
    return {name,
            [&f, in, fn, w, h] { fn(f.frameOf(in).data(), w * 2, f.theirs.data(), w * 4, w, h); }};
  return {name + "+ARGBToRGB24 rows", [&f, in, fn, w, h] {
            const uint8_t* src = f.frameOf(in).data();
            for (int r = 0; r < h; ++r) {
              fn(src + size_t(r) * w * 2, w * 2, f.row.data(), w * 4, w, 1);
              libyuv::ARGBToRGB24(f.row.data(), w * 4, f.theirs.data() + size_t(r) * w * 3, w * 3,
                                  w, 1);
            }
          }};
}

Yardstick toPacked(Frames& f, int in, int out) {
  const int w = f.w, h = f.h;
  const bool yuy2 = out == nim::FRAME_YUY2;
  if (nim::IsPlanarYuvKind(in)) {
    const FromI420 fn = yuy2 ? libyuv::I420ToYUY2 : libyuv::I420ToUYVY;
    return {yuy2 ? "I420ToYUY2" : "I420ToUYVY", [&f, in, fn, w, h] {
              const auto p = f.planes(in == nim::FRAME_I420 ? f.i420 : f.yv12, in);
              fn(p.y, w, p.u, w / 2, p.v, w / 2, f.theirs.data(), w * 2, w, h);
            }};
  }
  if (nim::IsPackedYuvKind(in)) {
    if (in == out)
      return {"CopyPlane", [&f, in, w, h] {
                libyuv::CopyPlane(f.frameOf(in).data(), w * 2, f.theirs.data(), w * 2, w * 2, h);
              }};
    return {"ARGBShuffle (W/2)", [&f, in, w, h] {
              libyuv::ARGBShuffle(f.frameOf(in).data(), w * 2, f.theirs.data(), w * 2,
                                  Frames::kSwapPairs, w / 2, h);
            }};
  }
  const ArgbToPacked fn = yuy2 ? libyuv::ARGBToYUY2 : libyuv::ARGBToUYVY;
  const std::string name = yuy2 ? "ARGBToYUY2" : "ARGBToUYVY";
  if (in == nim::FRAME_RGB32)
    return {name, [&f, fn, w, h] { fn(f.argb.data(), w * 4, f.theirs.data(), w * 2, w, -h); }};
  return {"RGB24ToARGB+" + name + " rows", [&f, fn, w, h] {
            for (int r = 0; r < h; ++r) {
              libyuv::RGB24ToARGB(f.rgbRow(f.rgb24, 3, r), w * 3, f.row.data(), w * 4, w, 1);
              fn(f.row.data(), w * 4, f.theirs.data() + size_t(r) * w * 2, w * 2, w, 1);
            }
          }};
}

Yardstick toPlanar(Frames& f, int in, int out) {
  const int w = f.w, h = f.h;
  auto outPlanes = [&f, out] { return f.planes(f.theirs, out); };
  if (nim::IsPlanarYuvKind(in))
    return {"I420Copy", [&f, in, outPlanes, w, h] {
              const auto p = f.planes(in == nim::FRAME_I420 ? f.i420 : f.yv12, in);
              const auto o = outPlanes();
              libyuv::I420Copy(p.y, w, p.u, w / 2, p.v, w / 2, o.y, w, o.u, w / 2, o.v, w / 2, w,
                               h);
            }};
  ToI420 fn = nullptr;
  std::string name;
  int height = h;
  switch (in) {
    case nim::FRAME_YUY2:
      fn = libyuv::YUY2ToI420, name = "YUY2ToI420";
      break;
    case nim::FRAME_UYVY:
      fn = libyuv::UYVYToI420, name = "UYVYToI420";
      break;
    case nim::FRAME_RGB32:
      fn = libyuv::ARGBToI420, name = "ARGBToI420", height = -h;
      break;
    default:
      fn = libyuv::RGB24ToI420, name = "RGB24ToI420", height = -h;
      break;
  }
  const int inBytes = nim::FrameStride(in, w) / w;
  return {name, [&f, in, fn, outPlanes, w, height, inBytes] {
            const auto o = outPlanes();
            fn(f.frameOf(in).data(), w * inBytes, o.y, w, o.u, w / 2, o.v, w / 2, w, height);
          }};
}

Yardstick rgbToRgb(Frames& f, int in, int out) {
  const int w = f.w, h = f.h;
  if (in == nim::FRAME_RGB24 && out == nim::FRAME_RGB32)
    return {"RGB24ToARGB", [&f, w, h] {
              libyuv::RGB24ToARGB(f.rgb24.data(), w * 3, f.theirs.data(), w * 4, w, -h);
            }};
  if (in == nim::FRAME_RGB32 && out == nim::FRAME_RGB24)
    return {"ARGBToRGB24", [&f, w, h] {
              libyuv::ARGBToRGB24(f.argb.data(), w * 4, f.theirs.data(), w * 3, w, -h);
            }};
  if (in == nim::FRAME_RGB32)
    return {"ARGBCopy",
            [&f, w, h] { libyuv::ARGBCopy(f.argb.data(), w * 4, f.theirs.data(), w * 4, w, -h); }};
  return {"CopyPlane", [&f, w, h] {
            libyuv::CopyPlane(f.rgb24.data(), w * 3, f.theirs.data(), w * 3, w * 3, -h);
          }};
}

// Every pair of the six kinds, with the bytes of a whole output compared.
std::vector<Case> conversionCases(Frames& f) {
  const int kinds[] = {nim::FRAME_YUY2, nim::FRAME_UYVY,  nim::FRAME_I420,
                       nim::FRAME_YV12, nim::FRAME_RGB32, nim::FRAME_RGB24};
  std::vector<Case> cases;
  for (int in : kinds)
    for (int out : kinds) {
      Yardstick y;
      if (nim::IsRgbKind(out))
        y = nim::IsRgbKind(in) ? rgbToRgb(f, in, out) : toRgb(f, in, out);
      else if (nim::IsPackedYuvKind(out))
        y = toPacked(f, in, out);
      else
        y = toPlanar(f, in, out);
      cases.push_back({std::string(kindName(in)) + " to " + kindName(out), y.name,
                       convert(f, in, out), y.work, nim::FrameSize(out, f.w, f.h)});
    }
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
                   [&f, argbOf, w, h] {
                     libyuv::ARGBMirror(argbOf(), w * 2, f.theirs.data(), w * 2, w / 2, h);
                   },
                   0});
  cases.push_back({"YUY2 flip+mirror", "ARGBRotate 180 (W/2)", orient(nim::ORIENT_BOTH),
                   [&f, argbOf, w, h] {
                     libyuv::ARGBRotate(argbOf(), w * 2, f.theirs.data(), w * 2, w / 2, h,
                                        libyuv::kRotate180);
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
                   [&f, argbOf, w, h] {
                     libyuv::ARGBMirror(argbOf(), w * 2, f.theirs.data(), w * 2, w / 2, h);
                   },
                   0});
  cases.push_back({"plug-in flip+mirror", "ARGBRotate 180 (W/2)", plugIn(1, 1),
                   [&f, argbOf, w, h] {
                     libyuv::ARGBRotate(argbOf(), w * 2, f.theirs.data(), w * 2, w / 2, h,
                                        libyuv::kRotate180);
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
                     libyuv::ARGBRotate(argbOf(), w * 2, f.theirs.data(), w * 2, w / 2, h,
                                        libyuv::kRotate180);
                   },
                   0});
  for (int degrees : {90, 270})
    cases.push_back({"YUY2 rotate " + std::to_string(degrees), "RotatePlane (2W bytes)",
                     turn(degrees),
                     [&f, w, h, degrees] {
                       libyuv::RotatePlane(f.yuy2.data(), w * 2, f.theirs.data(), h, w * 2, h,
                                           degrees == 90 ? libyuv::kRotate270 : libyuv::kRotate90);
                     },
                     0});
  return cases;
}

bool runSize(int width, int height, int rounds, const std::string& only) {
  Frames frames(width, height);
  std::printf(
      "\n%dx%d, %d alternated rounds; wall times in us (min / median), then the median CPU time;\n"
      "ratio = ours / libyuv CPU-time medians\n",
      width, height, rounds);
  bool allMet = true;
  std::vector<Case> cases = conversionCases(frames);
  for (Case& c : orientationCases(frames)) cases.push_back(std::move(c));
  for (const Case& c : cases) {
    if (c.name.find(only) == std::string::npos) continue;
    const auto times = timePair(c.ours, c.theirs, rounds);
    const double ratio = times.first.cpuMedian / times.second.cpuMedian;
    char diff[16] = "n/a";
    bool met = ratio <= kGoal;
    if (c.comparedBytes) {
      const int d = maxDifference(frames.ours.data(), frames.theirs.data(), c.comparedBytes);
      std::snprintf(diff, sizeof diff, "%d", d);
      met = met && d <= 3;
    }
    allMet = allMet && met;
    std::printf(
        "%-20s %7.1f / %7.1f cpu %7.1f | %-30s %7.1f / %7.1f cpu %7.1f | ratio %5.2f %s | max diff %s\n",
        c.name.c_str(), times.first.min, times.first.median, times.first.cpuMedian,
        c.yardstick.c_str(), times.second.min, times.second.median, times.second.cpuMedian, ratio,
        ratio <= kGoal ? "ok  " : "SLOW", diff);
  }
  return allMet;
}

// The processor paths of a run: ours through the kernels' mask, libyuv's
// through its CPU flag mask.
struct Mode {
  const char* flag;
  int ourDropped;
  int libyuvKept;
};

const Mode kModes[] = {
    {"", 0, -1},
    {"--no-avx512", CPU_FEATURE_KERNEL_AVX512,
     ~(libyuv::kCpuHasAVX512BW | libyuv::kCpuHasAVX512VL | libyuv::kCpuHasAVX512VNNI |
       libyuv::kCpuHasAVX512VBMI | libyuv::kCpuHasAVX512VBMI2 | libyuv::kCpuHasAVX512VBITALG |
       libyuv::kCpuHasAVX512VPOPCNTDQ)},
    {"--no-avx", CPU_FEATURE_KERNEL_AVX2 | CPU_FEATURE_KERNEL_AVX512,
     libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2 | libyuv::kCpuHasSSSE3 |
         libyuv::kCpuHasSSE41 | libyuv::kCpuHasSSE42},
};

const char* widestOurs(int mask) {
  if (mask & CPU_FEATURE_KERNEL_AVX512) return "AVX-512";
  if (mask & CPU_FEATURE_KERNEL_AVX2) return "AVX2";
  if (mask & CPU_FEATURE_KERNEL_SSE41) return "SSSE3/SSE4.1";
  return "SSE2";
}

const char* widestLibyuv(int flags) {
  if (flags & libyuv::kCpuHasAVX512BW) return "AVX-512";
  if (flags & libyuv::kCpuHasAVX2) return "AVX2";
  if (flags & libyuv::kCpuHasSSE41) return "SSSE3/SSE4.1";
  if (flags & libyuv::kCpuHasSSSE3) return "SSSE3";
  return "SSE2";
}

}  // namespace

void printUsage() {
  std::printf(
      "usage: bench_kernels [--no-avx512 | --no-avx] [rounds [row]]\n"
      "  three modes:\n"
      "    (no flag)     every processor path this machine has, on both sides\n"
      "    --no-avx512   both sides without AVX-512\n"
      "    --no-avx      both sides at most SSSE3/SSE4.2\n"
      "  rounds: alternated rounds per row (default 50, at least 5)\n"
      "  row: only the rows whose name contains it\n"
      "  each row passes when ours / libyuv CPU-time medians <= %.1f and values agree within 3\n",
      kGoal);
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      printUsage();
      return 0;
    }
  }
  Mode mode = kModes[0];
  for (const Mode& m : kModes) {
    const auto flag = std::find(args.begin(), args.end(), m.flag);
    if (*m.flag && flag != args.end()) {
      mode = m;
      args.erase(flag);
    }
  }
  nim::ForceKernelFeatureMask(nim::KernelFeatureMask() & ~mode.ourDropped);
  const int libyuvFlags = libyuv::MaskCpuFlags(mode.libyuvKept);
  const int rounds = args.size() > 0 ? std::max(5, std::atoi(args[0].c_str())) : 50;
  const std::string only = args.size() > 1 ? args[1] : "";
  if (FlipEffectInitialize() != 0) return 1;
  std::printf("goal: ratio (ours / libyuv) <= %.1f; values within +-3 where comparable\n", kGoal);
  std::printf("widest paths: ours %s, libyuv %s\n", widestOurs(nim::KernelFeatureMask()),
              widestLibyuv(libyuvFlags));
  bool allMet = runSize(1280, 720, rounds, only);
  allMet = runSize(1920, 1080, rounds, only) && allMet;
  std::printf("\n%s\n", allMet ? "every row within the goal" : "a row misses the goal");
  return allMet ? 0 : 1;
}
