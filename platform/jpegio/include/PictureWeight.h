// What a picture file will cost before any reader decodes it.
//
// Qt's readers report sizes that are not what they decode (a GIF's first
// frame, not its logical screen; an icon's directory entry, not the PNG
// inside), parse text chunks without end before any pixel, hand JPEG
// strips of a TIFF to a JPEG decoder outside the platform's JPEG bounds,
// and fill the rest of a picture whose data ends early with black. So the
// kind is told from the bytes, the picture is weighed from its own headers
// by what will be decoded, together with what its decoder holds beside it
// (a strip buffer, a whole copy of its own), its data is walked to its
// end, and a reader gets only files that passed, with text beyond a byte
// limit left out. Kinds the platform cannot weigh this way are refused,
// and so are headers its decoder could read otherwise than the weigher (a
// TIFF field given twice, or of a type other than SHORT or LONG).
//
// Qt's image conversions and smooth scaling hand parts of a large picture
// to threads of its global pool and wait for them; a thread that cannot be
// made (address space used up) leaves that wait without end. The helpers
// below do the same work without the pool: conversion pixel by pixel into
// the one new picture, scaling a row at a time, which Qt never hands out.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace pictureweight {

enum class Kind { Unknown, Jpeg, Png, Gif, Bmp, Tiff, Webp, Icon };

enum class Verdict {
  Fits,         // a reader may decode bytes
  TooLarge,     // what it would decode is more than the platform holds
  Corrupt,      // the data ends early, or the headers contradict the file
  Unsupported,  // a kind or coding the platform does not weigh
};

struct Weighed {
  Verdict verdict = Verdict::Unsupported;
  Kind kind = Kind::Unknown;
  QSize size;         // the size a reader decodes (GIF: the logical screen),
                      // when the headers hold one, also for TooLarge
  QByteArray bytes;   // what to hand the reader when the picture fits
  QByteArray format;  // the reader's format name for the kind
};

// The most text (inflated) a PNG keeps for the reader; later text chunks
// are left out. Real files carry a few kilobytes.
constexpr qint64 kMaxPngTextBytes = 1 << 20;

// Whether a PNG chunk of type (four letters) holds text.
bool isPngText(const uchar* type);

// The text a PNG's reader keeps: its text chunks, in file order, while
// their text (inflated) stays within kMaxPngTextBytes; from the first that
// goes beyond, none. Every reader of a PNG's text is held to this one rule.
class PngTextBudget {
 public:
  // Whether no text chunk is kept any more (the next needs no body).
  bool full() const { return m_full; }
  // Whether the text chunk of type whose body is length bytes at body is
  // kept; counts its text when it is.
  bool keeps(const uchar* type, const uchar* body, qint64 length);

 private:
  qint64 m_used = 0;
  bool m_full = false;
};

// The kind of file from its first bytes.
Kind kindOf(const QByteArray& file);

// The file weighed as above. JPEG files are weighed by their frame header
// alone: their own decoder bounds their data.
Weighed weigh(const QByteArray& file);

// image in format (RGB32, ARGB32 or ARGB32_Premultiplied), converted a
// pixel at a time (null when memory runs out).
QImage converted(const QImage& image, QImage::Format format);

// image smoothly scaled down to size (never enlarged on either side), one
// output row at a time, in ARGB32 or RGB32 (null when memory runs out).
QImage scaledDown(const QImage& image, const QSize& size);

}  // namespace pictureweight
