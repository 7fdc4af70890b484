#include "FrameStream.h"

#include "FramePluginChain.h"
#include "PreviewSink.h"

#include "Orientation.h"

#include <com/apartment.h>

#include <chrono>

namespace framewick {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kInterval = std::chrono::microseconds(1000000 / FrameStream::kFramesPerSecond);

int64_t nowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

}  // namespace

FrameStream::FrameStream(std::unique_ptr<CameraSource> source, FramePluginChain& chain,
                         std::shared_ptr<PreviewSink> preview, StreamListener& listener)
  : m_source(std::move(source)),
    m_chain(chain),
    m_preview(std::move(preview)),
    m_listener(listener) {
  m_thread = std::thread([this] { run(); });
}

FrameStream::~FrameStream() {
  stop();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

bool FrameStream::start(QSize size) {
  stop();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_lost) return false;
  }
  if (!m_source->start(size)) return false;
  prepareRoad(size);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_size = size;
    m_running = true;
    m_latest = nullptr;  // a frame of the former size is no still of this one
  }
  m_wake.notify_all();
  return true;
}

// The preview road is built before the first frame (on a thread of its own
// with COM, while the stream thread is idle), so that no frame of a running
// stream, nor a recording started right away, waits for the filters to load.
void FrameStream::prepareRoad(QSize size) {
  std::thread([this, size] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    m_road.prepare(size.width(), size.height());
    CoUninitialize();
  }).join();
}

void FrameStream::stop() {
  std::unique_lock<std::mutex> lock(m_mutex);
  const bool wasRunning = m_running;
  m_running = false;
  m_stillSize = QSize();
  m_wake.notify_all();
  m_frameArrived.notify_all();
  m_idleChanged.wait(lock, [this] { return m_idle; });
  lock.unlock();
  if (wasRunning) m_source->stop();
}

bool FrameStream::running() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_running;
}

QSize FrameStream::size() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_size;
}

FramePtr FrameStream::latestFrame(std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_frameArrived.wait_for(lock, limit, [this] { return m_latest || !m_running || m_lost; });
  return m_latest;
}

bool FrameStream::requestStill(QSize size) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_running || size.isEmpty()) return false;
  m_stillSize = size;
  return true;
}

void FrameStream::setRotation(int degrees) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rotation = degrees;
  }
  m_road.setRotation(degrees);
}

// Takes effect with the next frame (see mirrorOnce).
void FrameStream::setMirror(const QString& plugin, bool on) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_mirror = on;
  m_mirrorPlugin = plugin;
}

// Whether the road and the recorder mirror this frame: the flip control
// asks for it and the frame plug-ins do not mirror through the same
// plug-in already (it is one object per process: both would mirror, and
// the picture would come out as it went in).
bool FrameStream::mirrorOnce(bool wanted, const QString& plugin) {
  const bool mirror = wanted && !m_chain.contains(plugin);
  if (mirror != m_roadMirrors) {
    m_road.setMirror(plugin, mirror);
    m_roadMirrors = mirror;
  }
  return mirror;
}

std::vector<uint8_t> FrameStream::stillFromRoad(const Frame& frame) {
  if (!m_road.pass(frame, nullptr)) return {};
  return m_road.snapshot();
}

int FrameStream::rotation() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_rotation;
}

void FrameStream::setConsumer(std::shared_ptr<FrameConsumer> consumer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_consumer = std::move(consumer);
}

void FrameStream::markLost() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lost = true;
  }
  m_wake.notify_all();
  m_frameArrived.notify_all();
}

bool FrameStream::lost() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_lost;
}

void FrameStream::run() {
  // The filters of the preview road are made on this thread.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  runFrames();
  CoUninitialize();
}

