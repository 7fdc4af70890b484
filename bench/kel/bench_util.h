// Timing helpers of the imaging benchmarks: our call and its yardstick run
// in the same process, in alternated rounds, reported by minimum and median.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

struct Timing {
  double minMs = -1;
  double medianMs = -1;
};

inline Timing summary(QVector<double> times) {
  std::sort(times.begin(), times.end());
  return Timing{times.first(), times[times.size() / 2]};
}

inline bool timed(const std::function<bool()>& work, QVector<double>* times) {
  QElapsedTimer timer;
  timer.start();
  const bool done = work();
  times->append(timer.nsecsElapsed() / 1e6);
  return done;
}

// One warm-up of each, then rounds rounds of ours followed by theirs, so
// that both meet the same caches, clock and neighbours. False when either
// fails.
inline bool alternate(int rounds, const std::function<bool()>& ours,
                      const std::function<bool()>& theirs, Timing* oursTiming,
                      Timing* theirsTiming) {
  if (!ours() || !theirs()) return false;
  QVector<double> oursTimes, theirsTimes;
  for (int i = 0; i < rounds; ++i) {
    if (!timed(ours, &oursTimes) || !timed(theirs, &theirsTimes)) return false;
  }
  *oursTiming = summary(oursTimes);
  *theirsTiming = summary(theirsTimes);
  return true;
}

// A photo-like picture: smooth gradients, edges and fine noise, so that
// the codecs have realistic work.
inline QImage photoLike(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28) - 8;
      const int r = (x * 255 / width + noise) & 0xff;
      const int g = (y * 255 / height + noise) & 0xff;
      const int b = (((x / 64 + y / 64) % 2) ? 200 : 60) + noise;
      row[x] = qRgb(r, g, std::clamp(b, 0, 255));
    }
  }
  return image;
}

// The ratio is that of the medians; the minimums are shown beside them.
inline bool report(const char* name, const Timing& ours, const Timing& yardstick, double goal) {
  const double ratio = ours.medianMs / yardstick.medianMs;
  std::printf(
      "%-44s ours min %7.2f med %7.2f ms | yardstick min %7.2f med %7.2f ms | "
      "ratio %.2f (min %.2f), goal <= %.2f %s\n",
      name, ours.minMs, ours.medianMs, yardstick.minMs, yardstick.medianMs, ratio,
      ours.minMs / yardstick.minMs, goal, ratio <= goal ? "MET" : "MISSED");
  return ratio <= goal;
}

}  // namespace bench
