#include "PictureWeight.h"

#include "JpegIO.h"

#include <QMap>
#include <QPair>
#include <QVector>

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace pictureweight {
namespace {

// Bounds-checked reads of a file held in memory: a read past its end
// gives 0, and has() says whether a range lies inside.
class Reader {
 public:
  explicit Reader(const QByteArray& bytes)
    : m_data(reinterpret_cast<const uchar*>(bytes.constData())), m_size(bytes.size()) {}

  qint64 size() const { return m_size; }
  bool has(qint64 at, qint64 count) const {
    return at >= 0 && count >= 0 && at <= m_size && count <= m_size - at;
  }
  const uchar* at(qint64 offset) const { return m_data + offset; }
  uint32_t u8(qint64 at) const { return has(at, 1) ? m_data[at] : 0; }
  uint32_t le16(qint64 at) const { return u8(at) | u8(at + 1) << 8; }
  uint32_t le32(qint64 at) const { return le16(at) | le16(at + 2) << 16; }
  uint32_t be16(qint64 at) const { return u8(at) << 8 | u8(at + 1); }
  uint32_t be32(qint64 at) const { return be16(at) << 16 | be16(at + 2); }
  bool startsWith(qint64 at, const char* text, int length) const {
    return has(at, length) && std::memcmp(m_data + at, text, size_t(length)) == 0;
  }

 private:
  const uchar* m_data;
  qint64 m_size;
};

Weighed verdict(Verdict verdict, Kind kind) {
  Weighed weighed;
  weighed.verdict = verdict;
  weighed.kind = kind;
  return weighed;
}

const char* formatOf(Kind kind) {
  switch (kind) {
    case Kind::Jpeg:
      return "jpeg";
    case Kind::Png:
      return "png";
    case Kind::Gif:
      return "gif";
    case Kind::Bmp:
      return "bmp";
    case Kind::Tiff:
      return "tiff";
    case Kind::Webp:
      return "webp";
    case Kind::Icon:
      return "ico";
    default:
      return "";
  }
}

// The verdict for a picture of width x height that a reader decodes at
// bytesPerPixel (8 for 16 bits a channel, 4 otherwise).
Weighed sized(Kind kind, qint64 width, qint64 height, int bytesPerPixel, const QByteArray& bytes) {
  if (width <= 0 || height <= 0) return verdict(Verdict::Corrupt, kind);
  const int format = bytesPerPixel > 4 ? int(QImage::Format_RGBA64) : int(QImage::Format_RGB32);
  const bool sidesHeld = width <= INT_MAX && height <= INT_MAX;
  const QSize size = sidesHeld ? QSize(int(width), int(height)) : QSize();
  Weighed weighed = verdict(Verdict::TooLarge, kind);
  weighed.size = size;
  if (!sidesHeld || !jpegio::fitsPlatform(size, format)) return weighed;
  weighed.verdict = Verdict::Fits;
  weighed.bytes = bytes;
  weighed.format = formatOf(kind);
  return weighed;
}

// picture as TooLarge, its size kept, when the decoder holds bufferBytes
// beside it (a strip buffer, a copy of its own) and the two together are
// more than the platform's bound on a decoded picture of bytesPerPixel.
Weighed withDecoderBuffer(const Weighed& picture, int bytesPerPixel, double bufferBytes) {
  if (picture.verdict != Verdict::Fits) return picture;
  const double pictureBytes = double(picture.size.width()) * picture.size.height() * bytesPerPixel;
  if (pictureBytes + bufferBytes <= double(jpegio::kMaxDecoderMemory)) return picture;
  Weighed tooLarge = verdict(Verdict::TooLarge, picture.kind);
  tooLarge.size = picture.size;
  return tooLarge;
}

// ---- PNG ----

// The bytes a zlib stream inflates to, counted up to limit + 1: a stream
// that does not end within them counts as more than limit.
qint64 inflatedSize(const uchar* data, qint64 size, qint64 limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return limit + 1;
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(size);
  Bytef out[16384];
  qint64 total = 0;
  int status = Z_OK;
  while (status == Z_OK && total <= limit) {
    z.next_out = out;
    z.avail_out = sizeof out;
    status = inflate(&z, Z_NO_FLUSH);
    total += qint64(sizeof out - z.avail_out);
    if (status == Z_BUF_ERROR || (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)) break;
  }
  inflateEnd(&z);
  return status == Z_STREAM_END ? total : std::max(total, limit + 1);
}

// The bytes a text chunk's text takes once the reader has it: zTXt and
// compressed iTXt chunks inflated, others as stored.
qint64 pngTextBytes(const uchar* type, const uchar* body, qint64 length, qint64 limit) {
  const uchar* keywordEnd = static_cast<const uchar*>(std::memchr(body, 0, size_t(length)));
  if (!keywordEnd) return length;
  const qint64 afterKeyword = keywordEnd + 1 - body;
  if (std::memcmp(type, "zTXt", 4) == 0 && afterKeyword < length)
    return inflatedSize(body + afterKeyword + 1, length - afterKeyword - 1, limit);
  if (std::memcmp(type, "iTXt", 4) == 0 && afterKeyword + 2 <= length && body[afterKeyword] != 0) {
    // compressed: language tag and translated keyword, then the stream
    const uchar* text = body + afterKeyword + 2;
    for (int terminators = 0; terminators < 2 && text < body + length; ++text)
      if (*text == 0) ++terminators;
    return inflatedSize(text, body + length - text, limit);
  }
  return length;
}

}  // namespace

bool isPngText(const uchar* type) {
  return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 ||
         std::memcmp(type, "iTXt", 4) == 0;
}

bool PngTextBudget::keeps(const uchar* type, const uchar* body, qint64 length) {
  const qint64 left = kMaxPngTextBytes - m_used;
  const qint64 text = m_full ? left + 1 : pngTextBytes(type, body, length, left);
  m_full = m_full || text > left;
  if (!m_full) m_used += text;
  return !m_full;
}

namespace {

// bytes without the given ranges (offset and length, in order).
QByteArray withoutRanges(const QByteArray& bytes, const QVector<QPair<qint64, qint64>>& ranges) {
  QByteArray kept;
  qint64 from = 0;
  for (const auto& range : ranges) {
    kept.append(bytes.constData() + from, int(range.first - from));
    from = range.first + range.second;
  }
  return kept + bytes.mid(int(from));
}

// A PNG weighed by its header alone.
Weighed pngSides(const QByteArray& png) {
  const Reader in(png);
  if (in.be32(8) != 13 || !in.startsWith(12, "IHDR", 4) || !in.has(8, 25))
    return verdict(Verdict::Corrupt, Kind::Png);
  return sized(Kind::Png, in.be32(16), in.be32(20), in.u8(24) == 16 ? 8 : 4, png);
}

// A PNG walked chunk by chunk to its end. Text chunks are kept while their
// text stays within kMaxPngTextBytes; from the first that does not, text
// is left out of the reader's copy.
Weighed weighPng(const QByteArray& file) {
  const Weighed header = pngSides(file);
  if (header.verdict != Verdict::Fits) return header;
  const Reader in(file);
  QVector<QPair<qint64, qint64>> leftOut;  // offset and length of each chunk left out
  PngTextBudget text;
  bool ended = false;
  for (qint64 at = 8; !ended && at < in.size();) {
    const qint64 length = in.be32(at);
    if (!in.has(at + 8, length) || !in.has(at + 8 + length, 4))
      return verdict(Verdict::Corrupt, Kind::Png);  // the data ends inside the chunk
    const uchar* type = in.at(at + 4);
    const qint64 chunkBytes = 12 + length;
    if (isPngText(type) && !text.keeps(type, in.at(at + 8), length))
      leftOut.append({at, chunkBytes});
    ended = std::memcmp(type, "IEND", 4) == 0;
    at += chunkBytes;
  }
  Weighed weighed = header;
  if (!leftOut.isEmpty()) weighed.bytes = withoutRanges(file, leftOut);
  return weighed;
}

// ---- GIF ----

// Skips the data sub-blocks starting at *at; false when the file ends first.
bool skipSubBlocks(const Reader& in, qint64* at) {
  while (in.has(*at, 1)) {
    const qint64 length = in.u8(*at);
    *at += 1 + length;
    if (length == 0) return true;
  }
  return false;
}

// A GIF walked block by block. A reader paints frames onto the logical
// screen, so the screen is what it decodes, widened by any frame that
// reaches beyond it. Every frame's data must be whole; only the trailer
// may be missing.
Weighed weighGif(const QByteArray& file) {
  const Reader in(file);
  qint64 width = in.le16(6), height = in.le16(8);
  const uint32_t flags = in.u8(10);
  qint64 at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
  if (!in.has(0, at)) return verdict(Verdict::Corrupt, Kind::Gif);
  int frames = 0;
  while (in.has(at, 1) && in.u8(at) != 0x3B) {
    const uint32_t block = in.u8(at);
    if (block == 0x21) {
      at += 2;
    } else if (block == 0x2C) {
      if (!in.has(at, 10)) return verdict(Verdict::Corrupt, Kind::Gif);
      width = std::max<qint64>(width, in.le16(at + 1) + qint64(in.le16(at + 5)));
      height = std::max<qint64>(height, in.le16(at + 3) + qint64(in.le16(at + 7)));
      const uint32_t local = in.u8(at + 9);
      at += 10 + ((local & 0x80) ? 3 * (2 << (local & 7)) : 0) + 1;  // table, code size
      ++frames;
    } else {
      return verdict(Verdict::Corrupt, Kind::Gif);
    }
    if (!skipSubBlocks(in, &at)) return verdict(Verdict::Corrupt, Kind::Gif);
  }
  if (frames == 0) return verdict(Verdict::Corrupt, Kind::Gif);
  return sized(Kind::Gif, width, height, 4, file);
}

// ---- BMP ----

struct DibHeader {
  qint64 width = 0, height = 0;
  uint32_t bitCount = 0, compression = 0, coloursUsed = 0, headerBytes = 0;
  bool core = false;  // the old 12-byte header, 16-bit sides
};

DibHeader dibHeaderAt(const Reader& in, qint64 at) {
  DibHeader dib;
  dib.headerBytes = in.le32(at);
  dib.core = dib.headerBytes == 12;
  if (dib.core) {
    dib.width = in.le16(at + 4);
    dib.height = int16_t(in.le16(at + 6));
    dib.bitCount = in.le16(at + 10);
  } else {
    dib.width = int32_t(in.le32(at + 4));
    dib.height = int32_t(in.le32(at + 8));
    dib.bitCount = in.le16(at + 14);
    dib.compression = in.le32(at + 16);
    dib.coloursUsed = in.le32(at + 32);
  }
  return dib;
}

// Where an RLE picture's codes end: true when they reach the end-of-picture
// code, or every row's end, before the file ends.
bool rleWhole(const Reader& in, qint64 at, qint64 rows, bool fourBit) {
  qint64 rowsEnded = 0;
  while (in.has(at, 2)) {
    const uint32_t count = in.u8(at), code = in.u8(at + 1);
    at += 2;
    if (count != 0) continue;  // a run of one colour
    if (code == 0) {
      ++rowsEnded;
    } else if (code == 1) {
      return true;
    } else if (code == 2) {
      rowsEnded += in.u8(at + 1);
      at += 2;
    } else {  // code pixels as they are, padded to a 16-bit boundary
      const qint64 bytes = fourBit ? (code + 1) / 2 : code;
      at += bytes + (bytes & 1);
    }
    if (!in.has(at, 0)) return false;
  }
  return rowsEnded >= rows;
}

// A BMP whose rows, or RLE codes, must all lie in the file.
Weighed weighBmp(const QByteArray& file) {
  const Reader in(file);
  const DibHeader dib = dibHeaderAt(in, 14);
  if (dib.headerBytes < 12 || !in.has(14, dib.headerBytes))
    return verdict(Verdict::Corrupt, Kind::Bmp);
  const qint64 rows = dib.height < 0 ? -dib.height : dib.height;
  const qint64 paletteEntries = dib.bitCount > 8 ? 0
                                : dib.coloursUsed && dib.coloursUsed < (1u << dib.bitCount)
                                    ? dib.coloursUsed
                                    : qint64(1) << dib.bitCount;
  const qint64 masks = dib.compression == 3 && dib.headerBytes == 40 ? 12 : 0;
  const qint64 headerEnd = 14 + dib.headerBytes + masks + paletteEntries * (dib.core ? 3 : 4);
  const qint64 pixels = std::max<qint64>(in.le32(10), headerEnd);
  const Weighed weighed = sized(Kind::Bmp, dib.width, rows, 4, file);
  if (weighed.verdict != Verdict::Fits) return weighed;
  if (dib.compression == 1 || dib.compression == 2) {
    if (!rleWhole(in, pixels, rows, dib.compression == 2))
      return verdict(Verdict::Corrupt, Kind::Bmp);
    return weighed;
  }
  if (dib.compression != 0 && dib.compression != 3 && dib.compression != 6)
    return verdict(Verdict::Unsupported, Kind::Bmp);
  const qint64 stride = (dib.width * dib.bitCount + 31) / 32 * 4;
  if (!in.has(pixels, stride * rows)) return verdict(Verdict::Corrupt, Kind::Bmp);
  return weighed;
}

// ---- TIFF ----

// The fields of a TIFF's first directory that decide what its reader
// decodes and allocates.
enum TiffTag : uint32_t {
  kWidth = 256,
  kHeight = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kPlanarConfig = 284,
  kTileWidth = 322,
  kTileLength = 323,
  kTileOffsets = 324,
  kTileByteCounts = 325,
};

constexpr uint32_t kTiffShort = 3, kTiffLong = 4;

bool weighedTiffTag(uint32_t tag) {
  switch (tag) {
    case kWidth:
    case kHeight:
    case kBitsPerSample:
    case kCompression:
    case kStripOffsets:
    case kSamplesPerPixel:
    case kRowsPerStrip:
    case kStripByteCounts:
    case kPlanarConfig:
    case kTileWidth:
    case kTileLength:
    case kTileOffsets:
    case kTileByteCounts:
      return true;
    default:
      return false;
  }
}

// Fields of one value each; the others hold one value a sample, strip or
// tile.
bool singleValued(uint32_t tag) {
  return tag != kBitsPerSample && tag != kStripOffsets && tag != kStripByteCounts &&
         tag != kTileOffsets && tag != kTileByteCounts;
}

struct TiffField {
  uint32_t type = 0;
  qint64 count = 0;
  qint64 valueAt = 0;  // the value itself, or where the values lie
};

struct TiffFields {
  QMap<uint32_t, TiffField> weighed;  // the weighed tags, each given once
  bool odd = false;                   // one given twice or read otherwise than as SHORT or LONG
};

// The weighed fields of the directory at offset. libtiff takes the first
// of a tag given twice and reads a field of any integer type; the weigher
// takes a file only where the two cannot differ: each weighed tag once,
// SHORT or LONG, one value where one is read, and its values inside the
// file.
template <typename U16, typename U32>
TiffFields tiffFields(const Reader& in, qint64 directory, qint64 entries, U16 u16, U32 u32) {
  TiffFields fields;
  for (qint64 i = 0; i < entries; ++i) {
    const qint64 entry = directory + 2 + i * 12;
    const uint32_t tag = u16(entry);
    if (!weighedTiffTag(tag)) continue;
    TiffField field;
    field.type = u16(entry + 2);
    field.count = u32(entry + 4);
    const qint64 bytes = field.count * (field.type == kTiffShort ? 2 : 4);
    field.valueAt = bytes <= 4 ? entry + 8 : qint64(u32(entry + 8));
    const bool typed = field.type == kTiffShort || field.type == kTiffLong;
    const bool counted = singleValued(tag) ? field.count == 1 : field.count >= 1;
    if (fields.weighed.contains(tag) || !typed || !counted || !in.has(field.valueAt, bytes))
      fields.odd = true;
    fields.weighed.insert(tag, field);
  }
  return fields;
}

// The width in bytes of size samples of bits each, rounded up.
double sampleBytes(double samples, double bits) { return std::ceil(samples * bits / 8); }

// A TIFF's first directory: a reader decodes that picture. Strips coded as
// JPEG are refused: that decoder works outside the platform's JPEG
// bounds. The buffer libtiff holds for a strip or a tile (for planar
// files, one of each sample) is held beside the picture: the two together
// are held to the bound of one picture.
Weighed weighTiff(const QByteArray& file) {
  const Reader in(file);
  const bool little = in.startsWith(0, "II", 2);
  const auto u16 = [&](qint64 at) { return little ? in.le16(at) : in.be16(at); };
  const auto u32 = [&](qint64 at) { return little ? in.le32(at) : in.be32(at); };
  const qint64 directory = u32(4);
  const qint64 entries = u16(directory);
  if (!in.has(directory, 2 + entries * 12)) return verdict(Verdict::Corrupt, Kind::Tiff);
  const TiffFields fields = tiffFields(in, directory, entries, u16, u32);
  if (fields.odd) return verdict(Verdict::Corrupt, Kind::Tiff);
  const auto value = [&](uint32_t tag, qint64 absent, qint64 index = 0) -> qint64 {
    if (!fields.weighed.contains(tag)) return absent;
    const TiffField field = fields.weighed.value(tag);
    return field.type == kTiffShort ? u16(field.valueAt + 2 * index)
                                    : u32(field.valueAt + 4 * index);
  };
  const qint64 compression = value(kCompression, 1);
  if (compression == 6 || compression == 7) return verdict(Verdict::Unsupported, Kind::Tiff);
  const qint64 width = value(kWidth, 0), height = value(kHeight, 0);
  const qint64 samples = value(kSamplesPerPixel, 1);
  // libtiff reads a value a sample; the widest is weighed.
  const qint64 bitValues = std::min(fields.weighed.value(kBitsPerSample).count, samples);
  qint64 bits = value(kBitsPerSample, 1);
  for (qint64 i = 1; i < bitValues; ++i) bits = std::max(bits, value(kBitsPerSample, 1, i));
  const int bytesPerPixel = bits > 8 ? 8 : 4;
  const Weighed weighed = sized(Kind::Tiff, width, height, bytesPerPixel, file);
  const bool tiled = fields.weighed.contains(kTileWidth) && fields.weighed.contains(kTileLength);
  const double rows = std::min(value(kRowsPerStrip, height), height);
  const double buffer =
      tiled ? double(value(kTileWidth, 0)) * value(kTileLength, 0) * sampleBytes(samples, bits)
            : rows * sampleBytes(double(width) * samples, bits);
  return withDecoderBuffer(weighed, bytesPerPixel, buffer);
}

// ---- WebP ----

// The animation flag of an extended file's VP8X chunk.
constexpr uint32_t kWebpAnimated = 0x02;

// Bytes a pixel that the decoders and the reader hold, beside the picture
// handed out. The lossless decoder first decodes the whole frame into
// 32-bit pixels of its own; a frame's alpha is a plane of a byte a pixel,
// decoded (when compressed) through those 32-bit pixels too, as the
// decoder takes its one-byte road only for some of the files. The reader
// decodes an animation's frame into a picture of its own and paints it on
// a canvas it keeps, through a converted copy of the frame, once the
// decoders have let theirs go.
constexpr double kLosslessPixels = 4, kAlphaPlane = 1, kFrameBytes = 4, kPaintedCopy = 4;

// What the decoders hold for the chunks of one frame, from..end, by pixel.
double frameDecoderBytes(const Reader& in, qint64 from, qint64 end) {
  double bytes = 0;
  for (qint64 at = from; at + 8 <= end;) {
    const qint64 length = in.le32(at + 4), body = at + 8;
    if (in.startsWith(at, "VP8L", 4)) bytes += kLosslessPixels;
    if (in.startsWith(at, "ALPH", 4))
      bytes += kAlphaPlane + ((in.u8(body) & 0x03) != 0 ? kLosslessPixels : 0);
    at = body + length + (length & 1);
  }
  return bytes;
}

// A WebP by its canvas (extended files) or its one frame. Its heaviest
// frame is weighed, at the size of the whole picture: a lossy frame
// without alpha is decoded straight into the picture; an animation's
// picture is its canvas, which the frame, and the decoders' buffers or
// the painted copy, whichever is more, are held beside.
Weighed weighWebp(const QByteArray& file) {
  const Reader in(file);
  const qint64 end = 8 + qint64(in.le32(4));
  if (!in.has(0, end)) return verdict(Verdict::Corrupt, Kind::Webp);
  qint64 width = 0, height = 0;
  bool animated = false;
  double decoderBytes = 0;  // by pixel, of the heaviest frame
  for (qint64 at = 12; at + 8 <= end;) {
    const qint64 length = in.le32(at + 4), body = at + 8;
    if (body + length > end) return verdict(Verdict::Corrupt, Kind::Webp);
    if (in.startsWith(at, "VP8X", 4)) {
      width = std::max<qint64>(width, 1 + (in.le32(body + 4) & 0xFFFFFF));
      height = std::max<qint64>(height, 1 + (in.le32(body + 7) & 0xFFFFFF));
      animated = animated || (in.u8(body) & kWebpAnimated);
    } else if (in.startsWith(at, "VP8 ", 4)) {
      width = std::max<qint64>(width, in.le16(body + 6) & 0x3FFF);
      height = std::max<qint64>(height, in.le16(body + 8) & 0x3FFF);
    } else if (in.startsWith(at, "VP8L", 4)) {
      const uint32_t sides = in.le32(body + 1);
      width = std::max<qint64>(width, 1 + (sides & 0x3FFF));
      height = std::max<qint64>(height, 1 + ((sides >> 14) & 0x3FFF));
    } else if (in.startsWith(at, "ANMF", 4)) {
      // the frame's own chunks follow its 16 bytes of placing
      decoderBytes = std::max(decoderBytes, frameDecoderBytes(in, body + 16, body + length));
    }
    at = body + length + (length & 1);
  }
  // A still picture's chunks are those of its one frame.
  decoderBytes = std::max(decoderBytes, frameDecoderBytes(in, 12, end));
  const double besidePicture =
      animated ? kFrameBytes + std::max(decoderBytes, kPaintedCopy) : decoderBytes;
  return withDecoderBuffer(sized(Kind::Webp, width, height, 4, file), 4,
                           besidePicture * double(width) * height);
}

// ---- icons ----

// One picture of an icon: a PNG (walked whole when a reader decodes it)
// or a DIB of twice its height (the mask below the colours).
Weighed weighIconPicture(const QByteArray& inner, bool decoded) {
  if (kindOf(inner) == Kind::Png) {
    if (!decoded) return pngSides(inner);
    const Weighed png = weighPng(inner);
    // An icon keeps no more text than a picture: its reader sees it all.
    if (png.verdict == Verdict::Fits && png.bytes.size() != inner.size())
      return verdict(Verdict::TooLarge, Kind::Png);
    return png;
  }
  const DibHeader dib = dibHeaderAt(Reader(inner), 0);
  return sized(Kind::Icon, dib.width, dib.height / 2, 4, inner);
}

// An icon or cursor by the pictures its directory points at: each must
// fit and lie in the file. A reader decodes the first one.
Weighed weighIcon(const QByteArray& file) {
  const Reader in(file);
  const qint64 count = in.le16(4);
  if (count == 0 || !in.has(6, count * 16)) return verdict(Verdict::Corrupt, Kind::Icon);
  QSize first;
  for (qint64 i = 0; i < count; ++i) {
    const qint64 entry = 6 + i * 16, length = in.le32(entry + 8), offset = in.le32(entry + 12);
    if (!in.has(offset, length) || length < 12) return verdict(Verdict::Corrupt, Kind::Icon);
    const QByteArray inner = QByteArray::fromRawData(file.constData() + offset, int(length));
    const Weighed picture = weighIconPicture(inner, i == 0);
    if (picture.verdict != Verdict::Fits) return verdict(picture.verdict, Kind::Icon);
    if (i == 0) first = picture.size;
  }
  return sized(Kind::Icon, first.width(), first.height(), 4, file);
}

Weighed weighJpeg(const QByteArray& file) {
  const QSize size = jpegio::storedSize(file);
  if (!size.isValid()) return verdict(Verdict::Corrupt, Kind::Jpeg);
  return sized(Kind::Jpeg, size.width(), size.height(), 4, file);
}

// A pixel as format (RGB32, ARGB32 or ARGB32_Premultiplied) holds it.
QRgb asFormat(QRgb pixel, QImage::Format format) {
  if (format == QImage::Format_RGB32) return pixel | 0xFF000000u;
  return format == QImage::Format_ARGB32_Premultiplied ? qPremultiply(pixel) : pixel;
}

// Row y of image as format holds it. Palette and grey pictures, the large
// ones of Qt's readers, are read straight; others a pixel at a time.
void convertRow(const QImage& image, int y, const QVector<QRgb>& palette, QRgb* out,
                QImage::Format format) {
  const uchar* in = image.constScanLine(y);
  const int width = image.width();
  if (image.format() == QImage::Format_Indexed8) {
    for (int x = 0; x < width; ++x) out[x] = asFormat(palette[in[x]], format);
  } else if (image.format() == QImage::Format_Grayscale8) {
    for (int x = 0; x < width; ++x) out[x] = qRgb(in[x], in[x], in[x]);
  } else {
    for (int x = 0; x < width; ++x) out[x] = asFormat(image.pixel(x, y), format);
  }
}

}  // namespace

Kind kindOf(const QByteArray& file) {
  const Reader in(file);
  if (in.startsWith(0, "\xFF\xD8", 2)) return Kind::Jpeg;
  if (in.startsWith(0, "\x89PNG\r\n\x1A\n", 8)) return Kind::Png;
  if (in.startsWith(0, "GIF87a", 6) || in.startsWith(0, "GIF89a", 6)) return Kind::Gif;
  if (in.startsWith(0, "BM", 2)) return Kind::Bmp;
  if (in.startsWith(0, "II*\0", 4) || in.startsWith(0, "MM\0*", 4)) return Kind::Tiff;
  if (in.startsWith(0, "RIFF", 4) && in.startsWith(8, "WEBP", 4)) return Kind::Webp;
  if (in.le16(0) == 0 && (in.le16(2) == 1 || in.le16(2) == 2) && in.le16(4) > 0) return Kind::Icon;
  return Kind::Unknown;
}

Weighed weigh(const QByteArray& file) {
  switch (kindOf(file)) {
    case Kind::Jpeg:
      return weighJpeg(file);
    case Kind::Png:
      return weighPng(file);
    case Kind::Gif:
      return weighGif(file);
    case Kind::Bmp:
      return weighBmp(file);
    case Kind::Tiff:
      return weighTiff(file);
    case Kind::Webp:
      return weighWebp(file);
    case Kind::Icon:
      return weighIcon(file);
    default:
      return verdict(Verdict::Unsupported, Kind::Unknown);
  }
}

QImage converted(const QImage& image, QImage::Format format) {
  if (image.isNull() || image.format() == format) return image;
  QImage result(image.size(), format);
  if (result.isNull()) return QImage();
  QVector<QRgb> palette = image.colorTable();
  palette.reserve(256);
  while (palette.size() < 256) palette.append(qRgb(0, 0, 0));  // indices past the table
  for (int y = 0; y < image.height(); ++y)
    convertRow(image, y, palette, reinterpret_cast<QRgb*>(result.scanLine(y)), format);
  result.setDotsPerMeterX(image.dotsPerMeterX());
  result.setDotsPerMeterY(image.dotsPerMeterY());
  for (const QString& key : image.textKeys()) result.setText(key, image.text(key));
  return result;
}

QImage scaledDown(const QImage& image, const QSize& size) {
  // Smooth scaling works on premultiplied pixels: handed others, Qt
  // converts the whole band at once. Each band is converted here, so a
  // picture at the platform's limit is never held twice.
  const bool alpha = image.hasAlphaChannel();
  const QImage::Format format = alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
  const QSize target = size.boundedTo(image.size()).expandedTo(QSize(1, 1));
  if (image.isNull() || target == image.size())
    return converted(image, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  QImage result(target, format);
  if (result.isNull()) return QImage();
  const qint64 height = image.height();
  for (int y = 0; y < target.height(); ++y) {
    // The source rows that make output row y, scaled into it.
    const int first = int(y * height / target.height());
    const int last = std::max(first + 1, int((y + 1) * height / target.height()));
    const QImage band = converted(image.copy(0, first, image.width(), last - first), format);
    const QImage row =
        band.scaled(target.width(), 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (row.isNull()) return QImage();
    std::memcpy(result.scanLine(y), row.constScanLine(0), size_t(target.width()) * 4);
  }
  return alpha ? converted(result, QImage::Format_ARGB32) : result;
}

}  // namespace pictureweight
