// Thumbnail decoding and cover making of the library items, one small
// function per item kind, so that the imaging part can take them over.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QVector>

namespace modelthumbs {

// A photo thumbnail stored in a thumbnail table (BMP file bytes).
QPixmap photoThumbnail(const QByteArray& bmpBytes);
// The thumbnail bytes of a video row (BMP file bytes), decoded on each call.
QPixmap videoRowThumbnail(const QByteArray& bmpBytes);

// A picture decoded from bytes of any format the image readers know.
QPixmap decoded(const QByteArray& bytes);
// The play-list cover of two to four members: a copy of background with
// each member picture fitted into its 150 x 120 cell of a 2 x 2 grid
// (cells 0 and 1 on top). Null pictures leave their cell as it is; a null
// background gives a null cover.
QPixmap playlistMosaic(const QImage& background, const QVector<QPixmap>& pictures);

// The library's play-list background (one for the process).
QImage& playlistBackground();

}  // namespace modelthumbs
