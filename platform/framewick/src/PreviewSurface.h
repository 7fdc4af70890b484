// The child widget that shows the preview inside the owner window. Lives on
// the GUI thread; paints the latest image its sink holds.
#pragma once

#include <QWidget>

#include <memory>

namespace framewick {

class PreviewSink;

class PreviewSurface : public QWidget {
  Q_OBJECT
 public:
  PreviewSurface(std::shared_ptr<PreviewSink> sink, QWidget* owner);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<PreviewSink> m_sink;
};

}  // namespace framewick
