// Small picture files that cost a careless decoder far more than their
// size: progressive JPEGs with thousands of scans, and BMP, PNG, GIF and
// TIFF files whose few bytes unpack into a picture of hundreds of
// megabytes; pictures whose header tells a reader less than it decodes
// (a GIF's frame, an icon's entry), a TIFF of JPEG strips, PNG text that
// inflates to gigabytes, files whose data ends early, WebP and TIFF files
// whose decoders hold a buffer as large as the picture beside it, and XMP
// fields of a TIFF that all name one large packet. Written byte by byte,
// so no tool is needed to make them.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThreadPool>
#include <QVector>
#include <QtEndian>

#include <zlib.h>

#include <cstdint>

namespace hostile {

// Bits written most significant first, as JPEG entropy data, with a zero
// byte stuffed after each 0xFF.
class JpegBits {
 public:
  void put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      m_byte = uint8_t(m_byte << 1 | ((value >> i) & 1));
      if (++m_used == 8) flushByte();
    }
  }
  // Pads the last byte with ones and hands the data over.
  QByteArray finished() {
    while (m_used != 0) put(1, 1);
    return m_data;
  }

 private:
  void flushByte() {
    m_data.append(char(m_byte));
    if (m_byte == 0xFF) m_data.append('\0');
    m_byte = 0;
    m_used = 0;
  }
  QByteArray m_data;
  uint8_t m_byte = 0;
  int m_used = 0;
};

inline QByteArray be16(int value) {
  QByteArray bytes(2, '\0');
  qToBigEndian<quint16>(quint16(value), bytes.data());
  return bytes;
}

inline QByteArray jpegSegment(uint8_t marker, const QByteArray& body) {
  return QByteArray("\xFF") + char(marker) + be16(body.size() + 2) + body;
}

