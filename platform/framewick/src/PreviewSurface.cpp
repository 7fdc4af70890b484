/*
 * Draws the image taken from the sink on each paint, stretched to the widget when the sizes
 * differ, and fills black when the sink has none.
 */
#include "PreviewSurface.h"

#include "PreviewSink.h"

#include <QPainter>

namespace framewick {

PreviewSurface::PreviewSurface(std::shared_ptr<PreviewSink> sink, QWidget* owner)
  : QWidget(owner), m_sink(std::move(sink)) {
  // Every paint covers the whole rect, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PreviewSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QImage image = m_sink->takeImage();
  if (image.isNull()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  if (image.size() == size())
    painter.drawImage(0, 0, image);
  else
    painter.drawImage(rect(), image);
}

}  // namespace framewick
