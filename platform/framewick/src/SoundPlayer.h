// Plays short WAV files through the system's audio (PulseAudio or ALSA
// through libavdevice) on a thread of its own. Without system audio the
// request is only counted.
#pragma once

#include <QString>

namespace framewick {

class SoundPlayer {
 public:
  static SoundPlayer& instance();
  ~SoundPlayer();

  // Queues the file; true when it will be played, false when the machine
  // has no audio output (the call is still recorded by the caller).
  bool play(const QString& path);
  static bool systemAudioPresent();

 private:
  SoundPlayer();
  struct Private;
  Private* d;
};

}  // namespace framewick