// SOI, an all-ones quantisation table, a progressive frame of one grey
// component, and the two Huffman tables the scans below use: DC with the
// one category 0 (code "0"), AC with the end-of-band runs EOB0 to EOB14
// (four-bit codes equal to their run class).
inline QByteArray progressiveGreyHeader(int width, int height) {
  QByteArray jpeg("\xFF\xD8", 2);
  jpeg += jpegSegment(0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
  jpeg += jpegSegment(
      0xC2, QByteArray(1, 8) + be16(height) + be16(width) + QByteArray("\x01\x01\x11\x00", 4));
  QByteArray dc("\x00", 1);
  dc += QByteArray("\x01") + QByteArray(15, '\0') + QByteArray(1, '\0');
  jpeg += jpegSegment(0xC4, dc);
  QByteArray ac("\x10", 1);
  ac += QByteArray(3, '\0') + char(15) + QByteArray(12, '\0');
  for (int run = 0; run < 15; ++run) ac += char(run << 4);
  jpeg += jpegSegment(0xC4, ac);
  return jpeg;
}

// A scan of the one component over coefficients first..last, no successive
// approximation.
inline QByteArray jpegScanHeader(int first, int last) {
  QByteArray body("\x01\x01\x00", 3);  // one component, id 1, tables 0 and 0
  return jpegSegment(0xDA, body + char(first) + char(last) + '\0');
}

inline int blocksOf(int width, int height) { return ((width + 7) / 8) * ((height + 7) / 8); }

// Every DC difference zero: one "0" bit a block.
inline QByteArray flatDcScan(int blocks) {
  JpegBits bits;
  for (int i = 0; i < blocks; ++i) bits.put(0, 1);
  return jpegScanHeader(0, 0) + bits.finished();
}

// Every AC coefficient zero: end-of-band runs of up to 32767 blocks.
inline QByteArray flatAcScan(int blocks) {
  JpegBits bits;
  for (int left = blocks; left > 0;) {
    const int run = qMin(left, 32767);
    int runClass = 0;
    while ((2 << runClass) <= run) ++runClass;
    bits.put(uint32_t(runClass), 4);
    bits.put(uint32_t(run - (1 << runClass)), runClass);
    left -= run;
  }
  return jpegScanHeader(1, 63) + bits.finished();
}

// A valid progressive grey JPEG of a flat picture: its DC scan, then the
// same full AC scan acScans times (each repeat is valid: it refines no
// bit, it only sets the same coefficients again).
inline QByteArray flatProgressiveJpeg(int width, int height, int acScans) {
  const int blocks = blocksOf(width, height);
  QByteArray jpeg = progressiveGreyHeader(width, height) + flatDcScan(blocks);
  const QByteArray ac = flatAcScan(blocks);
  jpeg.reserve(jpeg.size() + ac.size() * acScans + 2);
  for (int i = 0; i < acScans; ++i) jpeg += ac;
  return jpeg + QByteArray("\xFF\xD9", 2);
}

// A progressive header followed by scans whose data stops after two bytes:
// a decoder that goes on after the damage decodes every scan over the
// whole claimed picture from nothing.
inline QByteArray cutScansJpeg(int width, int height, int scans) {
  QByteArray jpeg = progressiveGreyHeader(width, height);
  const QByteArray cut = jpegScanHeader(0, 0) + QByteArray("\x00\x00", 2);
  for (int i = 0; i < scans; ++i) jpeg += cut;
  return jpeg + QByteArray("\xFF\xD9", 2);
}

inline QByteArray le16(int value) {
  QByteArray bytes(2, '\0');
  qToLittleEndian<quint16>(quint16(value), bytes.data());
  return bytes;
}

inline QByteArray le32(uint32_t value) {
  QByteArray bytes(4, '\0');
  qToLittleEndian<quint32>(value, bytes.data());
  return bytes;
}

inline QByteArray be32(uint32_t value) {
  QByteArray bytes(4, '\0');
  qToBigEndian<quint32>(value, bytes.data());
  return bytes;
}

// An 8-bit RLE BMP of width x height: headers, a 256-colour palette and the
// end-of-bitmap code, 1,080 bytes in all. Every pixel is colour 0.
inline QByteArray rleBmp(int width, int height) {
  const QByteArray pixels("\x00\x01", 2);
  const int offset = 14 + 40 + 1024;
  QByteArray bmp = "BM" + le32(uint32_t(offset + pixels.size())) + le32(0) + le32(offset);
  bmp += le32(40) + le32(uint32_t(width)) + le32(uint32_t(height)) + le16(1) + le16(8);
  bmp += le32(1) + le32(uint32_t(pixels.size())) + le32(2835) + le32(2835) + le32(256) + le32(0);
  for (int i = 0; i < 256; ++i) bmp += QByteArray(3, char(i)) + '\0';
  return bmp + pixels;
}

// Bytes streamed through zlib (a compression bomb is made without holding
// what it unpacks to): count zero bytes, in pieces of whole rows.
inline QByteArray deflatedZeros(qint64 rows, int rowBytes, bool zlibWrapper = true) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, zlibWrapper ? 15 : -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    return QByteArray();
  QByteArray input(rowBytes * 256, '\0');
  QByteArray output;
  QByteArray chunk(1 << 16, '\0');
  for (qint64 left = rows; left >= 0;) {
    const qint64 now = qMin<qint64>(left, 256);
    left -= now;
    z.next_in = reinterpret_cast<Bytef*>(input.data());
    z.avail_in = uInt(now * rowBytes);
    const int flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
    do {
      z.next_out = reinterpret_cast<Bytef*>(chunk.data());
      z.avail_out = uInt(chunk.size());
      deflate(&z, flush);
      output.append(chunk.constData(), chunk.size() - int(z.avail_out));
    } while (z.avail_out == 0);
    if (flush == Z_FINISH) break;
  }
  deflateEnd(&z);
  return output;
}

inline QByteArray pngChunk(const char* type, const QByteArray& body) {
  const QByteArray typed = QByteArray(type, 4) + body;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()));
  return be32(uint32_t(body.size())) + typed + be32(uint32_t(crc));
}

// An 8-bit grey PNG of width x height; with rows, every row is there
// (filter byte and zeros), without, the picture data holds no row at all.
inline QByteArray greyPng(int width, int height, bool rows) {
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png += pngChunk("IHDR", be32(uint32_t(width)) + be32(uint32_t(height)) +
                              QByteArray("\x08\x00\x00\x00\x00", 5));
  png += pngChunk("IDAT", rows ? deflatedZeros(height, width + 1) : deflatedZeros(0, 1));
  return png + pngChunk("IEND", QByteArray());
}

