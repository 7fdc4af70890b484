/*
 * Encodes interleaved 16-bit microphone chunks into one audio stream of the recorder's file. open
 * adds the stream and an encoder that uses the first sample format fillFrame can write. add places
 * each chunk on a timeline that starts at the pictures' origin, corrects drift from a running
 * average of the lead, and encodes only whole frames that end within the pictures' duration.
 * finish pads or cuts to the final duration, encodes the remainder and flushes the encoder;
 * writeEncoded moves every ready packet to the file with timestamps in the stream's time base.
 */
#include "AudioTrack.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace framewick {

namespace {

// How far the sound may run from the pictures' clock on average before it
// is pulled back: a little more than a frame at 30 per second. The average
// keeps the jitter of a device's delivery from moving the sound.
constexpr int64_t kToleranceUs = 40000;
// With chunks of 20 ms the average weighs about the last 50 chunks, close to one second.
constexpr double kLeadSmoothing = 1.0 / 50;  // chunks of 20 ms: about a second

// These four are exactly the formats fillFrame converts into.
bool canFill(AVSampleFormat format) {
  return format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_S16P ||
         format == AV_SAMPLE_FMT_FLT || format == AV_SAMPLE_FMT_FLTP;
}

AVSampleFormat chooseFormat(const AVCodec* codec) {
  // An encoder that lists no formats is given S16; one whose list holds none of the four makes
  // open fail.
  if (!codec->sample_fmts) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
    if (canFill(*f)) return *f;
  }
  return AV_SAMPLE_FMT_NONE;
}

// At 48000 Hz the tolerance of 40000 us gives 40000 * 48000 / 1000000 = 1920 sample frames.
int64_t framesFor(int64_t us, int rate) { return us * rate / 1000000; }

}  // namespace

AudioTrack::~AudioTrack() {
  av_frame_free(&m_frame);
  av_packet_free(&m_packet);
  avcodec_free_context(&m_encoder);
}

bool AudioTrack::open(AVFormatContext* output, const char* codecName, const AudioFormat& format) {
  m_format = format;
  const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
  if (!codec || chooseFormat(codec) == AV_SAMPLE_FMT_NONE) return false;
  m_encoder = avcodec_alloc_context3(codec);
  if (!m_encoder) return false;
  m_encoder->sample_fmt = chooseFormat(codec);
  m_encoder->sample_rate = format.sampleRate;
  av_channel_layout_default(&m_encoder->ch_layout, format.channels);
  m_encoder->time_base = AVRational{1, format.sampleRate};
  // PCM carries no bit rate setting; the other encoders get 64 kb/s per channel, 128000 for
  // stereo.
  if (codec->id != AV_CODEC_ID_PCM_S16LE) m_encoder->bit_rate = 64000 * format.channels;
  if (output->oformat->flags & AVFMT_GLOBALHEADER) m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(m_encoder, codec, nullptr) < 0) return false;
  // A frame size of 0, as PCM reports, keeps the default of 1024.
  if (m_encoder->frame_size > 0) m_frameSize = m_encoder->frame_size;
  m_stream = avformat_new_stream(output, nullptr);
  if (!m_stream || avcodec_parameters_from_context(m_stream->codecpar, m_encoder) < 0) return false;
  // Writing the header may change the stream's time base, which is why writeEncoded rescales every
  // packet.
  m_stream->time_base = m_encoder->time_base;
  m_frame = av_frame_alloc();
  m_packet = av_packet_alloc();
  if (!m_frame || !m_packet) return false;
  m_frame->format = m_encoder->sample_fmt;
  m_frame->sample_rate = format.sampleRate;
  m_frame->nb_samples = m_frameSize;
  if (av_channel_layout_copy(&m_frame->ch_layout, &m_encoder->ch_layout) < 0) return false;
  // The buffer holds m_frameSize sample frames, so no encoded frame may be larger.
  return av_frame_get_buffer(m_frame, 0) >= 0;
}

void AudioTrack::place(const int16_t* samples, int64_t frames) {
  if (frames <= 0) return;
  // A null samples pointer places that many frames of silence.
  const size_t count = static_cast<size_t>(frames * m_format.channels);
  if (samples)
    m_pending.insert(m_pending.end(), samples, samples + count);
  else
    m_pending.insert(m_pending.end(), count, 0);
  m_placed += frames;
}

bool AudioTrack::add(const AudioChunk& chunk, int64_t originUs, int64_t picturesUs,
                     const PacketWriter& write) {
  // due is the chunk's position in sample frames: a chunk 10 ms after the origin at 48000 Hz is
  // due at 480.
  placeChunk(chunk, framesFor(chunk.timestampUs - originUs, m_format.sampleRate));
  // Encoding stops at the pictures' duration so finish can still cut the end.
  return encodeFull(framesFor(picturesUs, m_format.sampleRate), write);
}

