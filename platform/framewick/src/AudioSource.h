// A microphone as the recorder sees it: opened at a format, read chunk by
// chunk of interleaved signed 16-bit samples. Implementations:
// SyntheticMicrophone and DeviceMicrophone; AudioCapture reads one on a
// thread of its own and hands the chunks to an AudioConsumer.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace framewick {

struct AudioFormat {
  int channels = 2;
  int sampleRate = 48000;
};

struct AudioChunk {
  int64_t timestampUs = 0;       // steady clock, time of the first sample
  std::vector<int16_t> samples;  // interleaved, a whole number of sample frames
};

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual bool start(const AudioFormat& format) = 0;
  // Waits for the next chunk; false when the device is gone (or stopping).
  virtual bool read(AudioChunk& chunk) = 0;
  // Makes a waiting read return soon; called from another thread.
  virtual void interrupt() = 0;
};

// Takes the chunks for encoding; pushAudio must not block.
class AudioConsumer {
 public:
  virtual ~AudioConsumer() = default;
  virtual void pushAudio(AudioChunk chunk) = 0;
  // The device went away while recording.
  virtual void audioLost() = 0;
};

class AudioCapture {
 public:
  AudioCapture(std::unique_ptr<AudioSource> source, std::shared_ptr<AudioConsumer> consumer);
  ~AudioCapture();

  // Opens the device and starts its thread; false when the device refuses.
  bool start(const AudioFormat& format);
  // Ends the thread; on return no chunk is in flight.
  void stop();

 private:
  void run();

  std::unique_ptr<AudioSource> m_source;
  std::shared_ptr<AudioConsumer> m_consumer;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
};

int64_t steadyNowUs();

}  // namespace framewick