// A GIF of one frame, width x height, every pixel colour 0: LZW codes that
// each stand for one pixel more than the code before, the table never
// cleared once full (each later code then stands for 4,000 pixels or so).
inline QByteArray gifBomb(int width, int height) {
  QByteArray gif = "GIF89a" + le16(width) + le16(height) + QByteArray("\x80\x00\x00", 3);
  gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);  // two colours
  gif += QByteArray(",", 1) + le16(0) + le16(0) + le16(width) + le16(height) + '\0';
  gif += char(2);  // minimum code size
  QByteArray codes;
  uint32_t buffer = 0;
  int bits = 0;
  const auto put = [&](int code, int size) {
    buffer |= uint32_t(code) << bits;
    bits += size;
    while (bits >= 8) {
      codes += char(buffer & 0xFF);
      buffer >>= 8;
      bits -= 8;
    }
  };
  const int clear = 4, end = 5;
  int size = 3, next = 6;
  put(clear, size);
  const qint64 pixels = qint64(width) * height;
  qint64 done = 0;
  int length = 1;  // pixels the next code stands for
  int code = 0;    // the first code is the colour itself
  while (done < pixels) {
    // The last few pixels, fewer than the longest code, go one by one.
    const bool whole = done + length <= pixels;
    put(whole ? code : 0, size);
    done += whole ? length : 1;
    if (next < 4096) {
      if (whole) {
        code = next;
        ++length;
      }
      ++next;
      if (next > (1 << size) && size < 12) ++size;
    }
  }
  put(end, size);
  if (bits > 0) codes += char(buffer & 0xFF);
  for (int at = 0; at < codes.size(); at += 255) {
    const QByteArray block = codes.mid(at, 255);
    gif += char(block.size()) + block;
  }
  return gif + QByteArray("\x00;", 2);
}

// A field of a TIFF's directory: its four value bytes are value as a
// little-endian SHORT (type 3) or, for any other type, as four bytes.
struct TiffEntry {
  int tag, type;
  uint32_t value;
};

// The fields of a little-endian TIFF of width x height, 8-bit grey, whose
// one strip of stripBytes bytes follows its header, compressed as the TIFF
// compression code says.
inline QVector<TiffEntry> greyStripEntries(int stripBytes, int width, int height, int compression) {
  return {{256, 4, uint32_t(width)},
          {257, 4, uint32_t(height)},
          {258, 3, 8},
          {259, 3, uint32_t(compression)},
          {262, 3, 1},
          {273, 4, 8},
          {277, 3, 1},
          {278, 4, uint32_t(height)},
          {279, 4, uint32_t(stripBytes)}};
}

// A little-endian TIFF of strip and a directory of entries, in their order.
inline QByteArray stripTiff(const QByteArray& strip, const QVector<TiffEntry>& entries) {
  QByteArray tiff = "II" + le16(42) + le32(uint32_t(8 + strip.size())) + strip;
  tiff += le16(entries.size());
  for (const TiffEntry& e : entries) {
    tiff += le16(e.tag) + le16(e.type) + le32(1);
    tiff += e.type == 3 ? le16(int(e.value)) + le16(0) : le32(e.value);
  }
  return tiff + le32(0);
}

// The grey TIFF above, whose one strip is strip.
inline QByteArray greyStripTiff(const QByteArray& strip, int width, int height, int compression) {
  return stripTiff(strip, greyStripEntries(strip.size(), width, height, compression));
}

// The grey TIFF above with each field of tag given as replaced says, in
// place of the usual one.
inline QByteArray greyStripTiffWith(const QByteArray& strip, int width, int height, int compression,
                                    int tag, const QVector<TiffEntry>& replaced) {
  QVector<TiffEntry> entries;
  for (const TiffEntry& e : greyStripEntries(strip.size(), width, height, compression)) {
    if (e.tag == tag)
      entries += replaced;
    else
      entries += e;
  }
  return stripTiff(strip, entries);
}

