// The yardsticks: libjpeg-turbo used directly, in this process, the way its
// own cjpeg and djpeg use it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

namespace yardstick {

// Compresses bottom-up 24-bit BGR rows (a DIB's pixels) at quality, with an
// EXIF block as APP1 when given, into memory.
inline QByteArray compressDib(const uint8_t* rows, int width, int height, int stride, int quality,
                              const QByteArray& exif) {
  jpeg_compress_struct codec;
  jpeg_error_mgr errors;
  codec.err = jpeg_std_error(&errors);
  jpeg_create_compress(&codec);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&codec, &buffer, &size);
  codec.image_width = JDIMENSION(width);
  codec.image_height = JDIMENSION(height);
  codec.input_components = 3;
  codec.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, quality, TRUE);
  jpeg_start_compress(&codec, TRUE);
  if (!exif.isEmpty()) {
    const QByteArray segment = QByteArray("Exif\0\0", 6) + exif;
    jpeg_write_marker(&codec, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(segment.constData()),
                      unsigned(segment.size()));
  }
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row =
        const_cast<uint8_t*>(rows) + size_t(height - 1 - int(codec.next_scanline)) * stride;
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  const QByteArray out(reinterpret_cast<const char*>(buffer), int(size));
  std::free(buffer);
  return out;
}

// Writes bytes beside path, syncs them to the disk when durable (with
// fdatasync, as the platform's save does) and renames the file over path:
// what a safe save does.
inline bool writeFile(const QString& path, const QByteArray& bytes, bool durable) {
  const QByteArray temporary = (path + ".part").toLocal8Bit();
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
                       (!durable || ::fdatasync(fd) == 0);
  return ::close(fd) == 0 && written &&
         ::rename(temporary.constData(), path.toLocal8Bit().constData()) == 0;
}

// Reads a JPEG file and decodes it reduced by 1/denominator into 32-bit
// rows, as "djpeg -scale 1/8" does; the decoded width, 0 on failure.
inline int decodeScaled(const QString& path, unsigned denominator) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const QByteArray bytes = file.readAll();
  jpeg_decompress_struct codec;
  jpeg_error_mgr errors;
  codec.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&codec, TRUE);
  codec.scale_num = 1;
  codec.scale_denom = denominator;
  codec.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&codec);
  std::vector<uint8_t> pixels(size_t(codec.output_width) * 4 * codec.output_height);
  while (codec.output_scanline < codec.output_height) {
    JSAMPROW row = pixels.data() + size_t(codec.output_scanline) * codec.output_width * 4;
    jpeg_read_scanlines(&codec, &row, 1);
  }
  const int width = int(codec.output_width);
  jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  return width;
}

// The EXIF block (after "Exif\0\0") of a JPEG file; empty when it has none.
inline QByteArray exifBlockOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  const QByteArray bytes = file.readAll();
  const int at = bytes.indexOf(QByteArray("Exif\0\0", 6));
  if (at < 4) return QByteArray();
  const int length = (uchar(bytes[at - 2]) << 8) | uchar(bytes[at - 1]);
  return bytes.mid(at + 6, length - 8);
}

}  // namespace yardstick
