/*
 * Opens a video through FFmpeg, reports its frame size, display aspect, duration and frame rate,
 * and turns its first decoded picture into a packed bottom-up 24-bit DIB. open must succeed before
 * thumbnail, since it sets the stream index, sample aspect and rotation in the shared Private
 * state that openDecoder, decodeFirstPicture and frameToDib then read. The caller's interrupt
 * callback reaches FFmpeg through Private::interruptRequested, so blocking steps can be abandoned.
 * frameToDib scales the picture as stored and turnIntoDib then rotates it into the DIB rows; the
 * destructor frees the decoder and the format context whichever step stopped.
 */
#include "MostrelReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Packets read while looking for the first picture before giving up, so a
// file whose video never decodes is not read to its end.
const int kMaxPacketsForPicture = 600;

// AVERROR_EXIT is what FFmpeg returns when the interrupt callback asked to stop; any code not
// listed becomes E_FAIL.
HRESULT statusFromAvError(int error) {
  if (error == AVERROR_EXIT) return E_ABORT;
  if (error == AVERROR(ENOENT)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (error == AVERROR(ENOMEM)) return E_OUTOFMEMORY;
  return E_FAIL;
}

// Negative values become 0 and values above INT32_MAX are capped there.
LONG clampToLong(int64_t value) {
  return static_cast<LONG>(std::min<int64_t>(std::max<int64_t>(value, 0), INT32_MAX));
}

bool validAspect(AVRational sampleAspect) { return sampleAspect.num > 0 && sampleAspect.den > 0; }

// Size of the picture on screen: the coded size stretched by the sample
// aspect ratio, height kept.
void displaySize(int width, int height, AVRational sampleAspect, int* outWidth, int* outHeight) {
  *outWidth = width;
  *outHeight = height;
  // With 720x480 at 32:27, av_rescale rounds 720*32/27 = 853.3 to 853; an unknown aspect leaves
  // the coded width.
  if (validAspect(sampleAspect))
    *outWidth = static_cast<int>(av_rescale(width, sampleAspect.num, sampleAspect.den));
  if (*outWidth < 1) *outWidth = 1;
}

// The display aspect ratio reduced from the exact products width x sample
// aspect X : height x sample aspect Y (rounding the stretched width first
// would turn 720x480 at 32:27 into 853:480 instead of 16:9).
bool displayAspect(int width, int height, AVRational sampleAspect, int* aspectX, int* aspectY) {
  if (width <= 0 || height <= 0) return false;
  if (!validAspect(sampleAspect)) sampleAspect = AVRational{1, 1};
  // Terms are kept at or below 2^20; 720*32 : 480*27 = 23040 : 12960 reduces to 16 : 9.
  av_reduce(aspectX, aspectY, int64_t(width) * sampleAspect.num, int64_t(height) * sampleAspect.den,
            1 << 20);
  return true;
}

// Clockwise turn (0, 90, 180 or 270 degrees) with which players show the
// stream, from its display matrix.
int displayRotation(const AVStream* stream) {
  const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  // Without a display matrix the stream is shown unturned.
  if (!matrix) return 0;
  const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
  if (std::isnan(counterClockwise)) return 0;
  // av_display_rotation_get gives counter-clockwise degrees, hence the sign flip: a
  // counter-clockwise 90 gives -1 quarter.
  const int quarters = int(std::lround(-counterClockwise / 90.0)) % 4;
  // The C++ remainder keeps the sign, so -1 is folded to 3 here, giving 270 clockwise.
  return (quarters + 4) % 4 * 90;
}

bool turnsSideways(int rotation) { return rotation == 90 || rotation == 270; }

// The display size fitted into the box, never enlarged; sides at least 1.
void fitIntoBox(int width, int height, int boxWidth, int boxHeight, int* outWidth, int* outHeight) {
  *outWidth = width;
  *outHeight = height;
  // A box side of 0 or less, or a picture already inside the box, keeps the display size.
  if (boxWidth <= 0 || boxHeight <= 0 || (width <= boxWidth && height <= boxHeight)) return;
  // Cross-multiplied aspect comparison picks the side that meets the box first: 1920x1080 into
  // 320x240 compares 460800 with 345600, so the width becomes 320 and the height 1080*320/1920 =
  // 180.
  if (int64_t(width) * boxHeight >= int64_t(height) * boxWidth) {
    *outWidth = boxWidth;
    *outHeight = static_cast<int>(int64_t(height) * boxWidth / width);
  } else {
    *outHeight = boxHeight;
    *outWidth = static_cast<int>(int64_t(width) * boxHeight / height);
  }
  *outWidth = std::max(*outWidth, 1);
  *outHeight = std::max(*outHeight, 1);
}

}  // namespace

