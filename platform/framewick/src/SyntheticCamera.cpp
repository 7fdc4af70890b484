/*
 * Draws a test picture in packed YUY2 (two bytes per pixel, with Y at even offsets and U or V at
 * odd ones) for any even width. Each size's colour bars and grey ramp are built once and cached in
 * m_base. Each frame copies that cache, then draws the moving band, the caption box with its text,
 * and finally the time-code blocks. The caller sizes and stamps the frame before read or render.
 * start must run before read, because it resets the frame counter that read passes on.
 */
#include "SyntheticCamera.h"

#include <QTime>

#include <algorithm>
#include <cstring>

namespace framewick {

namespace {

struct Rgb {
  int r, g, b;
};

// Studio-range YCbCr of an RGB colour.
void toYuv(const Rgb& c, int& y, int& u, int& v) {
  // Integer BT.601 studio range with +128 for rounding. For a grey {235,235,235}: y = 16 +
  // (220*235+128)/256 = 218, and u = v = 128 because the chroma weights sum to zero.
  y = 16 + (66 * c.r + 129 * c.g + 25 * c.b + 128) / 256;
  u = 128 + (-38 * c.r - 74 * c.g + 112 * c.b + 128) / 256;
  v = 128 + (112 * c.r - 94 * c.g - 18 * c.b + 128) / 256;
}

// Left to right; the picture is not symmetric, so a mirror shows.
const Rgb kBars[8] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                      {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};

// The top two thirds are bars chosen by x*8/width (width 640, x 100 gives bar 1). The rest is a
// ramp from 16 at x 0 to 235 at x width-1. max(1, …) keeps a width of 1 from dividing by zero.
Rgb colourAt(int x, int y, int width, int height) {
  if (y < height * 2 / 3) return kBars[std::min(7, x * 8 / width)];
  const int level = 16 + x * 219 / std::max(1, width - 1);
  return {level, level, level};
}

// 3 x 5 glyphs, one row per 3 bits, most significant bit on the left.
const char kGlyphChars[] = "0123456789:. ";
const uint8_t kGlyphs[][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                              {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                              {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {0, 2, 0, 2, 0}, {0, 0, 0, 0, 2},
                              {0, 0, 0, 0, 0}};

// A character not in kGlyphChars gets the last glyph, the one listed for space.
const uint8_t* glyphFor(char c) {
  const char* p = std::strchr(kGlyphChars, c);
  return kGlyphs[p ? p - kGlyphChars : sizeof(kGlyphs) / sizeof(kGlyphs[0]) - 1];
}

// Writes only the Y byte of pixel x. Its U or V byte keeps the value already there, which is 128
// inside the caption box.
void setLuma(Frame& frame, int x, int y, uint8_t value) {
  frame.data[static_cast<size_t>(y) * frame.stride() + static_cast<size_t>(x) * 2] = value;
}

}  // namespace

SyntheticCamera::SyntheticCamera(int number) : m_number(number) {}

bool SyntheticCamera::start(QSize size) {
  // Odd widths are refused because YUY2 stores pixels in pairs that share one U and one V.
  if (size.width() <= 0 || size.height() <= 0 || size.width() % 2) return false;
  basePattern(size.width(), size.height());
  m_index = 0;
  return true;
}

void SyntheticCamera::stop() {}

bool SyntheticCamera::read(Frame& frame) {
  render(frame, m_index++);
  return true;
}

// Uses the last frame's index, so the still shows the same band position and frame number as the
// stream. The cache holds one size, so rendering at another size replaces it.
bool SyntheticCamera::renderStill(const Frame& last, QSize size, Frame& out) {
  if (size.width() <= 0 || size.height() <= 0 || size.width() % 2) return false;
  out.resize(size.width(), size.height());
  render(out, last.index);
  // The working size's pattern stays cached for the stream.
  basePattern(last.width, last.height);
  return true;
}

void SyntheticCamera::render(Frame& frame, int64_t index) {
  const std::vector<uint8_t>& base = basePattern(frame.width, frame.height);
  // Copies width*height*2 bytes. frame.data must be at least that long, and its rows must be
  // packed at that stride.
  std::memcpy(frame.data.data(), base.data(), base.size());
  drawBand(frame, index);
  drawCaption(frame, index);
  // Drawn last, so at small sizes the blocks cover the caption.
  drawTimeCode(frame);
}

void SyntheticCamera::drawTimeCode(Frame& frame) {
  // Width 640, height 480: blocks of 8 from x 384, rows 448 to 475. top goes negative only on very
  // short frames.
  const TimeCodePlace place = timeCodePlace(frame.width, frame.height);
  if (place.top < 0) return;
  // Milliseconds truncated to their low 32 bits. Bit 0 is the most significant, so ms 5 makes the
  // last three blocks white, black and white.
  const auto ms = static_cast<uint32_t>(frame.timestampUs / 1000);
  for (int bit = 0; bit < kTimeCodeBits; ++bit) {
    const uint8_t luma = (ms >> (kTimeCodeBits - 1 - bit)) & 1 ? 235 : 16;
    const int x0 = place.x0 + bit * place.blockWidth;
    // x0 and blockWidth are both even, so every pixel pair written starts on a pair boundary.
    const int x1 = std::min(frame.width, x0 + place.blockWidth);
    for (int y = place.top; y < place.top + place.rows; ++y) {
      uint8_t* row = frame.data.data() + static_cast<size_t>(y) * frame.stride();
      for (int x = x0; x < x1; x += 2) {
        uint8_t* p = row + x * 2;
        p[0] = luma;
        p[1] = 128;
        p[2] = luma;
        p[3] = 128;
      }
    }
  }
}

// Rebuilds only when the size changes. Each pair of pixels gets its own two Y values and the
// average of their U and of their V.
const std::vector<uint8_t>& SyntheticCamera::basePattern(int width, int height) {
  if (width == m_baseWidth && height == m_baseHeight) return m_base;
  m_base.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 2);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = m_base.data() + static_cast<size_t>(y) * width * 2;
    for (int x = 0; x < width; x += 2) {
      int y0, u0, v0, y1, u1, v1;
      toYuv(colourAt(x, y, width, height), y0, u0, v0);
      toYuv(colourAt(x + 1, y, width, height), y1, u1, v1);
      row[x * 2] = static_cast<uint8_t>(y0);
      row[x * 2 + 1] = static_cast<uint8_t>((u0 + u1) / 2);
      row[x * 2 + 2] = static_cast<uint8_t>(y1);
      row[x * 2 + 3] = static_cast<uint8_t>((v0 + v1) / 2);
    }
  }
  m_baseWidth = width;
  m_baseHeight = height;
  return m_base;
}

// A white band in the ramp area, moving right by 1/64 of the width per frame.
void SyntheticCamera::drawBand(Frame& frame, int64_t index) const {
  // Both are rounded down to even and are at least 2. At width 640 the band is 20 wide with a step
  // of 10, so frame 70 starts it at 700 % 640 = 60.
  const int bandWidth = std::max(2, frame.width / 32) & ~1;
  const int step = std::max(2, frame.width / 64) & ~1;
  const int x0 = static_cast<int>((index * step) % frame.width) & ~1;
  // The band is clipped at the right edge rather than wrapped.
  const int x1 = std::min(frame.width, x0 + bandWidth);
  // At height 480 these are rows 320 to 399.
  for (int y = frame.height * 2 / 3; y < frame.height * 5 / 6; ++y) {
    uint8_t* row = frame.data.data() + static_cast<size_t>(y) * frame.stride();
    for (int x = x0; x < x1; x += 2) {
      uint8_t* p = row + x * 2;
      p[0] = 235;
      p[1] = 128;
      p[2] = 235;
      p[3] = 128;
    }
  }
}

// "<camera> <frame> <hh:mm:ss.zzz>" in white on black at the bottom left.
void SyntheticCamera::drawCaption(Frame& frame, int64_t index) const {
  // The frame number is padded to six digits, for example "3 000042 12:34:56.789".
  const QByteArray text = QByteArray::number(m_number) + ' ' +
                          QByteArray::number(static_cast<qlonglong>(index)).rightJustified(6, '0') +
                          ' ' +
                          QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toLatin1();
  // A glyph is 3 pixels wide plus 1 of space, and 5 tall plus a margin of one scale above and
  // below. At height 480 the scale is 4 and the box starts at row 448.
  const int scale = std::max(1, frame.height / 120);
  const int advance = 4 * scale;
  // Rounded down to even so the box fills whole pixel pairs. For 21 characters at scale 4 it is
  // 344 wide.
  const int boxWidth = std::min(frame.width, (text.size() * advance + 2 * scale + 1) & ~1);
  const int boxHeight = 7 * scale;
  const int top = frame.height - boxHeight - scale;
  if (top < 0) return;
  for (int y = top; y < top + boxHeight; ++y) {
    uint8_t* row = frame.data.data() + static_cast<size_t>(y) * frame.stride();
    for (int x = 0; x < boxWidth; x += 2) {
      uint8_t* p = row + x * 2;
      p[0] = 16;
      p[1] = 128;
      p[2] = 16;
      p[3] = 128;
    }
  }
  for (int i = 0; i < text.size(); ++i) {
    const uint8_t* glyph = glyphFor(text[i]);
    const int left = scale + i * advance;
    for (int gy = 0; gy < 5; ++gy) {
      for (int gx = 0; gx < 3; ++gx) {
        // 4 >> gx tests bits 2, 1, 0, so the glyph's left column is its most significant bit.
        if (!(glyph[gy] & (4 >> gx))) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const int x = left + gx * scale + dx;
            if (x < boxWidth) setLuma(frame, x, top + scale + gy * scale + dy, 235);
          }
        }
      }
    }
  }
}

}  // namespace framewick
