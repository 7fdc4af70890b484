// Records the stream into a video file (libavformat/libavcodec). Frames are
// queued by the stream thread without waiting and encoded on the recorder's
// own thread; a frame that does not reach the file (the queue is full, or
// its 1/30 s slot is taken) is dropped and counted. With a
// microphone the sound goes into an audio stream of the same file. A write
// error (a full disk) ends the recording at once: the file keeps what
// reached the disk up to the end of its last complete fragment, pack or
// packet (a write the disk took in part is cut off), and the recorder
// reports failure. A microphone that goes away ends it
// too, as a failure, but the file is completed with the frames queued
// before the loss.
#pragma once

#include "AudioSource.h"
#include "FrameStream.h"
#include "framewick/RecordFormats.h"

#include <QSize>
#include <QString>

#include <memory>

namespace framewick {

class Recorder : public FrameConsumer, public AudioConsumer {
 public:
  struct Settings {
    QString path;
    int recordType = RecordMp4;
    QSize size;
    int bitrate = 0;  // bits per second; 0 chooses by size
    bool withAudio = false;
    AudioFormat audio;
  };

  ~Recorder() override;

  // Opens the file and starts the encoder thread; null when the file or the
  // encoder cannot be set up (nothing is left behind).
  static std::shared_ptr<Recorder> start(const Settings& settings);

  void push(const FramePtr& frame) override;
  void pushAudio(AudioChunk chunk) override;
  void audioLost() override;
  // Encodes what is queued, completes the file and ends the thread.
  // 0, or StatusRecordFailed when the recording failed at any point.
  int finish();
  bool failed() const;
  int64_t framesWritten() const;  // handed to the encoder
  // Every picture pushed that does not reach the file: the queue was full,
  // its 1/30 s slot was taken, or it was of another size.
  int64_t framesDropped() const;
  // How long the pictures in the file last (from the first picture's slot
  // to the end of the last one's).
  int64_t picturesUs() const;

  // The format of a recording: the one of the path's extension, else the
  // one of the record type.
  static const RecordFormat& formatFor(const QString& path, int recordType);

 private:
  Recorder();
  struct Private;
  std::unique_ptr<Private> d;
};

}  // namespace framewick