// The TIFF above with one strip of deflated zero rows.
inline QByteArray deflateTiff(int width, int height) {
  return greyStripTiff(deflatedZeros(height, width, true), width, height, 8);
}

// A GIF of 35 bytes whose logical screen is width x height and whose one
// frame is a single pixel: a reader that weighs the frame paints a screen
// it never weighed. With a transparent colour (43 bytes), the screen is
// painted with alpha.
inline QByteArray gifWideScreen(int width, int height, bool transparent = false) {
  QByteArray gif = "GIF89a" + le16(width) + le16(height) + QByteArray("\x80\x00\x00", 3);
  gif += QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);                           // two colours
  if (transparent) gif += QByteArray("\x21\xF9\x04\x01\x00\x00\x01\x00", 8);  // colour 1
  gif += QByteArray(",", 1) + le16(0) + le16(0) + le16(1) + le16(1) + '\0';
  // Code size 2: clear (4), colour 0, end (5), three bits each.
  return gif + QByteArray("\x02\x02\x44\x01\x00;", 6);
}

// An icon whose one directory entry says 16 x 16 and points at png.
inline QByteArray iconAround(const QByteArray& png) {
  QByteArray icon = le16(0) + le16(1) + le16(1);
  icon += QByteArray("\x10\x10\x00\x00", 4) + le16(1) + le16(32);
  icon += le32(uint32_t(png.size())) + le32(6 + 16);
  return icon + png;
}

// The TIFF above whose one strip is the JPEG jpeg (compression 7).
inline QByteArray jpegStripTiff(const QByteArray& jpeg, int width, int height) {
  return greyStripTiff(jpeg, width, height, 7);
}

// A TIFF of deflated zero rows, width x height, whose width and height
// fields are each given again, saying 16, after the true ones: the TIFF
// library takes the first of a field given twice.
inline QByteArray tiffSizeGivenTwice(int width, int height) {
  const QByteArray strip = deflatedZeros(height, width, true);
  QVector<TiffEntry> entries;
  for (const TiffEntry& e : greyStripEntries(strip.size(), width, height, 8)) {
    entries += e;
    if (e.tag == 256 || e.tag == 257) entries += TiffEntry{e.tag, 4, 16};
  }
  return stripTiff(strip, entries);
}

// A grey TIFF of width x height in one deflated tile of tileSide x tileSide
// zeros: the TIFF library holds a whole tile, however small the picture.
inline QByteArray tileTiff(int width, int height, int tileSide) {
  const QByteArray tile = deflatedZeros(tileSide, tileSide, true);
  const QVector<TiffEntry> entries = {{256, 4, uint32_t(width)},
                                      {257, 4, uint32_t(height)},
                                      {258, 3, 8},
                                      {259, 3, 8},
                                      {262, 3, 1},
                                      {277, 3, 1},
                                      {322, 4, uint32_t(tileSide)},
                                      {323, 4, uint32_t(tileSide)},
                                      {324, 4, 8},
                                      {325, 4, uint32_t(tile.size())}};
  return stripTiff(tile, entries);
}

// A TIFF of one JPEG strip, side x side, whose compression field says 7
// (JPEG) as the TIFF library reads it, in a way a weigher that reads
// every field as a LONG, or keeps the last of two, misses: a BYTE or
// SSHORT whose unused value bytes are 0xFF, or 7 given before 1.
inline QByteArray tiffJpegCompressionAs(const QString& how, int side) {
  const QByteArray jpeg = flatProgressiveJpeg(side, side, 20);
  QVector<TiffEntry> compression;
  if (how == "byte") compression = {{259, 1, 0xFFFFFF07u}};
  if (how == "sshort") compression = {{259, 8, 0xFFFF0007u}};
  if (how == "twice") compression = {{259, 3, 7}, {259, 3, 1}};
  return greyStripTiffWith(jpeg, side, side, 7, 259, compression);
}

// A small JPEG after count empty comment segments: a header reader that
// keeps its segments in a list walked once per segment spends seconds.
inline QByteArray commentFloodJpeg(int count) {
  const QByteArray jpeg = flatProgressiveJpeg(64, 64, 1);
  QByteArray flood = jpeg.left(2);
  flood.reserve(jpeg.size() + 4 * count);
  for (int i = 0; i < count; ++i) flood += jpegSegment(0xFE, QByteArray());
  return flood + jpeg.mid(2);
}

