#include "JpegIO.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

// jpeglib.h first: its configuration decides which messages jerror.h lists.
#include <jpeglib.h>
#include <jerror.h>

#include "JpegGuard.h"
#include "PictureWeight.h"

namespace jpegio {
namespace {

// Errors jump back to the call that set the codec up. Warnings are sorted:
// the end of the data, warnings that tell of picture data lost (they end
// the decoding at once: every scan or row after them would be decoded from
// nothing), and the rest (extraneous bytes between markers, unusual marker
// contents), which leave the picture whole. The end of arithmetic-coded
// data while its scans or rows are read is a loss too.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool ranOut = false;       // the data ended before the end marker
  bool damaged = false;      // picture data broken or cut
  bool readingData = false;  // scans or rows are being read
};

void failed(j_common_ptr codec) {
  std::longjmp(reinterpret_cast<ErrorManager*>(codec->err)->jump, 1);
}

void message(j_common_ptr codec, int level) {
  auto* manager = reinterpret_cast<ErrorManager*>(codec->err);
  if (level >= 0) return;  // trace output
  const int code = codec->err->msg_code;
  const auto* decoder = reinterpret_cast<j_decompress_ptr>(codec);
  if (code == JWRN_JPEG_EOF) manager->ranOut = true;
  if (jpegguard::losesPictureData(code) ||
      (manager->readingData && jpegguard::endsArithmeticData(*decoder, code))) {
    manager->damaged = true;
    failed(codec);
  }
}

void quietly(j_common_ptr) {}

void useManager(ErrorManager* manager) {
  jpeg_std_error(&manager->base);
  manager->base.error_exit = failed;
  manager->base.emit_message = message;
  manager->base.output_message = quietly;
}

// Errors that mean the picture needs more than the decoder gives.
bool tooLarge(const ErrorManager& errors, const jpegguard::ScanLimit& scans) {
  if (scans.exceeded) return true;
  if (errors.damaged) return false;
  const int code = errors.base.msg_code;
  return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_IMAGE_TOO_BIG;
}

bool looksLikeJpeg(const QByteArray& bytes) {
  return bytes.size() > 4 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

// Every coefficient of every component refined to its last bit: the
// progressive picture is all there.
bool progressionComplete(const jpeg_decompress_struct& codec) {
  if (!codec.progressive_mode || !codec.coef_bits) return true;
  for (int c = 0; c < codec.num_components; ++c) {
    for (int k = 0; k < DCTSIZE2; ++k) {
      if (codec.coef_bits[c][k] != 0) return false;
    }
  }
  return true;
}

// A missing end marker shows as the end of the data alone, with every
// coefficient there; a cut into the picture data also loses data (or
// leaves progressive refinements missing).
bool pictureDataComplete(const ErrorManager& errors, bool refined) {
  return !errors.damaged && (!errors.ranOut || refined);
}

// The smallest of 1/1, 1/2, 1/4 and 1/8 that keeps both sides at least
// atLeast's.
unsigned int scaleDenominator(const jpeg_decompress_struct& codec, const QSize& atLeast) {
  if (!atLeast.isValid() || atLeast.width() <= 0 || atLeast.height() <= 0) return 1;
  unsigned int denominator = 1;
  while (denominator < 8) {
    const unsigned int next = denominator * 2;
    const unsigned int width = (codec.image_width + next - 1) / next;
    const unsigned int height = (codec.image_height + next - 1) / next;
    if (width < unsigned(atLeast.width()) || height < unsigned(atLeast.height())) break;
    denominator = next;
  }
  return denominator;
}

// CMYK samples as the codec gives them, four bytes a pixel, turned into
// RGB32 in place. Files with an Adobe marker store the inks inverted.
void cmykToRgb(uchar* row, int width, bool inverted) {
  auto* pixels = reinterpret_cast<QRgb*>(row);
  for (int x = 0; x < width; ++x, row += 4) {
    int c = row[0], m = row[1], y = row[2], k = row[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    pixels[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
  }
}

// Reads the rows into image (a warning that picture data was lost ends it
// through the error exit).
void readRows(jpeg_decompress_struct* codec, QImage* image) {
  const bool cmyk = codec->out_color_space == JCS_CMYK;
  while (codec->output_scanline < codec->output_height) {
    uchar* line = image->scanLine(int(codec->output_scanline));
    JSAMPROW row = line;
    if (jpeg_read_scanlines(codec, &row, 1) == 1 && cmyk)
      cmykToRgb(line, image->width(), codec->saw_Adobe_marker);
  }
}

void refuse(jpeg_decompress_struct* codec, Decoded status, DecodeResult* result) {
  jpeg_destroy_decompress(codec);
  result->image = QImage();
  result->status = status;
}

bool oversized(const jpeg_decompress_struct& codec) {
  return codec.image_width > unsigned(kMaxSide) || codec.image_height > unsigned(kMaxSide);
}

// ---- the EXIF orientation, read during the codec's own header walk ----

// What the header walk notes beside the stored size.
struct HeaderNotes {
  bool exifSeen = false;  // only the first EXIF segment counts
  int orientation = 1;
};

// The orientation tag of IFD0 of a TIFF-structured EXIF block: 1 to 8, or
// 1 when there is none or it holds no such value.
int exifOrientation(const QByteArray& tiff) {
  const bool little = tiff.startsWith("II");
  if (!little && !tiff.startsWith("MM")) return 1;
  const auto byte = [&](qint64 at) -> uint32_t {
    return at >= 0 && at < tiff.size() ? uchar(tiff[int(at)]) : 0;
  };
  const auto u16 = [&](qint64 at) {
    return little ? byte(at) | byte(at + 1) << 8 : byte(at) << 8 | byte(at + 1);
  };
  const auto u32 = [&](qint64 at) {
    return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  };
  const qint64 directory = u32(4);
  const qint64 entries = u16(directory);
  for (qint64 i = 0; i < entries && directory + 2 + (i + 1) * 12 <= tiff.size(); ++i) {
    const qint64 entry = directory + 2 + i * 12;
    if (u16(entry) != 0x0112) continue;
    const uint32_t value = u16(entry + 2) == 3 ? u16(entry + 8) : 0;  // a SHORT
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

// The next byte of the codec's source; false when it has none (a source
// that would suspend, which a memory source never does).
bool nextByte(j_decompress_ptr codec, uint8_t* byte) {
  jpeg_source_mgr* source = codec->src;
  if (source->bytes_in_buffer == 0 && !source->fill_input_buffer(codec)) return false;
  --source->bytes_in_buffer;
  *byte = *source->next_input_byte++;
  return true;
}

// Reads count bytes of the source (fewer where it ends).
QByteArray nextBytes(j_decompress_ptr codec, long count) {
  QByteArray bytes;
  uint8_t byte = 0;
  while (bytes.size() < count && nextByte(codec, &byte)) bytes.append(char(byte));
  return bytes;
}

// The codec's handler of APP1 segments: the first that holds EXIF data
// gives the orientation; every other is skipped as the codec skips
// segments it does not keep. Nothing is kept, so a header of any number of
// segments costs the walk alone.
boolean readApp1(j_decompress_ptr codec) {
  uint8_t high = 0, low = 0;
  if (!nextByte(codec, &high) || !nextByte(codec, &low)) return FALSE;
  long left = long(high << 8 | low) - 2;
  auto* notes = static_cast<HeaderNotes*>(codec->client_data);
  if (left > 0 && !notes->exifSeen) {
    static const QByteArray kExifId("Exif\0\0", 6);
    const QByteArray id = nextBytes(codec, std::min<long>(left, kExifId.size()));
    left -= id.size();
    if (id == kExifId) {
      notes->exifSeen = true;
      const QByteArray tiff = nextBytes(codec, left);
      left -= tiff.size();
      notes->orientation = exifOrientation(tiff);
    }
  }
  if (left > 0) codec->src->skip_input_data(codec, left);
  return TRUE;
}

static_assert(kMaxSide == jpegguard::kMaxSide && kMaxDecoderMemory == jpegguard::kMaxDecoderMemory,
              "one bound for every decoder");

// Decodes into result (with headerOnly, only the stored size); the setjmp
// frame holds no object with a destructor that a jump could skip.
void decodeInto(const QByteArray& bytes, const QSize& atLeast, bool headerOnly, HeaderNotes* notes,
                DecodeResult* result) {
  jpeg_decompress_struct codec;
  ErrorManager errors;
  jpegguard::ScanLimit scans;
  codec.err = &errors.base;
  useManager(&errors);
  if (setjmp(errors.jump)) {
    refuse(&codec, tooLarge(errors, scans) ? Decoded::TooLarge : Decoded::Corrupt, result);
    return;
  }
  jpeg_create_decompress(&codec);
  codec.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(&codec, reinterpret_cast<const unsigned char*>(bytes.constData()),
               static_cast<unsigned long>(bytes.size()));
  codec.client_data = notes;
  jpeg_set_marker_processor(&codec, JPEG_APP0 + 1, readApp1);
  jpeg_read_header(&codec, TRUE);
  result->storedSize = QSize(int(codec.image_width), int(codec.image_height));
  result->orientation = notes->orientation;
  if (headerOnly) {
    jpeg_destroy_decompress(&codec);
    result->status = Decoded::Done;
    return;
  }
  if (oversized(codec)) return refuse(&codec, Decoded::TooLarge, result);
  const bool cmyk = codec.jpeg_color_space == JCS_CMYK || codec.jpeg_color_space == JCS_YCCK;
  codec.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;  // BGRX: QImage::Format_RGB32 in memory
  codec.scale_num = 1;
  codec.scale_denom = scaleDenominator(codec, atLeast);
  // The picture itself is held to the codec's cap too, and before any
  // scan is read: a header may claim gigabytes of pixels that a few
  // kilobytes of data could never fill.
  jpeg_calc_output_dimensions(&codec);
  if (jpegguard::outputTooLarge(codec)) return refuse(&codec, Decoded::TooLarge, result);
  // A progressive file is read whole here, as far as its scans are worth
  // reading; a cut one is refused before its rows are made from padding.
  jpegguard::limitScans(&codec, &scans, uint64_t(bytes.size()));
  errors.readingData = true;
  jpeg_start_decompress(&codec);
  if (errors.ranOut && !progressionComplete(codec)) return refuse(&codec, Decoded::Corrupt, result);
  result->image = QImage(int(codec.output_width), int(codec.output_height), QImage::Format_RGB32);
  if (result->image.isNull()) return refuse(&codec, Decoded::TooLarge, result);
  readRows(&codec, &result->image);
  const bool refined = progressionComplete(codec);  // its table goes with the finish
  errors.readingData = false;  // every row is there: only the end marker may be missing
  jpeg_finish_decompress(&codec);
  if (!pictureDataComplete(errors, refined)) return refuse(&codec, Decoded::Corrupt, result);
  jpeg_destroy_decompress(&codec);
  result->status = Decoded::Done;
}

// Grows the output as the codec fills it. It starts at a byte a pixel,
// which holds a photo even at quality 100, so it rarely grows.
struct Destination {
  jpeg_destination_mgr base;
  QByteArray* out;
};

constexpr int kSmallestOutput = 64 * 1024;

void startOutput(j_compress_ptr codec) {
  auto* d = reinterpret_cast<Destination*>(codec->dest);
  const qint64 estimate = qint64(codec->image_width) * codec->image_height;
  d->out->resize(int(qBound<qint64>(kSmallestOutput, estimate, 1 << 30)));
  d->base.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data());
  d->base.free_in_buffer = size_t(d->out->size());
}

boolean growOutput(j_compress_ptr codec) {
  auto* d = reinterpret_cast<Destination*>(codec->dest);
  const int used = d->out->size();
  if (used > (1 << 29)) ERREXIT(codec, JERR_OUT_OF_MEMORY);
  d->out->resize(used * 2);
  d->base.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data()) + used;
  d->base.free_in_buffer = size_t(d->out->size() - used);
  return TRUE;
}

void finishOutput(j_compress_ptr codec) {
  auto* d = reinterpret_cast<Destination*>(codec->dest);
  d->out->resize(d->out->size() - int(d->base.free_in_buffer));
}

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "RGB32 pixels lie in memory as B, G, R, X");

J_COLOR_SPACE inputSpace(QImage::Format format) {
  return format == QImage::Format_RGB888 ? JCS_RGB : JCS_EXT_BGRX;
}

void writeExif(jpeg_compress_struct* codec, const QByteArray& exif) {
  if (exif.isEmpty()) return;
  static const char kHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
  jpeg_write_m_header(codec, JPEG_APP0 + 1, unsigned(sizeof kHeader + exif.size()));
  for (char c : kHeader) jpeg_write_m_byte(codec, c);
  for (char c : exif) jpeg_write_m_byte(codec, c);
}

void writeXmp(jpeg_compress_struct* codec, const QByteArray& xmp) {
  if (xmp.isEmpty()) return;
  static const char kNamespace[] = "http://ns.adobe.com/xap/1.0/";  // with its terminator
  jpeg_write_m_header(codec, JPEG_APP0 + 1, unsigned(sizeof kNamespace + xmp.size()));
  for (char c : kNamespace) jpeg_write_m_byte(codec, c);
  for (char c : xmp) jpeg_write_m_byte(codec, c);
}

void writeIccProfile(jpeg_compress_struct* codec, const QByteArray& profile) {
  if (!profile.isEmpty())
    jpeg_write_icc_profile(codec, reinterpret_cast<const JOCTET*>(profile.constData()),
                           unsigned(profile.size()));
}

bool encodeInto(const QImage& image, const EncodeOptions& options, QByteArray* out) {
  jpeg_compress_struct codec;
  ErrorManager errors;
  Destination destination;
  codec.err = &errors.base;
  useManager(&errors);
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&codec);
    return false;
  }
  jpeg_create_compress(&codec);
  destination.out = out;
  destination.base.init_destination = startOutput;
  destination.base.empty_output_buffer = growOutput;
  destination.base.term_destination = finishOutput;
  codec.dest = &destination.base;
  codec.image_width = JDIMENSION(image.width());
  codec.image_height = JDIMENSION(image.height());
  codec.input_components = image.format() == QImage::Format_RGB888 ? 3 : 4;
  codec.in_color_space = inputSpace(image.format());
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, options.quality, TRUE);
  codec.density_unit = options.densityUnit;
  codec.X_density = options.xDensity;
  codec.Y_density = options.yDensity;
  jpeg_start_compress(&codec, TRUE);
  writeExif(&codec, options.exif);
  writeXmp(&codec, options.xmp);
  writeIccProfile(&codec, options.iccProfile);
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row = const_cast<uchar*>(image.constScanLine(int(codec.next_scanline)));
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  return true;
}

