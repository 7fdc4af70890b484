/*
 * Builds test data in memory. JPEGs are encoded from a seeded pixel pattern through libjpeg, whose
 * errors longjmp back to an empty result, and a decoder gives RGB rows to compare with. buildMpo
 * puts optional APP1 padding, an optional ICC APP2 and the MPF APP2 after image 0's SOI, then
 * appends the other images with optional zero gaps. Entry offsets are taken against the MP header
 * position, which moves with the size of the leading segments. nestedEntriesMpo calls buildMpo
 * twice: once to learn where the second image lands, then with offsets and sizes aimed into it.
 */
#include "MpoFixtures.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace MpoFixtures {

namespace {

// pub comes first, so cinfo->err, which points at pub, can be cast back to the whole struct in
// errorExit.
struct ErrorJump {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// libjpeg requires error_exit not to return. Jumping to the caller's setjmp turns any failure into
// an empty result.
void errorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}
// Drops libjpeg's warnings and messages.
void quiet(j_common_ptr) {}

// Each byte depends on x, y and seed, masked to 8 bits; grey images fill only the first component.
// For example, seed 1 at x 2 gives p[0] = (32 + 70) & 0xFF = 102.
QByteArray pattern(int width, int height, int seed, int components) {
  QByteArray pixels(width * height * components, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      char* p = pixels.data() + (y * width + x) * components;
      p[0] = char((x * 16 + seed * 70) & 0xFF);
      if (components == 3) {
        p[1] = char((y * 16 + seed * 40) & 0xFF);
        p[2] = char((seed * 90 + (x ^ y) * 8) & 0xFF);
      }
    }
  }
  return pixels;
}

// Only the low 16 bits of value are written.
void putU16(QByteArray& out, quint32 value, bool bigEndian) {
  const char b[2] = {char(value & 0xFF), char((value >> 8) & 0xFF)};
  if (bigEndian)
    out.append(b[1]).append(b[0]);
  else
    out.append(b[0]).append(b[1]);
}

// Big-endian writes the high half first.
void putU32(QByteArray& out, quint32 value, bool bigEndian) {
  if (bigEndian) {
    putU16(out, value >> 16, true);
    putU16(out, value & 0xFFFF, true);
  } else {
    putU16(out, value & 0xFFFF, false);
    putU16(out, value >> 16, false);
  }
}

// The JPEG length field counts its own 2 bytes but not the marker, hence payload size + 2.
QByteArray segment(quint8 marker, const QByteArray& payload) {
  QByteArray s;
  s.append(char(0xFF)).append(char(marker));
  putU16(s, quint32(payload.size() + 2), true);
  return s + payload;
}

// One 12-byte IFD entry: tag, type, count and the value or offset.
void putIfdField(QByteArray& out, quint16 tag, quint16 type, quint32 count, quint32 value,
                 bool be) {
  putU16(out, tag, be);
  putU16(out, type, be);
  putU32(out, count, be);
  putU32(out, value, be);
}

// The MP header and index IFD with room for the table; entries appended
// by the caller.
QByteArray mpIndex(bool be, quint32 count, quint32 stored) {
  // The TIFF header in the chosen byte order, then offset 8 to the IFD, which follows at once with
  // 3 fields.
  QByteArray index = be ? QByteArray("MM\0*", 4) : QByteArray("II*\0", 4);
  putU32(index, 8, be);
  putU16(index, 3, be);
  const QByteArray version("0100");
  putU16(index, 0xB000, be);
  putU16(index, 7, be);
  putU32(index, 4, be);
  index.append(version);
  putIfdField(index, 0xB001, 4, 1, count, be);
  // The value 50 is the table's offset from the MP header: 8 header bytes + 2 count bytes + 3 x 12
  // field bytes + 4 next-IFD bytes. The caller appends the entries right there.
  putIfdField(index, 0xB002, 7, stored * 16, 50, be);
  putU32(index, 0, be);
  return index;
}

}  // namespace

QByteArray encodeJpeg(int width, int height, int seed, bool grey) {
  jpeg_compress_struct cinfo;
  ErrorJump errors;
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = errorExit;
  errors.pub.output_message = quiet;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const int components = grey ? 1 : 3;
  const QByteArray pixels = pattern(width, height, seed, components);
  // If any later libjpeg call fails, control lands here: cinfo is destroyed and the partial output
  // buffer freed.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    free(buffer);
    return QByteArray();
  }
  jpeg_create_compress(&cinfo);
  // libjpeg allocates buffer and sets size as compression runs. The bytes are copied into a
  // QByteArray and the buffer is freed.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // Rows are packed tightly at width x components bytes each.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<char*>(pixels.constData())) +
                   cinfo.next_scanline * JDIMENSION(width * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const QByteArray jpeg(reinterpret_cast<const char*>(buffer), int(size));
  free(buffer);
  return jpeg;
}

Decoded decodeJpeg(const QByteArray& jpeg) {
  Decoded out;
  jpeg_decompress_struct cinfo;
  ErrorJump errors;
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = errorExit;
  errors.pub.output_message = quiet;
  // Any decode error gives a default Decoded with ok false.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return Decoded();
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(jpeg.constData()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // RGB output lets grey JPEGs compare as 3-byte pixels, and the integer slow DCT makes the decode
  // exact.
  cinfo.out_color_space = JCS_RGB;
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&cinfo);
  out.width = int(cinfo.output_width);
  out.height = int(cinfo.output_height);
  out.rgb = QByteArray(out.width * out.height * 3, '\0');
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out.rgb.data()) +
                   cinfo.output_scanline * JDIMENSION(out.width * 3);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  out.ok = true;
  return out;
}

