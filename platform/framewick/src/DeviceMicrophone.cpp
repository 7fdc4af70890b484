/*
 * Captures 16-bit PCM from an input device through FFmpeg's device layer and hands it out in
 * chunks. start() opens the named device with the system's demuxer and asks for the wanted rate
 * and channel count. It keeps the device only when the first stream is signed 16-bit little-endian
 * PCM that matches both values. read() then blocks on packets. interrupt() may come from another
 * thread: it sets a flag that read() and FFmpeg's interrupt callback both check, so a blocked read
 * returns. close() may run repeatedly, because the FFmpeg free calls null the pointers.
 */
#include "DeviceMicrophone.h"

#include <cstring>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
}

namespace framewick {

DeviceMicrophone::DeviceMicrophone(const QString& system, const QString& device)
  : m_system(system), m_device(device) {}

DeviceMicrophone::~DeviceMicrophone() { close(); }

void DeviceMicrophone::close() {
  av_packet_free(&m_packet);
  avformat_close_input(&m_input);
}

bool DeviceMicrophone::start(const AudioFormat& format) {
  // start may be called again, so whatever an earlier start opened is released first.
  close();
  // Registers the device demuxers so that the system name can be found by av_find_input_format.
  avdevice_register_all();
  const AVInputFormat* input = av_find_input_format(m_system.toLatin1().constData());
  if (!input) return false;
  m_format = format;
  m_interrupted = false;
  m_input = avformat_alloc_context();
  if (!m_input) return false;
  // A read that waits on a device that went away returns when stopping.
  m_input->interrupt_callback.callback = [](void* self) {
    return static_cast<DeviceMicrophone*>(self)->m_interrupted ? 1 : 0;
  };
  m_input->interrupt_callback.opaque = this;
  AVDictionary* options = nullptr;
  av_dict_set_int(&options, "sample_rate", format.sampleRate, 0);
  av_dict_set_int(&options, "channels", format.channels, 0);
  const int opened = avformat_open_input(&m_input, m_device.toUtf8().constData(), input, &options);
  av_dict_free(&options);
  if (opened < 0) return false;  // the context is freed on failure
  // Only stream 0 is checked. A device that opened with no streams leaves par null and fails
  // below.
  const AVCodecParameters* par = m_input->nb_streams ? m_input->streams[0]->codecpar : nullptr;
  m_packet = av_packet_alloc();
  if (!par || !m_packet || par->codec_id != AV_CODEC_ID_PCM_S16LE ||
      par->ch_layout.nb_channels != format.channels || par->sample_rate != format.sampleRate) {
    close();
    return false;
  }
  return true;
}

bool DeviceMicrophone::read(AudioChunk& chunk) {
  if (!m_input || m_interrupted) return false;
  for (;;) {
    const int got = av_read_frame(m_input, m_packet);
    // EAGAIN means no packet is ready yet, so the loop asks again instead of treating it as an
    // end.
    if (got == AVERROR(EAGAIN)) continue;
    if (got < 0) return false;  // unplugged, or stopping
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(m_format.channels);
    // A trailing partial frame is dropped. Example: in stereo frameBytes is 4, so a 4098-byte
    // packet gives 1024 frames and the last 2 bytes are not copied.
    const size_t frames = static_cast<size_t>(m_packet->size) / frameBytes;
    chunk.samples.resize(frames * static_cast<size_t>(m_format.channels));
    std::memcpy(chunk.samples.data(), m_packet->data, frames * frameBytes);
    // The stamp is when the chunk's first sample would have arrived: at 48000 Hz, 480 frames put
    // it 10000 us before now.
    chunk.timestampUs = steadyNowUs() - int64_t(frames) * 1000000 / m_format.sampleRate;
    // Drops the packet's data so that the same packet can be filled by the next av_read_frame.
    av_packet_unref(m_packet);
    return true;
  }
}

void DeviceMicrophone::interrupt() { m_interrupted = true; }

}  // namespace framewick
