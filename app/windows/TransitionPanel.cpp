/*
 * Animates a snapshot over the preview with a QTimeLine. Each frame picks the band of the snapshot
 * to show for the mode, or the window opacity for the fades, then repaints. Mode, snapshot, size,
 * position and duration must be set before StartTransition, which reads them once to build the
 * frame range and geometry. The end is reported through the panel's own finished signal, forwarded
 * from the time line.
 */
#include "TransitionPanel.h"

#include <windows.h>

#include <QPainter>
#include <QTimeLine>

TransitionPanel::TransitionPanel(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint) {
  setStyleSheet(QStringLiteral("QWidget{background-color: rgb(0, 0, 0);}"));
}

TransitionPanel::~TransitionPanel() {
  hide();
  if (m_timeLine) {
    // No finished() may reach anyone from a panel that is going away.
    m_timeLine->disconnect(this);
    if (m_timeLine->state() == QTimeLine::Running) m_timeLine->stop();
  }
  delete m_timeLine;
}

void TransitionPanel::StartTransition() {
  // Deleting the old time line first means a restart never leaves two time lines driving
  // frameChanged.
  delete m_timeLine;
  m_timeLine = new QTimeLine(m_duration, this);
  connect(m_timeLine, SIGNAL(frameChanged(int)), this, SLOT(frameChanged(int)));
  connect(m_timeLine, SIGNAL(finished()), this, SIGNAL(finished()));
  m_timeLine->setEasingCurve(QEasingCurve::Linear);
  // The fades (modes above CloseThenOpen) run frames 0 to 100 as percent opacity; the band modes
  // run 0 to the height, so a frame value is a pixel offset.
  m_timeLine->setFrameRange(0, m_mode > CloseThenOpen ? 100 : m_size.height());
  setGeometry(m_position.x(), m_position.y(), m_size.width(), m_size.height());
  raise();
  BringWindowToTop(win32::hwndOf(this));
  m_timeLine->start();
}

QRect TransitionPanel::CloseBand(int value) const {
  // Both edges move in by value: at height 480 and value 100, the band covers rows 100 to 380 and
  // is 280 high.
  return QRect(0, value, m_size.width(), m_size.height() - 2 * value);
}

QRect TransitionPanel::OpenBand(int value) const {
  const int h = m_size.height();
  // OpenBand(v) equals CloseBand(h - v), so the band widens as value grows: at height 480 and
  // value 380, it covers rows 100 to 380.
  return QRect(0, h - value, m_size.width(), h - 2 * (h - value));
}

void TransitionPanel::frameChanged(int value) {
  const QRect whole(0, 0, m_size.width(), m_size.height());
  QRect band;
  switch (m_mode) {
    case Close:
      band = CloseBand(value);
      break;
    case Open:
      band = OpenBand(value);
      break;
    case CloseThenOpen:
      // Over the first half of the duration the frame values run from 0 to h/2 and close the band.
      // Over the second half they run from h/2 to h and open it again through OpenBand.
      band = (m_timeLine && m_timeLine->currentTime() < m_duration / 2) ? CloseBand(value)
                                                                        : OpenBand(value);
      break;
    case FadeOut:
      band = whole;
      setWindowOpacity((100 - value) / 100.0);
      break;
    case FadeIn:
      band = whole;
      setWindowOpacity(value / 100.0);
      break;
    default:
      break;
  }
  m_targetBand = band;
  // Source and target are the same rect, so the snapshot is drawn unscaled, each band in its own
  // place.
  m_sourceBand = band;
  update();
  // The panel first appears with the first frame, already showing that frame's band.
  if (!isVisible()) show();
}

void TransitionPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Everything outside the band stays black, and with no snapshot the panel is plain black.
  painter.fillRect(rect(), QColor(0, 0, 0, 255));
  if (!m_snapshot.isNull()) painter.drawPixmap(m_targetBand, m_snapshot, m_sourceBand);
}