void FrameStream::runFrames() {
  std::unique_lock<std::mutex> lock(m_mutex);
  Clock::time_point due = Clock::now();
  for (;;) {
    if (!m_running || m_quit) {
      m_idle = true;
      m_idleChanged.notify_all();
      m_wake.wait(lock, [this] { return m_quit || m_running; });
      if (m_quit) break;
      m_idle = false;
      due = Clock::now();
    }
    if (!m_source->paced()) {
      if (m_wake.wait_until(lock, due, [this] { return m_quit || !m_running || m_lost; }) &&
          !m_lost)
        continue;
      due += kInterval;
      // After a long stall, start counting again instead of catching up.
      if (due < Clock::now() - kInterval) due = Clock::now();
    }
    const QSize size = m_size;
    const bool lost = m_lost;
    lock.unlock();
    const bool ok = !lost && produceFrame(size);
    if (!ok) m_listener.streamDeviceLost();
    lock.lock();
    if (!ok) {
      m_lost = true;
      m_running = false;
    }
  }
}

// The camera's frame goes through the frame plug-ins to the recorder
// (mirrored like the preview, not turned: a recording keeps the camera's
// size); the preview and stills take it through the filter road (turned and
// mirrored there), or, when the road cannot take it, as it is. Frames that
// no preview image and no still wants skip the road.
bool FrameStream::produceFrame(QSize size) {
  FramePtr frame = m_pool.acquire(size.width(), size.height());
  frame->timestampUs = nowUs();
  if (!m_source->read(*frame)) return false;
  frame->index = m_count++;
  m_chain.apply(*frame);
  bool mirror;
  QString mirrorPlugin;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    mirror = m_mirror;
    mirrorPlugin = m_mirrorPlugin;
  }
  // The road mirrors as asked before the frame becomes the latest one: a
  // still taken of it at once passes the same road.
  mirror = mirrorOnce(mirror, mirrorPlugin);
  std::shared_ptr<FrameConsumer> consumer;
  int rotation;
  QSize stillSize;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_latest = frame;
    consumer = m_consumer;
    rotation = m_rotation;
    stillSize = m_stillSize;
    m_stillSize = QSize();
  }
  m_frameArrived.notify_all();
  if (consumer) consumer->push(mirror ? mirroredCopy(*frame) : frame);
  const QSize wanted = m_preview->wantedSize();
  const bool stillOfFrame = !stillSize.isEmpty() && stillSize == size;
  const bool passed = (!wanted.isEmpty() || stillOfFrame) &&
                      m_road.pass(*frame, wanted.isEmpty() ? nullptr : &m_roadFrame);
  if (!stillSize.isEmpty()) takeStill(*frame, stillSize, rotation, passed);
  if (!wanted.isEmpty()) showPreview(passed ? m_roadFrame : *frame, passed ? 0 : rotation, wanted);
  return true;
}

// The flip plug-in's mirror, on a copy: the frame itself goes on to the
// road, which mirrors it there.
FramePtr FrameStream::mirroredCopy(const Frame& frame) {
  FramePtr copy = m_pool.acquire(frame.width, frame.height);
  copy->index = frame.index;
  copy->timestampUs = frame.timestampUs;
  copy->data = frame.data;
  MirrorYuy2(copy->data.data(), copy->stride(), copy->width, copy->height);
  return copy;
}

void FrameStream::takeStill(const Frame& frame, QSize size, int rotation, bool passedRoad) {
  std::vector<uint8_t> dib;
  if (size != QSize(frame.width, frame.height))
    dib = stillAtOtherSize(frame, size, rotation);
  else if (passedRoad)
    dib = m_road.snapshot();
  else
    dib = m_converter.toDib(frame, rotation);
  m_listener.streamStillTaken(dib);
}

// A still the camera renders at another size goes through the road too
// (which is built again for its size, and for the next preview frame): the
// flip plug-in is one object per process, so a second road would share it.
std::vector<uint8_t> FrameStream::stillAtOtherSize(const Frame& frame, QSize size, int rotation) {
  Frame still;
  if (!m_source->renderStill(frame, size, still)) return {};
  m_chain.apply(still);
  if (m_road.pass(still, nullptr)) return m_road.snapshot();
  return m_converter.toDib(still, rotation);
}

void FrameStream::showPreview(const Frame& frame, int rotationLeft, QSize wanted) {
  const QImage image = m_converter.toPreview(frame, wanted, rotationLeft);
  if (!image.isNull()) m_preview->deliver(image);
}

}  // namespace framewick
