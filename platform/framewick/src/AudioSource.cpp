/*
 * Supplies a steady-clock time in microseconds and the capture loop that reads an AudioSource on
 * its own thread and hands each chunk to an AudioConsumer. The source is started before the
 * thread, and stop interrupts a waiting read so the thread can be joined.
 */
#include "AudioSource.h"

#include <chrono>

namespace framewick {

int64_t steadyNowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

AudioCapture::AudioCapture(std::unique_ptr<AudioSource> source,
                           std::shared_ptr<AudioConsumer> consumer)
  : m_source(std::move(source)), m_consumer(std::move(consumer)) {}

AudioCapture::~AudioCapture() { stop(); }

bool AudioCapture::start(const AudioFormat& format) {
  // A second start while the thread runs is refused; the source must open before the thread
  // exists.
  if (m_thread.joinable() || !m_source->start(format)) return false;
  m_stopping = false;
  m_thread = std::thread([this] { run(); });
  return true;
}

void AudioCapture::stop() {
  if (!m_thread.joinable()) return;
  m_stopping = true;
  // Wakes a read that is waiting so the join below cannot hang on the device.
  m_source->interrupt();
  m_thread.join();
}

void AudioCapture::run() {
  while (!m_stopping) {
    AudioChunk chunk;
    const bool ok = m_source->read(chunk);
    // A chunk that arrives together with a failing read is still delivered before the loss is
    // reported.
    if (!chunk.samples.empty()) m_consumer->pushAudio(std::move(chunk));
    if (!ok) {
      // A failure caused by stop() is not reported as a lost device.
      if (!m_stopping) m_consumer->audioLost();
      return;
    }
  }
}

}  // namespace framewick
