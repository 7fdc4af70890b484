// Thumbnail decoding and making of the library items, one small function per
// item kind, so that the imaging part can take over the making later.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>

namespace modelthumbs {

// A photo thumbnail stored in a thumbnail table (BMP file bytes).
QPixmap photoThumbnail(const QByteArray& bmpBytes);
// The thumbnail bytes of a video row (BMP file bytes), decoded on each call.
QPixmap videoRowThumbnail(const QByteArray& bmpBytes);
// BMP file bytes of picture scaled to fit a box (aspect kept); empty for a
// null picture.
QByteArray bmpFitted(const QImage& picture, const QSize& box);

} // namespace modelthumbs
