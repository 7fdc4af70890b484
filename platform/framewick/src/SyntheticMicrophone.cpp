/*
 * Makes a 16-bit interleaved test signal locked to the sample grid of the clock from steadyNowUs.
 * start puts the starting point on a whole sample. read sleeps until 20 ms past what has been
 * handed out, or until interrupt wakes it, and then renders every sample frame up to now.
 * m_interrupted is the only state shared between threads and is read and written under m_mutex.
 */
#include "SyntheticMicrophone.h"

#include <chrono>
#include <cmath>

namespace framewick {

namespace {

constexpr int64_t kChunkUs = 20000;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

SyntheticMicrophone::SyntheticMicrophone(std::function<bool()> gone) : m_gone(std::move(gone)) {}

bool SyntheticMicrophone::start(const AudioFormat& format) {
  if (format.channels < 1 || format.sampleRate <= 0) return false;
  m_format = format;
  // Rounds the start down to a whole sample. At 48 kHz and 2,000,010 µs the start index is 96000
  // and m_startUs is 2,000,000, so index k falls at k/48000 s of the clock.
  m_firstIndex = steadyNowUs() * format.sampleRate / 1000000;
  m_startUs = m_firstIndex * 1000000 / format.sampleRate;
  m_produced = 0;
  std::lock_guard<std::mutex> lock(m_mutex);
  // Cleared here, so an interrupt from an earlier run does not end this one at once.
  m_interrupted = false;
  return true;
}

int16_t SyntheticMicrophone::sampleAt(int64_t index, int sampleRate) {
  const int64_t inSecond = index % sampleRate;
  const double t = double(inSecond) / sampleRate;
  // The beep covers the first rate/20 samples of each second, which is 2400 samples at 48 kHz.
  // Peaks are about 16384 during the beep and 3277 outside it.
  const bool beep = inSecond < sampleRate / 20;
  const double value =
      beep ? 0.5 * std::sin(2 * kPi * 1000 * t) : 0.1 * std::sin(2 * kPi * 440 * t);
  return static_cast<int16_t>(std::lround(value * 32767));
}

void SyntheticMicrophone::render(AudioChunk& chunk, int64_t first, int64_t count,
                                 const AudioFormat& format) {
  chunk.samples.resize(static_cast<size_t>(count * format.channels));
  int16_t* out = chunk.samples.data();
  for (int64_t i = 0; i < count; ++i) {
    const int16_t value = sampleAt(first + i, format.sampleRate);
    for (int c = 0; c < format.channels; ++c) *out++ = value;
  }
}

bool SyntheticMicrophone::read(AudioChunk& chunk) {
  // At 48 kHz, with 96000 frames produced, the wait lasts until m_startUs + 2.02 s.
  const int64_t dueUs = m_startUs + (m_produced * 1000000 / m_format.sampleRate) + kChunkUs;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto due = std::chrono::steady_clock::time_point(std::chrono::microseconds(dueUs));
    if (m_wake.wait_until(lock, due, [this] { return m_interrupted; })) {
      // Stopping: the sound up to now still goes into the recording.
      lock.unlock();
      renderUntilNow(chunk);
      return false;
    }
  }
  // A device that has been taken away ends the stream without a last chunk.
  if (m_gone && m_gone()) return false;
  renderUntilNow(chunk);
  return true;
}

// Everything up to now, so a late wake-up does not lose time.
void SyntheticMicrophone::renderUntilNow(AudioChunk& chunk) {
  const int64_t elapsedUs = steadyNowUs() - m_startUs;
  const int64_t total = elapsedUs * m_format.sampleRate / 1000000;
  // The time of the chunk's first sample, taken from the samples already handed out, so chunks
  // follow each other without gaps.
  chunk.timestampUs = m_startUs + m_produced * 1000000 / m_format.sampleRate;
  render(chunk, m_firstIndex + m_produced, total - m_produced, m_format);
  m_produced = total;
}

void SyntheticMicrophone::interrupt() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interrupted = true;
  }
  // Notified after the lock is released, so the woken reader does not block on it straight away.
  m_wake.notify_all();
}

}  // namespace framewick
