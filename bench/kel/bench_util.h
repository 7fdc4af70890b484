// Timing helpers of the imaging benchmarks: best-of and median wall times,
// external tools run the way a user runs them.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

// Median wall time in milliseconds of runs calls of work, after one warm-up.
inline double medianMs(int runs, const std::function<bool()>& work) {
  if (!work())
    return -1;
  QVector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    if (!work())
      return -1;
    times.append(timer.nsecsElapsed() / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

inline bool runTool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.start(program, arguments);
  return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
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

inline void report(const char* name, double ours, double yardstick, double goal) {
  const double ratio = ours / yardstick;
  std::printf("%-40s ours %8.2f ms  yardstick %8.2f ms  ratio %.2f (goal <= %.2f) %s\n", name, ours,
              yardstick, ratio, goal, ratio <= goal ? "MET" : "MISSED");
}

}  // namespace bench
