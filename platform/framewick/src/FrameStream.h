// The stream thread of one opened camera: reads frames at 30 per second
// while running, passes them through the frame plug-ins and hands them to
// the preview, a waiting still request and the recorder. Idle (blocked, no
// work) while stopped.
#pragma once

#include "CameraSource.h"
#include "FilterRoad.h"
#include "Frame.h"
#include "FrameConverter.h"

#include <QSize>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace framewick {

class FramePluginChain;
class PreviewSink;

// Receives stream events on the stream thread.
class StreamListener {
 public:
  virtual void streamDeviceLost() = 0;
  virtual void streamStillTaken(const std::vector<uint8_t>& dib) = 0;

 protected:
  ~StreamListener() = default;
};

// Takes frames for encoding; push must not block.
class FrameConsumer {
 public:
  virtual ~FrameConsumer() = default;
  virtual void push(const FramePtr& frame) = 0;
};

class FrameStream {
 public:
  static constexpr int kFramesPerSecond = 30;

  FrameStream(std::unique_ptr<CameraSource> source, FramePluginChain& chain,
              std::shared_ptr<PreviewSink> preview, StreamListener& listener);
  ~FrameStream();

  // Starts the camera at size and the frame flow; false when the camera
  // refuses or is lost. A running stream is restarted at the new size.
  bool start(QSize size);
  // Stops the flow; on return no frame is in flight.
  void stop();
  bool running() const;
  QSize size() const;

  // The last frame that went through the plug-ins. A running stream that
  // has no frame since its start yet is waited for, up to limit (a camera
  // takes a moment after its start before it delivers); null then.
  FramePtr latestFrame(std::chrono::milliseconds limit) const;
  // The next frame becomes a still of this size; false when not running.
  bool requestStill(QSize size);
  void setRotation(int degrees);
  int rotation() const;
  // Mirrors the preview and stills through the named flip plug-in, which
  // the transform filter loads, and the recorder's frames with the same
  // mirror: the transform sits between the camera and everything after it.
  // While the frame plug-ins hold that plug-in, they mirror already.
  void setMirror(const QString& plugin, bool on);
  // The frame (of the stream's size) through the preview road as a packed
  // DIB (turned and mirrored); empty when the road cannot take it.
  std::vector<uint8_t> stillFromRoad(const Frame& frame);
  void setConsumer(std::shared_ptr<FrameConsumer> consumer);
  // The device is gone: the flow stops and reports it once.
  void markLost();
  bool lost() const;

 private:
  void run();
  void runFrames();
  void prepareRoad(QSize size);
  bool produceFrame(QSize size);
  bool mirrorOnce(bool wanted, const QString& plugin);
  FramePtr mirroredCopy(const Frame& frame);
  void takeStill(const Frame& frame, QSize size, int rotation, bool passedRoad);
  std::vector<uint8_t> stillAtOtherSize(const Frame& frame, QSize size, int rotation);
  void showPreview(const Frame& frame, int rotationLeft, QSize wanted);

  std::unique_ptr<CameraSource> m_source;  // used by the stream thread while running
  FramePluginChain& m_chain;
  std::shared_ptr<PreviewSink> m_preview;
  StreamListener& m_listener;
  FrameConverter m_converter;  // stream thread only
  FramePool m_pool;            // stream thread only
  FilterRoad m_road;           // frames pass on the stream thread
  Frame m_roadFrame;           // stream thread only: the road's output
  int64_t m_count = 0;         // stream thread only
  bool m_roadMirrors = false;  // stream thread only

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_idleChanged;
  mutable std::condition_variable m_frameArrived;
  bool m_quit = false;     // guarded by m_mutex
  bool m_running = false;  // guarded by m_mutex
  bool m_idle = true;      // guarded by m_mutex
  bool m_lost = false;     // guarded by m_mutex
  QSize m_size;            // guarded by m_mutex
  QSize m_stillSize;       // guarded by m_mutex; empty: no still wanted
  int m_rotation = 0;      // guarded by m_mutex
  bool m_mirror = false;   // guarded by m_mutex
  QString m_mirrorPlugin;  // guarded by m_mutex
  FramePtr m_latest;       // guarded by m_mutex; null until the first frame after a start
  std::shared_ptr<FrameConsumer> m_consumer;  // guarded by m_mutex
  std::thread m_thread;
};

}  // namespace framewick
