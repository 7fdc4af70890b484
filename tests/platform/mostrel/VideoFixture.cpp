/*
 * Writes a short synthetic video for the tests through the FFmpeg libraries. write sets up a
 * container guessed from the file name, an encoder and one stream, then writes the header. For
 * each frame it paints a fresh pattern and hands the frame to drain, which encodes it and writes
 * every resulting packet. A final drain with no frame flushes the encoder before the trailer. Each
 * step runs only while ok holds, but the cleanup always runs.
 */
#include "VideoFixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <QDebug>

namespace videofixture {
namespace {

// Luma at (x, y) is x + y + 8 × index modulo 256, so frame 2 at (3, 4) gets 23 and the picture
// shifts from frame to frame. The half-size chroma planes range from 64 to 190. Rows are addressed
// through linesize because they may be padded.
void paintPattern(AVFrame* frame, int index) {
  for (int y = 0; y < frame->height; ++y)
    for (int x = 0; x < frame->width; ++x)
      frame->data[0][y * frame->linesize[0] + x] = uint8_t((x + y + index * 8) & 0xFF);
  for (int y = 0; y < frame->height / 2; ++y)
    for (int x = 0; x < frame->width / 2; ++x) {
      frame->data[1][y * frame->linesize[1] + x] = uint8_t(64 + (x * 2) % 128);
      frame->data[2][y * frame->linesize[2] + x] = uint8_t(64 + (y * 2) % 128);
    }
}

bool drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  bool ok = true;
  while (true) {
    const int received = avcodec_receive_packet(codec, packet);
    // EAGAIN means the encoder wants more input, and EOF follows the flush; both end this call
    // normally.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) break;
    if (received < 0) {
      ok = false;
      break;
    }
    // Packets come out in the codec's time base and must be converted to the stream's, which the
    // muxer may change when it writes the header.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (av_interleaved_write_frame(format, packet) < 0) ok = false;
  }
  av_packet_free(&packet);
  return ok;
}

}  // namespace

bool write(const QString& path, const VideoParams& params) {
  const QByteArray file = path.toUtf8();
  AVFormatContext* format = nullptr;
  if (avformat_alloc_output_context2(&format, nullptr, nullptr, file.constData()) < 0) {
    qWarning() << "no container for" << path;
    return false;
  }
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVStream* stream = avformat_new_stream(format, nullptr);
  AVCodecContext* codec = avcodec_alloc_context3(encoder);
  codec->width = params.width;
  codec->height = params.height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // With a time base of 1/fps, pts can simply be the frame index: frame 15 at 10 fps falls at 1.5
  // s.
  codec->time_base = AVRational{1, params.framesPerSecond};
  codec->framerate = AVRational{params.framesPerSecond, 1};
  codec->gop_size = 5;
  codec->bit_rate = 400000;
  if (params.sampleAspectX > 0 && params.sampleAspectY > 0)
    codec->sample_aspect_ratio = AVRational{params.sampleAspectX, params.sampleAspectY};
  if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  bool ok = avcodec_open2(codec, encoder, nullptr) >= 0 &&
            avcodec_parameters_from_context(stream->codecpar, codec) >= 0;
  stream->time_base = codec->time_base;
  stream->sample_aspect_ratio = codec->sample_aspect_ratio;
  if (!params.artist.isEmpty())
    av_dict_set(&format->metadata, "artist", params.artist.toUtf8().constData(), 0);
  ok = ok && avio_open(&format->pb, file.constData(), AVIO_FLAG_WRITE) >= 0;
  ok = ok && avformat_write_header(format, nullptr) >= 0;

  AVFrame* frame = av_frame_alloc();
  frame->format = codec->pix_fmt;
  frame->width = params.width;
  frame->height = params.height;
  ok = ok && av_frame_get_buffer(frame, 0) >= 0;
  for (int i = 0; ok && i < params.frames; ++i) {
    // The encoder may still reference the previous frame's buffer; painting into it without this
    // call would alter that frame.
    ok = av_frame_make_writable(frame) >= 0;
    paintPattern(frame, i);
    frame->pts = i;
    ok = ok && drain(codec, format, stream, frame);
  }
  // A null frame flushes the encoder so that its delayed packets are written before the trailer.
  ok = ok && drain(codec, format, stream, nullptr);
  ok = ok && av_write_trailer(format) >= 0;

  av_frame_free(&frame);
  avcodec_free_context(&codec);
  // pb is set only when avio_open succeeded.
  if (format->pb) avio_closep(&format->pb);
  avformat_free_context(format);
  if (!ok) qWarning() << "could not write test video" << path;
  return ok;
}

}  // namespace videofixture