namespace {

// The frame scaled to width x height as top-down rows of BGR pixels
// without padding.
bool scale(const AVFrame* frame, int width, int height, std::vector<uint8_t>* pixels) {
  // The converter reads the decoder's own pixel format and size, so no conversion is needed before
  // it.
  SwsContext* scaler =
      sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                     height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!scaler) return false;
  pixels->assign(size_t(width) * height * 3, 0);
  uint8_t* planes[4] = {pixels->data(), nullptr, nullptr, nullptr};
  // Rows are packed at width*3 bytes, matching the vector's size.
  int strides[4] = {width * 3, 0, 0, 0};
  const int rows =
      sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
  sws_freeContext(scaler);
  // sws_scale returns the number of output rows written; fewer than height counts as failure.
  return rows == height;
}

// Copies the top-down BGR picture (width x height) turned clockwise by
// rotation degrees into bottom-up DIB rows of the given stride.
void turnIntoDib(const uint8_t* picture, int width, int height, int rotation, uint8_t* rows,
                 int stride) {
  const bool sideways = turnsSideways(rotation);
  const int outWidth = sideways ? height : width;
  const int outHeight = sideways ? width : height;
  for (int y = 0; y < outHeight; ++y) {
    // DIB rows run bottom-up, so output row y lands at stride*(outHeight-1-y).
    uint8_t* row = rows + SIZE_T(stride) * (outHeight - 1 - y);
    for (int x = 0; x < outWidth; ++x) {
      int sourceX = x;
      int sourceY = y;
      // At 90 degrees the top-left output pixel comes from the source's bottom-left (0, height-1);
      // at 270 from its top-right (width-1, 0).
      if (rotation == 90) {
        sourceX = y;
        sourceY = height - 1 - x;
      } else if (rotation == 180) {
        sourceX = width - 1 - x;
        sourceY = height - 1 - y;
      } else if (rotation == 270) {
        sourceX = width - 1 - y;
        sourceY = x;
      }
      std::memcpy(row + x * 3, picture + (size_t(sourceY) * width + sourceX) * 3, 3);
    }
  }
}

}  // namespace

// Holds the FFmpeg handles and what open learns about the chosen stream; format and codec are
// owned here and freed by the reader's destructor.
class MostrelReader::Private {
 public:
  MIInterruptCallback interrupt = nullptr;
  void* opaque = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  // Stays -1 until open finds a video stream.
  int streamIndex = -1;
  // {0, 1} fails validAspect, marking the aspect as unknown.
  AVRational sampleAspect{0, 1};
  int rotation = 0;  // clockwise degrees

  // Given to FFmpeg as the interrupt function with this Private as opaque; without a user callback
  // it never interrupts.
  static int interruptRequested(void* self) {
    const Private* d = static_cast<const Private*>(self);
    return d->interrupt ? d->interrupt(d->opaque) : 0;
  }

  HRESULT openDecoder();
  HRESULT decodeFirstPicture(AVFrame* frame);
  HGLOBAL frameToDib(const AVFrame* frame, int boxWidth, int boxHeight, HRESULT* status);
};