// An uncompressed 24-bit BMP of width x height, every pixel black.
inline QByteArray plainBmp(int width, int height) {
  const int stride = (width * 3 + 3) / 4 * 4;
  const uint32_t pixels = uint32_t(stride) * uint32_t(height);
  QByteArray bmp = "BM" + le32(54 + pixels) + le32(0) + le32(54);
  bmp += le32(40) + le32(uint32_t(width)) + le32(uint32_t(height)) + le16(1) + le16(24);
  bmp += le32(0) + le32(pixels) + le32(2835) + le32(2835) + le32(0) + le32(0);
  return bmp + QByteArray(int(pixels), '\0');
}

// A small grey PNG preceded by count identical zTXt chunks, each of which
// inflates to almost eight megabytes of text.
inline QByteArray textFloodPng(int count) {
  const QByteArray whole = greyPng(64, 64, true);
  const QByteArray text =
      pngChunk("zTXt", QByteArray("Comment\0\0", 9) + deflatedZeros(7600, 1024));
  QByteArray png = whole.left(8 + 25);  // signature and header
  png.reserve(whole.size() + text.size() * count);
  for (int i = 0; i < count; ++i) png += text;
  return png + whole.mid(8 + 25);
}

// A small grey PNG preceded by count identical zTXt chunks of 169 bytes
// that each inflate to 130,000 bytes of text, just within what exiv2
// inflates of a chunk (it gives up on a larger one at once).
inline QByteArray textChunksPng(int count) {
  const QByteArray whole = greyPng(64, 64, true);
  const QByteArray text = pngChunk("zTXt", QByteArray("Comment\0\0", 9) + deflatedZeros(1000, 130));
  QByteArray png = whole.left(8 + 25);  // signature and header
  for (int i = 0; i < count; ++i) png += text;
  return png + whole.mid(8 + 25);
}

// A field of a little-endian TIFF directory of any count: its values as the
// file stores them.
struct TiffValues {
  int tag, type;
  uint32_t count;
  QByteArray values;
};

inline TiffValues tiffLong(int tag, uint32_t value) { return {tag, 4, 1, le32(value)}; }
inline TiffValues tiffShort(int tag, int value) { return {tag, 3, 1, le16(value) + le16(0)}; }

// A little-endian TIFF of data (from offset 8) and one directory of fields,
// in their order; values over four bytes follow the directory.
inline QByteArray tiffOf(const QByteArray& data, const QVector<TiffValues>& fields) {
  const uint32_t directory = 8 + uint32_t(data.size());
  uint32_t valuesAt = directory + 2 + 12 * uint32_t(fields.size()) + 4;
  QByteArray entries, values;
  for (const TiffValues& field : fields) {
    entries += le16(field.tag) + le16(field.type) + le32(field.count);
    if (field.values.size() <= 4) {
      entries += field.values + QByteArray(4 - field.values.size(), '\0');
    } else {
      entries += le32(valuesAt + uint32_t(values.size()));
      values += field.values;
    }
  }
  return "II" + le16(42) + le32(directory) + data + le16(fields.size()) + entries + le32(0) +
         values;
}

// An 8-bit RGB TIFF of width x height whose picture is deflated zeros in
// one strip holding every row: of each sample in turn (planar, the three
// strips sharing one run of bytes), or of whole pixels.
inline QByteArray oneStripRgbTiff(int width, int height, bool planar) {
  const int samplesInStrip = planar ? 1 : 3;
  const QByteArray strip = deflatedZeros(height, width * samplesInStrip, true);
  const int strips = planar ? 3 : 1;
  QByteArray offsets, counts;
  for (int i = 0; i < strips; ++i) {
    offsets += le32(8);
    counts += le32(uint32_t(strip.size()));
  }
  return tiffOf(strip, {tiffLong(256, uint32_t(width)),
                        tiffLong(257, uint32_t(height)),
                        tiffShort(258, 8),
                        tiffShort(259, 8),
                        tiffShort(262, 2),
                        {273, 4, uint32_t(strips), offsets},
                        tiffShort(277, 3),
                        tiffLong(278, uint32_t(height)),
                        {279, 4, uint32_t(strips), counts},
                        tiffShort(284, planar ? 2 : 1)});
}

