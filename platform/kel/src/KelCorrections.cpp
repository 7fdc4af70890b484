/*
 * Automatic corrections built from 256-entry per-channel curves. Each pass derives curves from
 * pixel statistics, and applyCurves maps a copy of the image through them, keeping alpha. Auto
 * enhance stretches levels from the luminance histogram with a contrast of 1.1. Auto fix first
 * scales each channel toward the grey-world mean, then takes levels from the balanced pixels and
 * chains both curves into one lookup.
 */
#include "KelCorrections.h"

#include <array>
#include <cmath>

namespace {

typedef std::array<uint8_t, 256> Curve;

uint8_t clampByte(double v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

// Integer luma whose weights sum to 256 (77+150+29), so the shift by 8 keeps white at 255.
int luminance(QRgb p) { return (qRed(p) * 77 + qGreen(p) * 150 + qBlue(p) * 29) >> 8; }

template <typename F>
void forEachPixel(const QImage& image, F f) {
  for (int y = 0; y < image.height(); ++y) {
    // Rows are read as 32-bit QRgb values, so the image must be in a 32-bit format.
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) f(row[x]);
  }
}

// Levels from the luminance histogram of image after the channel curves.
Curve levelsCurve(const QImage& image, const Curve& red, const Curve& green, const Curve& blue,
                  double contrast) {
  std::array<qint64, 256> histogram{};
  forEachPixel(image, [&](QRgb p) {
    ++histogram[luminance(qRgb(red[qRed(p)], green[qGreen(p)], blue[qBlue(p)]))];
  });
  const qint64 total = qint64(image.width()) * image.height();
  // Up to half a percent of the pixels may be clipped at each end; for example, 1000×1000 pixels
  // give a clip of 5000.
  const qint64 clip = total / 200;
  int low = 0, high = 255;
  // low stops at the first level whose count would take the running total past clip; high walks
  // down from 255 the same way.
  for (qint64 seen = 0; low < 255 && seen + histogram[low] <= clip; ++low) seen += histogram[low];
  for (qint64 seen = 0; high > 0 && seen + histogram[high] <= clip; --high) seen += histogram[high];
  Curve curve;
  // A range narrower than 8 levels, or an inverted one, is left unstretched; the contrast is still
  // applied.
  const bool stretch = high - low >= 8;
  for (int v = 0; v < 256; ++v) {
    // Example: with low 20 and high 220, v 120 gives level 127.5; contrast 1.1 around 128 gives
    // 127.45, which rounds to 127.
    const double level = stretch ? (v - low) * 255.0 / (high - low) : v;
    curve[v] = clampByte(128.0 + (std::clamp(level, 0.0, 255.0) - 128.0) * contrast);
  }
  return curve;
}

Curve identity() {
  Curve c;
  for (int v = 0; v < 256; ++v) c[v] = uint8_t(v);
  return c;
}

Curve gainCurve(double gain) {
  Curve c;
  for (int v = 0; v < 256; ++v) c[v] = clampByte(v * gain);
  return c;
}

QImage applyCurves(const QImage& source, const Curve& red, const Curve& green, const Curve& blue) {
  QImage image = source.copy();
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = row[x];
      row[x] = qRgba(red[qRed(p)], green[qGreen(p)], blue[qBlue(p)], qAlpha(p));
    }
  }
  return image;
}

Curve chain(const Curve& first, const Curve& then) {
  Curve c;
  // Composes two curves so that one lookup does both: c[v] = then[first[v]].
  for (int v = 0; v < 256; ++v) c[v] = then[first[v]];
  return c;
}

}  // namespace

QImage kelAutoEnhance(const QImage& image) {
  if (image.isNull()) return image;
  const Curve same = identity();
  const Curve levels = levelsCurve(image, same, same, same, 1.1);
  return applyCurves(image, levels, levels, levels);
}

QImage kelAutoFix(const QImage& image) {
  if (image.isNull()) return image;
  double sums[3] = {0, 0, 0};
  forEachPixel(image, [&](QRgb p) {
    sums[0] += qRed(p);
    sums[1] += qGreen(p);
    sums[2] += qBlue(p);
  });
  const double grey = (sums[0] + sums[1] + sums[2]) / 3.0;
  // Each gain brings a channel's sum to the mean of the three sums, clamped to 0.5–2, and a
  // channel that sums to zero keeps gain 1. Sums of 100, 200 and 300 give grey 200 and gains of 2,
  // 1 and 0.667.
  auto gain = [grey](double sum) { return sum > 0 ? std::clamp(grey / sum, 0.5, 2.0) : 1.0; };
  const Curve red = gainCurve(gain(sums[0]));
  const Curve green = gainCurve(gain(sums[1]));
  const Curve blue = gainCurve(gain(sums[2]));
  const Curve levels = levelsCurve(image, red, green, blue, 1.0);
  return applyCurves(image, chain(red, levels), chain(green, levels), chain(blue, levels));
}
