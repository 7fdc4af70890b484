// A black panel that plays the snapshot transition over the preview after
// a photo: the picture closes to a band and opens again, or fades.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QTimeLine;

class TransitionPanel : public QWidget {
  Q_OBJECT

 public:
  // Modes of the transition.
  enum { Close = 1, Open = 2, CloseThenOpen = 3, FadeOut = 4, FadeIn = 5 };

  explicit TransitionPanel(QWidget* parent);
  ~TransitionPanel() override;

  // Parameters, set before each start.
  void SetMode(int mode) { m_mode = mode; }
  void SetSnapshot(const QPixmap& snapshot) { m_snapshot = snapshot; }
  void SetSize(const QSize& size) { m_size = size; }
  void SetPosition(const QPoint& position) { m_position = position; }
  void SetDuration(int milliseconds) { m_duration = milliseconds; }

  void StartTransition();

  QRect Band() const { return m_targetBand; }
  QTimeLine* TimeLine() const { return m_timeLine; }

 signals:
  void finished();

 public slots:
  void frameChanged(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect CloseBand(int value) const;
  QRect OpenBand(int value) const;

  int m_mode = CloseThenOpen;
  QPixmap m_snapshot;
  QSize m_size;
  QPoint m_position;
  int m_duration = 1000;
  QRect m_targetBand;
  QRect m_sourceBand;
  QTimeLine* m_timeLine = nullptr;
};
