// Hand-over of preview images from the stream thread to the GUI thread, and
// the surface widget's place in the owner window. The stream thread asks
// wantedSize() and, when it is not empty, delivers one image; while an image
// waits to be painted no further one is made, so a slow GUI never piles up
// work and the stream never waits for it.
#pragma once

#include <windows.h>

#include <QImage>
#include <QMutex>
#include <QPointer>
#include <QRect>

#include <memory>

namespace framewick {

class PreviewSurface;

class PreviewSink : public std::enable_shared_from_this<PreviewSink> {
 public:
  ~PreviewSink();

  // Any thread. The surface follows on the GUI thread.
  void setOwner(HWND owner);
  void setOwnerRect(const QRect& rect);  // in the owner window's client coordinates
  void setShown(bool shown);
  void setRotation(int degrees);
  int rotation() const;
  // Removes the surface (GUI thread, queued when called elsewhere).
  void release();

  // Stream thread: the size to render at, empty when nothing is wanted now.
  QSize wantedSize() const;
  void deliver(const QImage& image);

  // GUI thread: the image to paint; marks it taken.
  QImage takeImage();
  QWidget* surface() const;  // GUI thread

 private:
  void updateSurface();  // GUI thread

  mutable QMutex m_lock;
  HWND m_owner = nullptr;  // guarded by m_lock
  QRect m_ownerRect;       // guarded by m_lock
  bool m_shown = false;    // guarded by m_lock
  bool m_pending = false;  // guarded by m_lock: an image waits for paint
  int m_rotation = 0;      // guarded by m_lock
  QImage m_image;          // guarded by m_lock
  QSize m_surfaceSize;     // guarded by m_lock: size of the placed surface

  QPointer<PreviewSurface> m_surface;  // GUI thread only
  HWND m_surfaceOwner = nullptr;       // GUI thread only
};

}  // namespace framewick