// An XMP packet of about size bytes with the title "Harbour" and a long
// list of words.
inline QByteArray xmpPacket(int size) {
  QByteArray words;
  for (int i = 0; words.size() < size; ++i)
    words += "<rdf:li>word" + QByteArray::number(i) + "</rdf:li>";
  return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
         "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
         "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Harbour</rdf:li></rdf:Alt></dc:title>"
         "<dc:subject><rdf:Bag>" +
         words +
         "</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta>"
         "<?xpacket end='w'?>";
}

// A 64 x 64 grey TIFF whose directory holds count XMP fields that all name
// one packet of a little under a megabyte: each field alone is of an
// ordinary size, together they are count times that.
inline QByteArray tiffXmpFields(int count) {
  const QByteArray pixels(64 * 64, '\x80');
  const QByteArray packet = xmpPacket(1000 * 1000);
  const uint32_t packetAt = 8 + uint32_t(pixels.size());
  QVector<TiffValues> fields = {tiffLong(256, 64), tiffLong(257, 64), tiffShort(258, 8),
                                tiffShort(259, 1), tiffShort(262, 1), tiffLong(273, 8),
                                tiffShort(277, 1), tiffLong(278, 64), tiffLong(279, 64 * 64)};
  for (int i = 0; i < count; ++i) fields += {700, 1, uint32_t(packet.size()), le32(packetAt)};
  return tiffOf(pixels + packet, fields);
}

// Bits written least significant first, as a lossless WebP's bit stream.
class LsbBits {
 public:
  void put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (m_used % 8 == 0) m_data.append('\0');
      m_data[m_data.size() - 1] = char(uchar(m_data.back()) | ((value >> i) & 1) << (m_used % 8));
      ++m_used;
    }
  }
  QByteArray bytes() const { return m_data; }

 private:
  QByteArray m_data;
  int m_used = 0;
};

// A RIFF chunk, padded to an even length.
inline QByteArray riffChunk(const char* type, const QByteArray& body) {
  return QByteArray(type, 4) + le32(uint32_t(body.size())) + body +
         QByteArray(body.size() & 1, '\0');
}

inline QByteArray webpFile(const QByteArray& chunks) {
  return "RIFF" + le32(uint32_t(4 + chunks.size())) + "WEBP" + chunks;
}

inline QByteArray le24(uint32_t value) { return le32(value).left(3); }

// A lossless frame of width x height, every pixel black and clear: no
// transform, no colour cache, and five prefix codes of one symbol each,
// so that every pixel takes no bit at all.
inline QByteArray losslessFrame(int width, int height) {
  LsbBits bits;
  bits.put(0x2F, 8);  // signature
  bits.put(uint32_t(width - 1), 14);
  bits.put(uint32_t(height - 1), 14);
  bits.put(0, 4);  // no alpha hint, version 0
  bits.put(0, 3);  // no transform, no colour cache, one group of prefix codes
  for (int code = 0; code < 5; ++code) bits.put(0b0001, 4);  // simple: one 1-bit symbol, 0
  return riffChunk("VP8L", bits.bytes());
}

// A lossless WebP of 28 bytes that decodes to width x height.
inline QByteArray losslessWebp(int width, int height) {
  return webpFile(losslessFrame(width, height));
}

// An animated WebP whose canvas is width x height and whose one frame is a
// single pixel.
inline QByteArray animatedWebp(int width, int height) {
  const QByteArray canvas =
      QByteArray("\x02\0\0\0", 4) + le24(uint32_t(width - 1)) + le24(uint32_t(height - 1));
  const QByteArray frame =
      le24(0) + le24(0) + le24(0) + le24(0) + le24(100) + '\0' + losslessFrame(1, 1);
  return webpFile(riffChunk("VP8X", canvas) + riffChunk("ANIM", le32(0) + le16(0)) +
                  riffChunk("ANMF", frame));
}

