// The mask-to-region reader (CreateRegionFromMask) against Qt's conversion
// of the same mask as a bitmap (QRegion(QBitmap)): the same 256x256 masks,
// both in this process, rounds alternated; min and median of seven.
#include "CommonFunc.h"

#include <QBitmap>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Both mask builders and the disc pattern derive from this side length; 256 is already a multiple
// of 4, so DIB rows carry no padding bytes.
constexpr int kSide = 256;
constexpr int kRounds = 7;

using Pattern = std::function<bool(int x, int y)>;

// A packed 8-bit DIB of the pattern, top row last as stored on disk.
HGLOBAL maskDib(const Pattern& set) {
  // DIB rows are padded to a 4-byte boundary; for kSide 256 this gives (259)/4*4 = 256, so stride
  // equals the width.
  const int stride = (kSide + 3) / 4 * 4;
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(header);
  header.biWidth = kSide;
  header.biHeight = kSide;
  header.biPlanes = 1;
  header.biBitCount = 8;
  // The layout is the header, then a 256-entry colour table of 4 bytes each (left zeroed because
  // GHND zero-fills), then the pixel rows.
  const SIZE_T size = sizeof(header) + 4 * 256 + SIZE_T(stride) * kSide;
  HGLOBAL dib = GlobalAlloc(GHND, size);
  auto* bytes = static_cast<BYTE*>(GlobalLock(dib));
  std::memcpy(bytes, &header, sizeof(header));
  BYTE* rows = bytes + sizeof(header) + 4 * 256;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) rows[(kSide - 1 - y) * stride + x] = set(x, y) ? 255 : 0;
  GlobalUnlock(dib);
  return dib;
}

QBitmap maskBitmap(const Pattern& set) {
  QImage image(kSide, kSide, QImage::Format_Mono);
  image.fill(0);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (set(x, y)) image.setPixel(x, y, 1);
  return QBitmap::fromImage(image);
}

double msOf(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  // Nanoseconds are divided by 1e6 to keep fractional milliseconds; for example, 1,500,000 ns
  // reports as 1.50 ms.
  return timer.nsecsElapsed() / 1e6;
}

void report(const char* name, const Pattern& set) {
  HGLOBAL dib = maskDib(set);
  const QBitmap bitmap = maskBitmap(set);
  std::vector<double> ours, qt;
  for (int round = 0; round < kRounds; ++round) {
    // The region is deleted inside the timed lambda, so freeing it is counted too; each round
    // times ours first, then Qt, both on the same prebuilt inputs.
    ours.push_back(msOf([&] { DeleteObject(CreateRegionFromMask(dib)); }));
    qt.push_back(msOf([&] {
      QRegion region(bitmap);
      (void)region.rectCount();
    }));
  }
  std::sort(ours.begin(), ours.end());
  std::sort(qt.begin(), qt.end());
  // With kRounds 7, index 3 of the sorted vector is the median and front() is the minimum.
  const double ourMedian = ours[kRounds / 2], qtMedian = qt[kRounds / 2];
  std::printf(
      "%-14s ours min %8.2f ms median %8.2f ms | QRegion(QBitmap) min %8.2f ms median %8.2f ms | ratio %.2f\n",
      name, ours.front(), ourMedian, qt.front(), qtMedian, ourMedian / qtMedian);
  GlobalFree(dib);
}

}  // namespace

int main(int argc, char** argv) {
  // A QGuiApplication must exist before QBitmap objects are created in maskBitmap.
  QGuiApplication app(argc, argv);
  std::printf("256x256 masks; ratio = our median / Qt's median (lower is faster)\n");
  report("checkerboard", [](int x, int y) { return (x + y) % 2 == 1; });
  report("disc", [](int x, int y) {
    const int dx = x - kSide / 2, dy = y - kSide / 2;
    // The radius is kSide/2 - 8 = 120 pixels, and the strict < excludes points exactly on the
    // circle.
    return dx * dx + dy * dy < (kSide / 2 - 8) * (kSide / 2 - 8);
  });
  report("stripes", [](int x, int) { return x % 4 < 2; });
  return 0;
}