// Formats the encoder reads without a conversion.
QImage encodable(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB888:
      return image;
    default:
      return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                           : QImage::Format_RGB32);
  }
}

}  // namespace

DecodeResult decode(const QByteArray& bytes, const QSize& size) {
  DecodeResult result;
  if (!looksLikeJpeg(bytes)) return result;
  HeaderNotes notes;
  decodeInto(bytes, size, false, &notes, &result);
  if (result.status == Decoded::Done && size.isValid() && result.image.size() != size) {
    // Never through Qt's thread pool: a load must not wait on a thread
    // that could not be started.
    result.image = pictureweight::scaledDown(result.image, size);
    if (result.image.isNull()) result.status = Decoded::TooLarge;
  }
  return result;
}

StoredHeader storedHeader(const QByteArray& bytes) {
  DecodeResult result;
  if (!looksLikeJpeg(bytes)) return StoredHeader();
  HeaderNotes notes;
  decodeInto(bytes, QSize(), true, &notes, &result);
  if (result.status != Decoded::Done) return StoredHeader();
  return StoredHeader{result.storedSize, result.orientation};
}

QSize storedSize(const QByteArray& bytes) { return storedHeader(bytes).size; }

bool fitsPlatform(const QSize& size, int decodedFormat) {
  const bool known =
      decodedFormat > QImage::Format_Invalid && decodedFormat < QImage::NImageFormats;
  const int decodedBytes =
      known ? QImage::toPixelFormat(QImage::Format(decodedFormat)).bitsPerPixel() / 8 : 0;
  return size.width() > 0 && size.height() > 0 && size.width() <= kMaxSide &&
         size.height() <= kMaxSide &&
         qint64(size.width()) * size.height() * qMax(4, decodedBytes) <= kMaxDecoderMemory;
}

QByteArray encode(const QImage& image, const EncodeOptions& options) {
  if (image.isNull() || options.exif.size() > kMaxExifBytes || options.xmp.size() > kMaxXmpBytes)
    return QByteArray();
  EncodeOptions bounded = options;
  bounded.quality = qBound(1, options.quality, 100);
  QByteArray out;
  if (!encodeInto(encodable(image), bounded, &out)) return QByteArray();
  return out;
}

}  // namespace jpegio
