#include "KelIODecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "JpegGuard.h"

#include "MpIndexParser.h"

// libjpeg reports fatal errors through error_exit, which must not return:
// it long-jumps back to the guarded call. Everything between the setjmp and
// the jump is C or trivially destructible, so no destructor is skipped.

namespace {

constexpr size_t kSourceBufferSize = 4096;
constexpr size_t kMaxSegment = 65535;

enum class Phase { Empty, Opened, Started, Failed };

struct State {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  std::jmp_buf jump;
  bool created = false;
  jpegguard::ScanLimit scans;

  jpeg_source_mgr source;
  KelIOStream* stream = nullptr;
  int64_t startPosition = 0;  // stream position of the image's first byte
  uint64_t fetched = 0;       // bytes taken from the stream so far
  bool endReached = false;    // the stream ran dry inside the image
  JOCTET buffer[kSourceBufferSize];

  bool hasMpIndex = false;
  int64_t mpHeaderPosition = 0;
  uint32_t mpSize = 0;
  uint8_t mp[kMaxSegment];

  Phase phase = Phase::Empty;
  bool headerRead = false;  // the information stays valid after a failed decode
};

State* stateOf(j_common_ptr cinfo) { return static_cast<State*>(cinfo->client_data); }

void errorExit(j_common_ptr cinfo) { std::longjmp(stateOf(cinfo)->jump, 1); }
void outputMessage(j_common_ptr) {}  // the framework stays quiet

// A warning that picture data was lost ends the decoding: every scan or
// row after it would be decoded from nothing. So does the end of
// arithmetic-coded data, which the codec would read on as zeros.
void emitMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  if (jpegguard::losesPictureData(code) ||
      jpegguard::endsArithmeticData(*reinterpret_cast<j_decompress_ptr>(cinfo), code))
    errorExit(cinfo);
}

// ------------------------------------------------------------- the source

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr cinfo) {
  State* s = stateOf(reinterpret_cast<j_common_ptr>(cinfo));
  uint32_t n = s->stream->Read(s->stream, s->buffer, kSourceBufferSize);
  if (n > kSourceBufferSize)
    n = 0;  // a stream that claims more than it was asked for is not trusted
  if (n == 0) {
    // Hand the decoder an end marker so it stops; the image is truncated.
    s->endReached = true;
    WARNMS(cinfo, JWRN_JPEG_EOF);
    s->buffer[0] = 0xFF;
    s->buffer[1] = JPEG_EOI;
    n = 2;
  } else {
    s->fetched += n;
  }
  s->source.next_input_byte = s->buffer;
  s->source.bytes_in_buffer = n;
  return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
  State* s = stateOf(reinterpret_cast<j_common_ptr>(cinfo));
  while (count > 0 && !s->endReached) {
    if (s->source.bytes_in_buffer == 0) fillInputBuffer(cinfo);
    const size_t step =
        size_t(count) < s->source.bytes_in_buffer ? size_t(count) : s->source.bytes_in_buffer;
    s->source.next_input_byte += step;
    s->source.bytes_in_buffer -= step;
    count -= long(step);
  }
}

void termSource(j_decompress_ptr) {}

int64_t nextBytePosition(const State* s) {
  return s->startPosition + int64_t(s->fetched) - int64_t(s->source.bytes_in_buffer);
}

int readByte(j_decompress_ptr cinfo) {
  State* s = stateOf(reinterpret_cast<j_common_ptr>(cinfo));
  if (s->source.bytes_in_buffer == 0) fillInputBuffer(cinfo);
  --s->source.bytes_in_buffer;
  return *s->source.next_input_byte++;
}

// APP2: the first segment that starts with "MPF\0" holds the MP index; its
// header position is where the entry offsets count from.
boolean readApp2(j_decompress_ptr cinfo) {
  State* s = stateOf(reinterpret_cast<j_common_ptr>(cinfo));
  const int64_t lengthPosition = nextBytePosition(s);
  const int high = readByte(cinfo);
  const int length = (high << 8 | readByte(cinfo)) - 2;
  if (length < 0) ERREXIT(cinfo, JERR_BAD_LENGTH);
  static const uint8_t kMpfTag[4] = {'M', 'P', 'F', 0};
  uint8_t head[4] = {0, 0, 0, 0};
  int done = 0;
  for (; done < length && done < 4; ++done) head[done] = uint8_t(readByte(cinfo));
  const bool wanted = !s->hasMpIndex && done == 4 && std::memcmp(head, kMpfTag, 4) == 0;
  uint32_t kept = 0;
  for (; done < length && !s->endReached; ++done) {
    const uint8_t byte = uint8_t(readByte(cinfo));
    if (wanted) s->mp[kept++] = byte;
  }
  if (wanted && !s->endReached) {
    s->hasMpIndex = true;
    s->mpSize = kept;
    s->mpHeaderPosition = lengthPosition + 2 + 4;
  }
  return TRUE;
}