MostrelReader::MostrelReader(MIInterruptCallback interrupt, void* opaque) : d(new Private) {
  d->interrupt = interrupt;
  d->opaque = opaque;
}

// Both FFmpeg free calls accept null and clear the pointer, so a reader whose open or decoder
// set-up stopped part way is freed alike.
MostrelReader::~MostrelReader() {
  avcodec_free_context(&d->codec);
  avformat_close_input(&d->format);
}

HRESULT MostrelReader::open(const QString& url, MIMediaBasicInfo* info) {
  d->format = avformat_alloc_context();
  if (!d->format) return E_OUTOFMEMORY;
  // Installed before avformat_open_input so the open itself, which may block on a network source,
  // can be abandoned.
  d->format->interrupt_callback.callback = &Private::interruptRequested;
  d->format->interrupt_callback.opaque = d.get();
  int error = avformat_open_input(&d->format, url.toUtf8().constData(), nullptr, nullptr);
  if (error < 0)  // avformat_open_input frees the context on failure
    return statusFromAvError(error);
  error = avformat_find_stream_info(d->format, nullptr);
  if (error < 0) return statusFromAvError(error);

  // AV_TIME_BASE counts microseconds, so this divides by 1000 to milliseconds.
  if (d->format->duration != AV_NOPTS_VALUE)
    info->duration = clampToLong(av_rescale(d->format->duration, 1000, AV_TIME_BASE));

  d->streamIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // A failed lookup may come from an interrupted probe, so the callback is asked again to tell
  // E_ABORT from a file without video.
  if (d->streamIndex < 0) return Private::interruptRequested(d.get()) ? E_ABORT : E_FAIL;
  AVStream* stream = d->format->streams[d->streamIndex];
  const AVCodecParameters* parameters = stream->codecpar;
  info->width = parameters->width;
  info->height = parameters->height;
  // The stream's duration is used only when the container gave none, which relies on the caller
  // having zero-filled info.
  if (info->duration == 0 && stream->duration != AV_NOPTS_VALUE)
    info->duration = clampToLong(av_rescale_q(stream->duration, stream->time_base, {1, 1000}));

  d->sampleAspect = av_guess_sample_aspect_ratio(d->format, stream, nullptr);
  d->rotation = displayRotation(stream);
  int aspectX = 0;
  int aspectY = 0;
  if (displayAspect(parameters->width, parameters->height, d->sampleAspect, &aspectX, &aspectY)) {
    info->aspectRatioX = aspectX;
    info->aspectRatioY = aspectY;
  }
  // Swapped after both are computed, so size and aspect describe the picture as players show it.
  if (turnsSideways(d->rotation)) {
    std::swap(info->width, info->height);
    std::swap(info->aspectRatioX, info->aspectRatioY);
  }
  const AVRational rate = av_guess_frame_rate(d->format, stream, nullptr);
  // 30000/1001 gives 29970, the header's frames per 1000 seconds.
  if (rate.num > 0 && rate.den > 0)
    info->frameRate = clampToLong(av_rescale(rate.num, 1000, rate.den));
  return S_OK;
}

// Needs a successful open, because openDecoder reads streamIndex; *status is set on every path.
HGLOBAL MostrelReader::thumbnail(int boxWidth, int boxHeight, HRESULT* status) {
  *status = d->openDecoder();
  if (FAILED(*status)) return nullptr;
  AVFrame* frame = av_frame_alloc();
  if (!frame) {
    *status = E_OUTOFMEMORY;
    return nullptr;
  }
  HGLOBAL dib = nullptr;
  *status = d->decodeFirstPicture(frame);
  if (SUCCEEDED(*status)) dib = d->frameToDib(frame, boxWidth, boxHeight, status);
  av_frame_free(&frame);
  return dib;
}

