// WebP files whose frames cost their decoding more than a picture: an
// animation whose one lossless frame fills the canvas, and lossy frames,
// still or animated, whose alpha is compressed so that the decoder takes
// it through 32-bit pixels. The lossless frames and the alpha are crafted;
// the lossy frames are ImageMagick's.
#pragma once

#include "hostile_pictures.h"
#include "photo_tools.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace hostilewebp {

// The chunks of a frame of width x height placed at the canvas's corner.
inline QByteArray animationFrame(int width, int height, const QByteArray& chunks) {
  using hostile::le24;
  return hostile::riffChunk("ANMF", le24(0) + le24(0) + le24(uint32_t(width - 1)) +
                                        le24(uint32_t(height - 1)) + le24(100) + '\0' + chunks);
}

// An extended file of width x height with flags (0x10 alpha, 0x02
// animation) and chunks.
inline QByteArray extendedWebp(uint8_t flags, int width, int height, const QByteArray& chunks) {
  using hostile::le24;
  const QByteArray canvas = QByteArray(1, char(flags)) + QByteArray(3, '\0') +
                            le24(uint32_t(width - 1)) + le24(uint32_t(height - 1));
  QByteArray animation;
  if (flags & 0x02) animation = hostile::riffChunk("ANIM", hostile::le32(0) + hostile::le16(0));
  return hostile::webpFile(hostile::riffChunk("VP8X", canvas) + animation + chunks);
}

// An animation of width x height whose one frame, lossless, fills it.
inline QByteArray animatedLossless(int width, int height) {
  return extendedWebp(0x02, width, height,
                      animationFrame(width, height, hostile::losslessFrame(width, height)));
}

// An alpha chunk compressed as a lossless stream without transforms, every
// value 0: the decoder takes it through 32-bit pixels of its own.
inline QByteArray compressedAlpha() {
  hostile::LsbBits bits;
  bits.put(0, 3);  // no transform, no colour cache, one group of prefix codes
  for (int code = 0; code < 5; ++code) bits.put(0b0001, 4);  // one 1-bit symbol, 0
  return hostile::riffChunk("ALPH", QByteArray(1, '\x01') + bits.bytes());
}

// The lossy frame ("VP8 " chunk) of a flat picture of width x height that
// ImageMagick writes in folder (once); empty when it fails.
inline QByteArray lossyFrame(const QDir& folder, int width, int height) {
  const QString path = folder.filePath(QString("flat-%1x%2.webp").arg(width).arg(height));
  if (!QFile::exists(path) &&
      !phototools::run("convert", {"-size", QString("%1x%2").arg(width).arg(height), "xc:#406080",
                                   "-quality", "10", path}))
    return QByteArray();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  const QByteArray webp = file.readAll();
  if (webp.mid(12, 4) != "VP8 ") return QByteArray();
  const QByteArray size = webp.mid(16, 4);
  const uint32_t length =
      uchar(size[0]) | uchar(size[1]) << 8 | uchar(size[2]) << 16 | uint32_t(uchar(size[3])) << 24;
  return webp.mid(12, int(8 + length + (length & 1)));
}

// A lossy picture of width x height with compressed alpha, still or as an
// animation's one frame; empty when ImageMagick fails.
inline QByteArray lossyWithAlpha(const QDir& folder, int width, int height, bool animated) {
  const QByteArray lossy = lossyFrame(folder, width, height);
  if (lossy.isEmpty()) return QByteArray();
  const QByteArray frame = compressedAlpha() + lossy;
  return animated ? extendedWebp(0x12, width, height, animationFrame(width, height, frame))
                  : extendedWebp(0x10, width, height, frame);
}

// The files above by name, empty for another name.
inline QByteArray sample(const QDir& folder, const QString& name) {
  if (name == "webp-animated-lossless-8192") return animatedLossless(8192, 8192);
  if (name == "webp-animated-lossless-4000-legit") return animatedLossless(4000, 4000);
  if (name == "webp-animated-alpha-8000") return lossyWithAlpha(folder, 8000, 8000, true);
  if (name == "webp-animated-alpha-4000-legit") return lossyWithAlpha(folder, 4000, 4000, true);
  if (name == "webp-alpha-8000") return lossyWithAlpha(folder, 8000, 8000, false);
  if (name == "webp-alpha-4000-legit") return lossyWithAlpha(folder, 4000, 4000, false);
  return QByteArray();
}

}  // namespace hostilewebp