// ---------------------------------------------------------- guarded steps

void createStep(State* s) {
  s->cinfo.err = jpeg_std_error(&s->errors);
  s->errors.error_exit = errorExit;
  s->errors.emit_message = emitMessage;
  s->errors.output_message = outputMessage;
  s->cinfo.client_data = s;  // kept by the create call; errorExit needs it
  jpeg_create_decompress(&s->cinfo);
  s->created = true;
  s->cinfo.mem->max_memory_to_use = jpegguard::kMaxDecoderMemory;
  s->source.init_source = initSource;
  s->source.fill_input_buffer = fillInputBuffer;
  s->source.skip_input_data = skipInputData;
  s->source.resync_to_restart = jpeg_resync_to_restart;
  s->source.term_source = termSource;
  s->source.next_input_byte = nullptr;
  s->source.bytes_in_buffer = 0;
  s->cinfo.src = &s->source;
  jpeg_set_marker_processor(&s->cinfo, JPEG_APP0 + 2, readApp2);
  jpeg_read_header(&s->cinfo, TRUE);
}

void setUpStep(State* s) {
  s->cinfo.out_color_space = JCS_RGB;
  s->cinfo.dct_method = JDCT_ISLOW;
  jpeg_calc_output_dimensions(&s->cinfo);
}

// The bytes from the image's first byte to the end of the stream, which
// may hold more than the image (the later images of an MPO file);
// unknown for a stream that cannot seek. The stream is left where it was.
uint64_t bytesAvailable(const State* s) {
  KelIOStream* stream = s->stream;
  if (!stream->Seek) return jpegguard::kUnknownSize;
  const int64_t position = stream->Seek(stream, 0, 1);
  const int64_t end = stream->Seek(stream, 0, 2);
  if (position < 0 || stream->Seek(stream, position, 0) != position || end < s->startPosition)
    return jpegguard::kUnknownSize;
  return uint64_t(end - s->startPosition);
}

// A progressive file is read whole here, as far as its scans are worth
// reading.
void startStep(State* s) {
  jpegguard::limitScans(&s->cinfo, &s->scans, bytesAvailable(s));
  jpeg_start_decompress(&s->cinfo);
}

bool guarded(State* s, void (*step)(State*)) {
  if (setjmp(s->jump) != 0) return false;
  step(s);
  return true;
}

bool readRowGuarded(State* s, JSAMPROW row) {
  if (setjmp(s->jump) != 0) return false;
  return jpeg_read_scanlines(&s->cinfo, &row, 1) == 1;
}

int32_t startFailure(const State* s) {
  const int code = s->errors.msg_code;
  if (s->scans.exceeded || code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE)
    return KELIO_E_NO_MEMORY;
  return s->endReached ? KELIO_E_TRUNCATED : KELIO_E_CORRUPT;
}

int32_t openFailure(const State* s) {
  if (s->endReached) return KELIO_E_TRUNCATED;
  if (s->created && s->errors.msg_code == JERR_NO_SOI) return KELIO_E_NOT_IMAGE;
  if (s->created && s->errors.msg_code == JERR_OUT_OF_MEMORY) return KELIO_E_NO_MEMORY;
  return KELIO_E_CORRUPT;
}

void fillOpenRecord(const jpeg_decompress_struct& cinfo, KelIOOpenRecord* record) {
  record->formatCode = KELIO_FORMAT_JPEG;
  std::memset(record->formatName, 0, sizeof(record->formatName));
  std::memcpy(record->formatName, u"JPEG", 4 * sizeof(char16_t));
  record->width = cinfo.image_width;
  record->height = cinfo.image_height;
  record->components = uint32_t(cinfo.num_components);
  record->bitsPerPixel = uint32_t(cinfo.num_components) * 8;
}

