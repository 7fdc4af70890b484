// The sound of a recording: encodes the microphone's chunks into an audio
// stream of the recorder's file. The track's timeline starts with the
// first picture: sound before it is cut, a late start is filled with
// silence, and a device whose clock runs away from the pictures' (on
// average over about a second) by more than a frame is pulled back:
// silence inserted or sound dropped. Sound is encoded only as far as the
// pictures have come, so the end can still be cut to their length. Used on
// the recorder's thread only.
#pragma once

#include "AudioSource.h"

#include <functional>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace framewick {

// Writes an encoded packet into the file; false on a write error.
using PacketWriter = std::function<bool(AVPacket*)>;

// Hands every packet the encoder has ready to write, stamped for stream;
// false on an encoder or write error.
bool writeEncoded(AVCodecContext* encoder, AVStream* stream, AVPacket* packet,
                  const PacketWriter& write);

class AudioTrack {
 public:
  AudioTrack() = default;
  AudioTrack(const AudioTrack&) = delete;
  AudioTrack& operator=(const AudioTrack&) = delete;
  ~AudioTrack();

  // Adds a stream of the named encoder to output (before its header is
  // written).
  bool open(AVFormatContext* output, const char* codecName, const AudioFormat& format);
  // Places the chunk on the timeline that starts at originUs; the pictures
  // so far last picturesUs.
  bool add(const AudioChunk& chunk, int64_t originUs, int64_t picturesUs,
           const PacketWriter& write);
  // Makes the track as long as the pictures (silence or a cut), encodes
  // what is left and drains the encoder.
  bool finish(int64_t durationUs, const PacketWriter& write);

 private:
  void place(const int16_t* samples, int64_t frames);
  void placeChunk(const AudioChunk& chunk, int64_t due);
  bool encodeFull(int64_t limit, const PacketWriter& write);
  bool encodeFrame(const int16_t* samples, int frames, const PacketWriter& write);
  void fillFrame(const int16_t* samples, int frames);

  AudioFormat m_format;
  AVCodecContext* m_encoder = nullptr;
  AVStream* m_stream = nullptr;
  AVFrame* m_frame = nullptr;
  AVPacket* m_packet = nullptr;
  int m_frameSize = 1024;          // sample frames per encoded frame
  std::vector<int16_t> m_pending;  // interleaved, not encoded yet
  int64_t m_placed = 0;            // sample frames on the timeline
  int64_t m_encoded = 0;           // sample frames handed to the encoder
  double m_lead = 0;               // average of chunk time minus place, in sample frames
};

}  // namespace framewick