void AudioTrack::placeChunk(const AudioChunk& chunk, int64_t due) {
  const int64_t frames = static_cast<int64_t>(chunk.samples.size()) / m_format.channels;
  int64_t skip = 0;
  // On the first chunk, due 480 puts 480 silent frames first, while due -960 (sound 20 ms before
  // the first picture) skips its first 960 frames.
  if (m_placed == 0) {
    // The first chunk starts the track at its time.
    if (due > 0) place(nullptr, due);
    skip = std::max<int64_t>(0, -due);
  } else {
    // Exponential average of how far the chunk's due position runs ahead of what is placed.
    m_lead += (double(due - m_placed) - m_lead) * kLeadSmoothing;
    const int64_t lead = std::llround(m_lead);
    // At 48000 Hz an average lead of 2000 frames exceeds 1920, so 2000 silent frames go in; a lead
    // of -2000 drops 2000 frames from this chunk only. The average restarts at 0 after each
    // correction.
    if (std::abs(lead) > framesFor(kToleranceUs, m_format.sampleRate)) {
      if (lead > 0) place(nullptr, lead);
      skip = std::max<int64_t>(0, -lead);
      m_lead = 0;
    }
  }
  // A skip as large as the chunk drops the whole chunk.
  if (skip < frames) place(chunk.samples.data() + skip * m_format.channels, frames - skip);
}

bool AudioTrack::finish(int64_t durationUs, const PacketWriter& write) {
  const int64_t wanted = framesFor(durationUs, m_format.sampleRate);
  if (wanted > m_placed) {
    place(nullptr, wanted - m_placed);
  } else if (wanted < m_placed) {
    // Only frames not yet encoded can be cut, so the cut never exceeds what is pending.
    const int64_t cut = std::min<int64_t>(m_placed - wanted, m_pending.size() / m_format.channels);
    m_pending.resize(m_pending.size() - static_cast<size_t>(cut * m_format.channels));
    m_placed -= cut;
  }
  if (!encodeFull(m_placed, write)) return false;
  const int left = static_cast<int>(m_pending.size() / m_format.channels);
  const bool variable = m_encoder->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
  // An encoder with variable frame size, or one reporting 0, takes the short remainder as it is.
  if (left > 0 && (variable || m_encoder->frame_size == 0)) {
    if (!encodeFrame(m_pending.data(), left, write)) return false;
  } else if (left > 0) {
    // A last short frame: filled up with silence.
    m_pending.resize(static_cast<size_t>(m_frameSize * m_format.channels), 0);
    if (!encodeFrame(m_pending.data(), m_frameSize, write)) return false;
  }
  m_pending.clear();
  // A null frame flushes the encoder; the drain below ends at AVERROR_EOF.
  if (avcodec_send_frame(m_encoder, nullptr) < 0) return false;
  return writeEncoded(m_encoder, m_stream, m_packet, write);
}

// Encodes whole frames of pending sound that end by limit (sample frames).
bool AudioTrack::encodeFull(int64_t limit, const PacketWriter& write) {
  const size_t step = static_cast<size_t>(m_frameSize * m_format.channels);
  size_t used = 0;
  // end is where the next frame would end on the timeline; a frame is encoded only when it ends at
  // or before limit.
  int64_t end = m_encoded + m_frameSize;
  for (; m_pending.size() - used >= step && end <= limit; end += m_frameSize) {
    if (!encodeFrame(m_pending.data() + used, m_frameSize, write)) return false;
    used += step;
  }
  // The encoded samples are erased once, after the loop, rather than frame by frame.
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(used));
  return true;
}

bool AudioTrack::encodeFrame(const int16_t* samples, int frames, const PacketWriter& write) {
  // The encoder may still hold the previous buffer, so the frame is made writable before it is
  // refilled.
  if (av_frame_make_writable(m_frame) < 0) return false;
  m_frame->nb_samples = frames;
  fillFrame(samples, frames);
  // pts counts sample frames, matching the 1/sampleRate time base set in open.
  m_frame->pts = m_encoded;
  m_encoded += frames;
  if (avcodec_send_frame(m_encoder, m_frame) < 0) return false;
  return writeEncoded(m_encoder, m_stream, m_packet, write);
}

// Interleaved 16-bit samples into the encoder's own sample format.
void AudioTrack::fillFrame(const int16_t* samples, int frames) {
  const int channels = m_format.channels;
  const size_t count = static_cast<size_t>(frames * channels);
  switch (m_encoder->sample_fmt) {
    case AV_SAMPLE_FMT_S16:
      std::copy(samples, samples + count, reinterpret_cast<int16_t*>(m_frame->data[0]));
      break;
    case AV_SAMPLE_FMT_FLT: {
      auto* out = reinterpret_cast<float*>(m_frame->data[0]);
      // Dividing by 32768 maps -32768 to exactly -1.0.
      for (size_t i = 0; i < count; ++i) out[i] = samples[i] / 32768.0f;
      break;
    }
    case AV_SAMPLE_FMT_S16P:
      for (int c = 0; c < channels; ++c) {
        auto* out = reinterpret_cast<int16_t*>(m_frame->extended_data[c]);
        for (int i = 0; i < frames; ++i) out[i] = samples[i * channels + c];
      }
      break;
    default:  // AV_SAMPLE_FMT_FLTP
      for (int c = 0; c < channels; ++c) {
        auto* out = reinterpret_cast<float*>(m_frame->extended_data[c]);
        for (int i = 0; i < frames; ++i) out[i] = samples[i * channels + c] / 32768.0f;
      }
      break;
  }
}

bool writeEncoded(AVCodecContext* encoder, AVStream* stream, AVPacket* packet,
                  const PacketWriter& write) {
  for (;;) {
    const int received = avcodec_receive_packet(encoder, packet);
    // EAGAIN means the encoder needs more input and EOF comes after a flush; both end the drain as
    // success.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    // Packets come stamped in the encoder's time base and are converted to the stream's.
    av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
    packet->stream_index = stream->index;
    if (!write(packet)) return false;
  }
}

}  // namespace framewick
