// The road a capture engine builds for the preview and for stills: the
// camera's frames are pushed into the push-source filter, turned for the
// display and mirrored by the transform filter (which loads the flip
// plug-in into its effect group 0), and taken off the transform's output by
// a sink. Stills are the transform's snapshots. The filters are made by
// class id through the COM stand-in; their libraries register themselves on
// first use.
//
// Threads: pass() runs on the stream thread; the settings and snapshot()
// may come from any thread.
#pragma once

#include "Frame.h"

#include <QString>

#include <mutex>
#include <vector>

struct IBaseFilter;
struct IFrameFeed;
struct IFrameOutputControl;
struct IMediaSample;
struct IMemAllocator;
struct IVideoOrientation;
struct IEffectGroupChain;

namespace dshow {
class FilterGraph;
class GraphSink;
}  // namespace dshow

namespace framewick {

class FilterRoad {
 public:
  FilterRoad();
  ~FilterRoad();
  FilterRoad(const FilterRoad&) = delete;
  FilterRoad& operator=(const FilterRoad&) = delete;

  // Display rotation, clockwise degrees (0, 90, 180, 270).
  void setRotation(int clockwiseDegrees);
  // Mirrors through the named flip plug-in, or stops mirroring.
  void setMirror(const QString& plugin, bool on);

  // Builds the road for frames of this size unless it is built already.
  void prepare(int width, int height);
  // Runs one camera frame through the road; out (unless null: only the
  // snapshot is wanted) receives the frame as it leaves the transform
  // filter (turned and mirrored). False when the road cannot be built or
  // the frame did not come through.
  bool pass(const Frame& in, Frame* out);
  // The last frame that passed, as a packed bottom-up 24-bit DIB; empty
  // when no frame passed yet.
  std::vector<uint8_t> snapshot();

 private:
  bool ensureBuilt(int width, int height);                         // m_lock held
  bool build(int width, int height);                               // m_lock held
  void tearDown();                                                 // m_lock held
  void applyMirror();                                              // m_lock held
  bool feed(const Frame& in);                                      // m_lock held
  void takeOutput(IMediaSample* sample, const void* changedType);  // stream thread

  std::mutex m_lock;
  // Guarded by m_lock.
  int m_rotation = 0;  // the transform's own: counter-clockwise degrees
  QString m_mirrorPlugin;
  bool m_mirror = false;
  QString m_loadedMirror;  // the plug-in in effect group 0
  int m_width = 0;
  int m_height = 0;
  dshow::FilterGraph* m_graph = nullptr;
  IBaseFilter* m_source = nullptr;
  IBaseFilter* m_transform = nullptr;
  dshow::GraphSink* m_sink = nullptr;
  IFrameFeed* m_feed = nullptr;
  IVideoOrientation* m_orientation = nullptr;
  IEffectGroupChain* m_effects = nullptr;
  IFrameOutputControl* m_output = nullptr;
  IMemAllocator* m_allocator = nullptr;
  // Set by the sink's callback on the stream thread during pass().
  Frame* m_target = nullptr;
  int m_outWidth = 0;
  int m_outHeight = 0;
  bool m_delivered = false;
};

}  // namespace framewick
