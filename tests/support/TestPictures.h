// Pictures and text shared by the imaging tests and benchmarks.
#pragma once

#include <windows.h>

#include <QImage>
#include <QString>

namespace testsupport {

// The text as the wide string the platform's calls take (valid while s is).
inline const WCHAR* w(const QString& s) { return reinterpret_cast<const WCHAR*>(s.utf16()); }

// A picture with four differently coloured quadrants, easy to follow
// through turns and flips.
inline QImage quadrants(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      image.setPixel(
          x, y, right ? (bottom ? 0xff0000ff : 0xff00ff00) : (bottom ? 0xffffff00 : 0xffff0000));
    }
  return image;
}

}  // namespace testsupport
