/*
 * Settings arrive from any thread under the lock, and each change queues updateSurface on the GUI
 * thread, which places the surface and publishes its size. The stream thread renders only while
 * wantedSize is non-empty, and deliver marks an image pending until takeImage fetches it at paint
 * time.
 */
#include "PreviewSink.h"

#include "MessagePoster.h"
#include "PreviewSurface.h"

#include <QApplication>

namespace framewick {

PreviewSink::~PreviewSink() = default;

void PreviewSink::setOwner(HWND owner) {
  {
    QMutexLocker locker(&m_lock);
    m_owner = owner;
  }
  // The queued call holds a shared pointer, which keeps the sink alive until it runs; the sink
  // must already be owned by a shared_ptr.
  auto self = shared_from_this();
  runOnGuiThread([self] { self->updateSurface(); });
}

void PreviewSink::setOwnerRect(const QRect& rect) {
  {
    QMutexLocker locker(&m_lock);
    m_ownerRect = rect;
  }
  auto self = shared_from_this();
  runOnGuiThread([self] { self->updateSurface(); });
}

void PreviewSink::setShown(bool shown) {
  {
    QMutexLocker locker(&m_lock);
    m_shown = shown;
    if (!shown) m_image = QImage();
  }
  auto self = shared_from_this();
  runOnGuiThread([self] { self->updateSurface(); });
}

void PreviewSink::setRotation(int degrees) {
  QMutexLocker locker(&m_lock);
  m_rotation = degrees;
}

int PreviewSink::rotation() const {
  QMutexLocker locker(&m_lock);
  return m_rotation;
}

void PreviewSink::release() {
  {
    QMutexLocker locker(&m_lock);
    m_owner = nullptr;
    m_shown = false;
  }
  auto self = shared_from_this();
  runOnGuiThread([self] { self->updateSurface(); });
}

QSize PreviewSink::wantedSize() const {
  QMutexLocker locker(&m_lock);
  // While an image is pending, the size is empty, so the stream makes no new one.
  if (!m_shown || m_pending) return QSize();
  return m_surfaceSize;
}

void PreviewSink::deliver(const QImage& image) {
  {
    QMutexLocker locker(&m_lock);
    if (!m_shown) return;
    m_image = image;
    m_pending = true;
  }
  auto self = shared_from_this();
  runOnGuiThread([self] {
    if (self->m_surface) self->m_surface->update();
  });
}

QImage PreviewSink::takeImage() {
  QMutexLocker locker(&m_lock);
  m_pending = false;
  return m_image;
}

QWidget* PreviewSink::surface() const { return m_surface.data(); }

// Creates, places or removes the surface to match owner, rectangle and the
// shown state.
void PreviewSink::updateSurface() {
  HWND owner;
  QRect rect;
  bool shown;
  {
    QMutexLocker locker(&m_lock);
    owner = m_owner;
    rect = m_ownerRect;
    shown = m_shown;
  }
  // A surface of a former owner is deleted; the QPointer then reads null, and a new surface is
  // made under the new owner.
  if (m_surface && m_surfaceOwner != owner) delete m_surface.data();
  QWidget* ownerWidget = owner && qobject_cast<QApplication*>(QCoreApplication::instance())
                             ? win32::widgetOf(owner)
                             : nullptr;
  if (!ownerWidget) {
    QMutexLocker locker(&m_lock);
    m_surfaceSize = QSize();
    return;
  }
  if (!m_surface) {
    m_surface = new PreviewSurface(shared_from_this(), ownerWidget);
    m_surfaceOwner = owner;
  }
  m_surface->setGeometry(rect);
  m_surface->setVisible(shown && !rect.isEmpty());
  QMutexLocker locker(&m_lock);
  m_surfaceSize = shown ? rect.size() : QSize();
  // Clearing pending lets the stream render at the new size even if the last image was never
  // painted.
  m_pending = false;
}

}  // namespace framewick