// Keeps every thread of Qt's global pool busy for good (meant for a
// bounded child, whose end ends them): work handed to the pool from then
// on waits without end, as it does when no thread can be made.
inline void occupyGlobalPool() {
  static QSemaphore started, never;
  const int threads = QThreadPool::globalInstance()->maxThreadCount();
  for (int i = 0; i < threads; ++i)
    QThreadPool::globalInstance()->start([] {
      started.release();
      never.acquire();
    });
  started.acquire(threads);
}

// The first half of bytes: a file whose data ends early.
inline QByteArray cut(const QByteArray& bytes) { return bytes.left(bytes.size() / 2); }

// The files of the bounded-load tests and the benchmark, by name: hostile
// ones, and legitimate pictures of the same claimed size. Empty for an
// unknown name.
inline QByteArray sample(const QString& name) {
  if (name == "jpeg-cut-scans") return cutScansJpeg(16000, 15000, 2000);
  if (name == "jpeg-cut-scans-8000") return cutScansJpeg(8000, 7500, 2000);
  if (name == "jpeg-5000-scans") return flatProgressiveJpeg(4000, 3000, 5000);
  if (name == "jpeg-4000-legit") return flatProgressiveJpeg(4000, 3000, 1);
  if (name == "jpeg-16000-legit") return flatProgressiveJpeg(16000, 15000, 1);
  if (name == "bmp-rle-bomb") return rleBmp(16000, 16000);
  if (name == "png-bomb") return greyPng(16000, 16000, true);
  if (name == "png-no-rows") return greyPng(30000, 30000, false);
  if (name == "png-8000-legit") return greyPng(8000, 8000, true);
  if (name == "gif-bomb") return gifBomb(16000, 16000);
  if (name == "tiff-bomb") return deflateTiff(16000, 16000);
  if (name == "gif-wide-screen") return gifWideScreen(16000, 16000);
  if (name == "ico-png-bomb") return iconAround(greyPng(16000, 16000, true));
  if (name == "tiff-jpeg-strip")  // as many scans as the TIFF library's JPEG decoder takes
    return jpegStripTiff(flatProgressiveJpeg(4000, 3000, 90), 4000, 3000);
  if (name == "gif-cut") return cut(gifBomb(512, 512));
  if (name == "bmp-cut") return cut(plainBmp(512, 512));
  if (name == "png-text-flood") return textFloodPng(1000);
  if (name == "png-text-chunks") return textChunksPng(20000);
  if (name == "gif-transparent-screen") return gifWideScreen(11585, 11585, true);
  if (name == "tiff-size-given-twice") return tiffSizeGivenTwice(16000, 16000);
  if (name == "tiff-jpeg-as-byte") return tiffJpegCompressionAs("byte", 11000);
  if (name == "tiff-jpeg-as-sshort") return tiffJpegCompressionAs("sshort", 11000);
  if (name == "tiff-jpeg-given-first") return tiffJpegCompressionAs("twice", 11000);
  if (name == "tiff-tile-bomb") return tileTiff(16, 16, 32768);
  if (name == "jpeg-comment-flood") return commentFloodJpeg(200000);
  if (name == "jpeg-8000-20-scans") return flatProgressiveJpeg(8000, 6000, 20);
  if (name == "webp-lossless-11585") return losslessWebp(11585, 11585);
  if (name == "webp-lossless-4000-legit") return losslessWebp(4000, 4000);
  if (name == "webp-animated-11585") return animatedWebp(11585, 11585);
  if (name == "webp-animated-4000-legit") return animatedWebp(4000, 4000);
  if (name == "tiff-one-strip-rgb") return oneStripRgbTiff(11585, 11585, false);
  if (name == "tiff-one-strip-planar") return oneStripRgbTiff(11585, 11585, true);
  if (name == "tiff-xmp-fields") return tiffXmpFields(200);
  return QByteArray();
}

// The path of sample name in folder, written there on first use (tests of
// one process share it across rows); empty when it cannot be written.
inline QString sampleFile(const QDir& folder, const QString& name) {
  const QString path = folder.filePath("hostile-" + name);
  if (QFile::exists(path)) return path;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(sample(name)) < 0) return QString();
  return path;
}

}  // namespace hostile