bool wholeImage(const KelIOReadRecord& r, const jpeg_decompress_struct& cinfo) {
  const bool sizeOk = (r.width == 0 && r.height == 0) ||
                      (r.width == cinfo.image_width && r.height == cinfo.image_height);
  return r.left == 0 && r.top == 0 && sizeOk;
}

}  // namespace

struct KelIODecoder::Private : State {};

KelIODecoder::KelIODecoder() : d(new Private) {}

KelIODecoder::~KelIODecoder() {
  if (d->created) jpeg_destroy_decompress(&d->cinfo);
}

int32_t KelIODecoder::open(KelIOStream* stream, KelIOOpenRecord* record) {
  d->stream = stream;
  const int64_t position = stream->Seek ? stream->Seek(stream, 0, 1) : -1;
  d->startPosition = position < 0 ? 0 : position;
  if (!guarded(d.get(), createStep)) {
    d->phase = Phase::Failed;
    return openFailure(d.get());
  }
  d->phase = Phase::Opened;
  d->headerRead = true;
  fillOpenRecord(d->cinfo, record);
  return KELIO_OK;
}

int32_t KelIODecoder::enumerate(KelIOInfoHandler handler, void* context) const {
  if (!d->headerRead) return KELIO_E_STATE;
  const uint32_t size[2] = {d->cinfo.image_width, d->cinfo.image_height};
  const uint32_t components = uint32_t(d->cinfo.num_components);
  if (!handler(KELIO_INFO_IMAGE_SIZE, sizeof(size), size, context) ||
      !handler(KELIO_INFO_COMPONENTS, sizeof(components), &components, context))
    return KELIO_OK;
  MpIndex index;
  if (!d->hasMpIndex || !MpIndexParser::parse(d->mp, d->mpSize, index)) return KELIO_OK;
  if (index.hasVersion && !handler(KELIO_INFO_MP_VERSION, 4, &index.version, context))
    return KELIO_OK;
  const uint32_t order[2] = {index.bigEndian ? 1u : 0u, uint32_t(d->mpHeaderPosition)};
  if (!handler(KELIO_INFO_MP_BYTE_ORDER, sizeof(order), order, context)) return KELIO_OK;
  if (index.hasCount && !handler(KELIO_INFO_MP_COUNT, 4, &index.count, context)) return KELIO_OK;
  if (index.entries) {
    // Handed over as a block of exactly the item's size.
    const std::vector<uint8_t> entries(index.entries, index.entries + index.entriesSize);
    handler(KELIO_INFO_MP_ENTRIES, index.entriesSize, entries.data(), context);
  }
  return KELIO_OK;
}

int32_t KelIODecoder::start(const KelIOReadRecord& record) {
  if (d->phase != Phase::Opened) return KELIO_E_STATE;
  if (record.size < sizeof(KelIOReadRecord)) return KELIO_E_INVALID_ARG;
  if (record.pixelFormat != KELIO_PIXELS_RGB24 || record.rowOrder != KELIO_ROWS_TOP_DOWN ||
      record.scaleNumerator != record.scaleDenominator || !wholeImage(record, d->cinfo))
    return KELIO_E_UNSUPPORTED;
  const J_COLOR_SPACE space = d->cinfo.jpeg_color_space;
  if (space == JCS_CMYK || space == JCS_YCCK) return KELIO_E_UNSUPPORTED;
  const auto fail = [this](int32_t code) {
    d->phase = Phase::Failed;
    return code;
  };
  if (!guarded(d.get(), setUpStep)) return fail(startFailure(d.get()));
  // The picture must fit the platform before any scan is read.
  if (jpegguard::outputTooLarge(d->cinfo)) return fail(KELIO_E_NO_MEMORY);
  if (!guarded(d.get(), startStep)) return fail(startFailure(d.get()));
  d->phase = Phase::Started;
  return KELIO_OK;
}

int32_t KelIODecoder::readRows(uint8_t* buffer, int32_t rows, int32_t stride) {
  if (d->phase != Phase::Started || !buffer || rows < 0 || stride < 0 ||
      uint64_t(stride) < uint64_t(d->cinfo.output_width) * 3)
    return -1;
  int32_t delivered = 0;
  while (delivered < rows && d->cinfo.output_scanline < d->cinfo.output_height) {
    JSAMPROW row = buffer + size_t(delivered) * size_t(stride);
    if (!readRowGuarded(d.get(), row) || d->endReached) {
      d->phase = Phase::Failed;
      return -1;
    }
    ++delivered;
  }
  return delivered;
}
