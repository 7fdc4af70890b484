// A real capture device through FFmpeg's device library: ALSA, or a
// PulseAudio (or PipeWire) server. Chunks are what the device delivers,
// stamped with the steady clock when they arrive.
#pragma once

#include "AudioSource.h"

#include <QString>

struct AVFormatContext;
struct AVPacket;

namespace framewick {

class DeviceMicrophone : public AudioSource {
 public:
  // system is "alsa" or "pulse"; device is its name for that system.
  DeviceMicrophone(const QString& system, const QString& device);
  ~DeviceMicrophone() override;

  bool start(const AudioFormat& format) override;
  bool read(AudioChunk& chunk) override;
  void interrupt() override;

 private:
  void close();

  QString m_system;
  QString m_device;
  AudioFormat m_format;
  AVFormatContext* m_input = nullptr;
  AVPacket* m_packet = nullptr;
  std::atomic<bool> m_interrupted{false};
};

}  // namespace framewick