QByteArray insertApp2(const QByteArray& jpeg, const QByteArray& payload) {
  // left(2) is the SOI marker.
  return jpeg.left(2) + segment(0xE2, payload) + jpeg.mid(2);
}

Mpo buildMpo(const MpoLayout& layout) {
  Mpo mpo;
  const int n = layout.images.size();
  const bool be = layout.bigEndian;
  // count (what the index claims) and stored (entries actually written) may differ, which is how
  // faulty files are made.
  const quint32 count = layout.countOverride >= 0 ? quint32(layout.countOverride) : quint32(n);
  const int stored = layout.entriesStored >= 0 ? layout.entriesStored : n;

  QByteArray leading;  // segments that go between SOI and the rest of image 0
  if (layout.paddingBeforeIndex > 0)
    leading += segment(0xE1, QByteArray(layout.paddingBeforeIndex, 'p'));
  if (layout.iccSegmentFirst)
    leading += segment(0xE2, QByteArray("ICC_PROFILE\0\1\1", 14) + QByteArray(40, 'c'));
  const QByteArray indexHead = mpIndex(be, count, quint32(stored));
  // The MPF APP2 takes 4 bytes of marker and length, 4 of the MPF tag, the index head and 16 per
  // entry.
  const int app2Size = 4 + 4 + indexHead.size() + stored * 16;
  // The header follows the SOI, the leading segments, the APP2 marker and length, and the MPF tag.
  // With nothing leading that gives 2 + 4 + 4 = 10.
  mpo.headerPosition = quint32(2 + leading.size() + 4 + 4);

  // Image positions follow from the first image's final size.
  const int firstSize = layout.images.value(0).size() + leading.size() + app2Size;
  quint32 position = 0;
  for (int i = 0; i < n; ++i) {
    // A gap is added only before later images; gapsBefore[0] is ignored.
    if (i > 0) position += quint32(layout.gapsBefore.value(i, 0));
    mpo.imagePositions.append(position);
    position += quint32(i == 0 ? firstSize : layout.images[i].size());
  }

  for (int i = 0; i < stored; ++i) {
    // Entries beyond the images repeat the last image.
    const int image = i < n ? i : n - 1;
    const quint32 size = quint32(i == 0 ? firstSize : layout.images.value(image).size());
    // Entry 0 keeps offset 0. The others are relative to the MP header.
    quint32 offset = i == 0 ? 0 : mpo.imagePositions.value(image) - mpo.headerPosition;
    if (layout.offsetOverride.value(i, -1) >= 0) offset = quint32(layout.offsetOverride[i]);
    const qint64 sizeOverride = layout.sizeOverride.value(i, -1);
    // The first entry and the rest get different fixed attribute words. Two zero 16-bit fields
    // complete each 16-byte entry.
    putU32(mpo.entryTable, i == 0 ? 0x20030000u : 0x00020002u, be);
    putU32(mpo.entryTable, sizeOverride >= 0 ? quint32(sizeOverride) : size, be);
    putU32(mpo.entryTable, offset, be);
    putU16(mpo.entryTable, 0, be);
    putU16(mpo.entryTable, 0, be);
  }

  const QByteArray app2 = segment(0xE2, QByteArray("MPF\0", 4) + indexHead + mpo.entryTable);
  // The file is assembled after the table is built, so the APP2 carries the final entries.
  mpo.bytes = layout.images.value(0).left(2) + leading + app2 + layout.images.value(0).mid(2);
  for (int i = 1; i < n; ++i)
    mpo.bytes += QByteArray(layout.gapsBefore.value(i, 0), '\0') + layout.images[i];
  return mpo;
}

Mpo buildMpo(const QVector<QByteArray>& images) {
  MpoLayout layout;
  layout.images = images;
  return buildMpo(layout);
}

// Each nest level is an SOI plus an APP3 marker and length, 6 bytes in all. Level i's length
// covers the levels after it: with count 3, level 1 states 14 = 2 + 12, and level 3 states 2, an
// empty payload.
QByteArray nestedEntriesMpo(const QByteArray& picture, int count) {
  constexpr int kEntryBytes = 6;  // SOI, APP3 marker and length
  QByteArray nest;
  for (int i = 1; i <= count; ++i) {
    nest += QByteArray("\xFF\xD8\xFF\xE3", 4);
    putU16(nest, quint32(2 + kEntryBytes * (count - i)), true);
  }
  MpoLayout layout;
  // The picture's own SOI is dropped, so after the last level the stream runs straight into the
  // picture's segments.
  layout.images = {encodeJpeg(16, 16, 1), nest + picture.mid(2)};
  // Entry 0 is the small first image, and each of the count nest levels gets an entry after it.
  layout.countOverride = count + 1;
  layout.entriesStored = count + 1;
  const Mpo plain = buildMpo(layout);  // where the nest lies with every entry stored
  // Overriding offsets and sizes leaves every length unchanged, so the nest keeps this position in
  // the second build.
  const qint64 nestAt = plain.imagePositions[1] - plain.headerPosition;
  layout.offsetOverride = {-1};
  layout.sizeOverride = {-1};
  // Entry i + 1 points at nest level i and states its 6 bytes as the size.
  for (int i = 0; i < count; ++i) {
    layout.offsetOverride.append(nestAt + kEntryBytes * i);
    layout.sizeOverride.append(kEntryBytes);
  }
  return buildMpo(layout).bytes;
}

}  // namespace MpoFixtures
