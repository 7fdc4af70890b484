// The camera page's own title bar: icon, title, logo, About, Help,
// minimise, maximise/restore and close.
#pragma once

#include <QWidget>

class COrvCameraMainPage;
class ITitlebarWidget;

class TitlebarWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TitlebarWidget(COrvCameraMainPage* page);

  // Spans the page's width at its top.
  void AdjustPosition();
  ITitlebarWidget* Form() const { return m_form; }

 public slots:
  // The page calls this from its changeEvent.
  void onWindowStateChanged(Qt::WindowStates states);
  void onMinimize();
  void onMaximize();
  void onNormalize();
  void onClose();
  void sltWinModeChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ITitlebarWidget* m_form = nullptr;
  COrvCameraMainPage* m_page = nullptr;
};