HRESULT MostrelReader::Private::openDecoder() {
  const AVCodecParameters* parameters = format->streams[streamIndex]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  if (!decoder) return E_FAIL;
  codec = avcodec_alloc_context3(decoder);
  if (!codec) return E_OUTOFMEMORY;
  if (avcodec_parameters_to_context(codec, parameters) < 0) return E_FAIL;
  // One picture is wanted: frame threads would only delay it.
  codec->thread_count = 1;
  return avcodec_open2(codec, decoder, nullptr) < 0 ? E_FAIL : S_OK;
}

HRESULT MostrelReader::Private::decodeFirstPicture(AVFrame* frame) {
  AVPacket* packet = av_packet_alloc();
  if (!packet) return E_OUTOFMEMORY;
  HRESULT result = E_FAIL;
  bool draining = false;
  // Every iteration counts, draining ones and packets of other streams included, so the bound caps
  // the total work.
  for (int packets = 0; packets < kMaxPacketsForPicture; ++packets) {
    if (interruptRequested(this)) {
      result = E_ABORT;
      break;
    }
    if (!draining) {
      const int read = av_read_frame(format, packet);
      if (read == AVERROR_EXIT) {
        result = E_ABORT;
        break;
      }
      if (read < 0) {
        // At the end of input or on a read error, the null packet switches the decoder to draining
        // so it gives out frames it still holds.
        draining = true;
        avcodec_send_packet(codec, nullptr);
      } else {
        // Only packets of the chosen stream reach the decoder; each read packet is unreferenced so
        // the next read can reuse it.
        if (packet->stream_index == streamIndex) avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
      }
    }
    // EAGAIN means the decoder needs more input, so the loop reads on.
    const int received = avcodec_receive_frame(codec, frame);
    if (received == 0) {
      result = S_OK;
      break;
    }
    if (received != AVERROR(EAGAIN))  // end of stream or a decoder error
      break;
  }
  av_packet_free(&packet);
  return result;
}

HGLOBAL MostrelReader::Private::frameToDib(const AVFrame* frame, int boxWidth, int boxHeight,
                                           HRESULT* status) {
  *status = E_FAIL;
  if (frame->width <= 0 || frame->height <= 0) return nullptr;
  // The frame's own sample aspect wins; the stream's guess from open is the fallback.
  AVRational aspect =
      frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : sampleAspect;
  int displayWidth = 0;
  int displayHeight = 0;
  displaySize(frame->width, frame->height, aspect, &displayWidth, &displayHeight);
  const bool sideways = turnsSideways(rotation);
  // The box is applied to the turned size, so a portrait video fits the box as it is shown.
  if (sideways) std::swap(displayWidth, displayHeight);
  int width = 0;
  int height = 0;
  fitIntoBox(displayWidth, displayHeight, boxWidth, boxHeight, &width, &height);
  // The picture is scaled as stored, then turned into the DIB.
  const int scaledWidth = sideways ? height : width;
  const int scaledHeight = sideways ? width : height;
  std::vector<uint8_t> scaled;
  if (!scale(frame, scaledWidth, scaledHeight, &scaled)) return nullptr;

  // DIB rows are padded to 4 bytes: width 101 needs 303 bytes, rounded to 304.
  const int stride = ((width * 24 + 31) / 32) * 4;
  const SIZE_T imageBytes = SIZE_T(stride) * height;
  // GMEM_ZEROINIT keeps the row padding zero; the header sits right before the pixels, making a
  // packed DIB, and the moveable block must be locked to write it.
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + imageBytes);
  BYTE* bytes = dib ? static_cast<BYTE*>(GlobalLock(dib)) : nullptr;
  if (!bytes) {
    if (dib) GlobalFree(dib);
    *status = E_OUTOFMEMORY;
    return nullptr;
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;  // bottom-up
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(imageBytes);
  std::memcpy(bytes, &header, sizeof header);
  turnIntoDib(scaled.data(), scaledWidth, scaledHeight, rotation, bytes + sizeof header, stride);
  GlobalUnlock(dib);
  *status = S_OK;
  return dib;
}
