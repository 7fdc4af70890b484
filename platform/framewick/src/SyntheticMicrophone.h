// A microphone made of code: a quiet 440 Hz tone with a louder 1 kHz beep
// over the first 50 ms of every second of its own clock, so that the timing
// of a recorded track can be checked against the pictures. Its clock is the
// steady clock: a beep starts at each of its whole seconds, the times the
// synthetic camera writes on its pictures. Samples are made for the time
// that has passed, in chunks of 20 ms.
#pragma once

#include "AudioSource.h"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace framewick {

class SyntheticMicrophone : public AudioSource {
 public:
  // gone tells whether the device was taken away (checked at every chunk).
  explicit SyntheticMicrophone(std::function<bool()> gone = {});

  bool start(const AudioFormat& format) override;
  bool read(AudioChunk& chunk) override;
  void interrupt() override;

  // The signal's value at sample frame index (same on every channel).
  static int16_t sampleAt(int64_t index, int sampleRate);
  // Fills chunk with sample frames [first, first + count).
  static void render(AudioChunk& chunk, int64_t first, int64_t count, const AudioFormat& format);

 private:
  void renderUntilNow(AudioChunk& chunk);

  std::function<bool()> m_gone;
  AudioFormat m_format;
  int64_t m_startUs = 0;
  int64_t m_firstIndex = 0;  // of the steady clock's sample frames, at the start
  int64_t m_produced = 0;    // sample frames handed out
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_interrupted = false;  // guarded by m_mutex
};

}  // namespace framewick
