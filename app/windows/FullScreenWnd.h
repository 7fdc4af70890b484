// The full-screen window: black, frameless, covering the whole monitor it
// lies on. The page moves the live preview into it while it is shown; a
// click, a double click or Esc leaves it.
#pragma once

#include <windows.h>

#include <QDialog>

class CExitFullButtonCat;
class CMonitorCtrl;
class COrvCameraMainPage;
class IFullScreenWnd;

class CFullScreenWnd : public QDialog {
  Q_OBJECT

 public:
  CFullScreenWnd(QWidget* previewFrame, COrvCameraMainPage* page);
  ~CFullScreenWnd() override;

  // Fills the monitor nearest to the window again and re-places the overlay.
  void AdjustPosition();
  // Passed to the overlay once it exists; lost before the first show.
  void SetDetailText(const QString& detail1, const QString& detail2);
  // Whether the overlay shows while the window is visible.
  void ShowDetailPanel(bool show);

  CExitFullButtonCat* Overlay() const { return m_overlay; }

 signals:
  void signalFullScreenSwithed(BOOL fullScreen);
  void signalRefreshVideo();

 public slots:
  void btnNormalScreenClicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillMonitor();
  void RaisePanels();

  IFullScreenWnd* m_form = nullptr;
  COrvCameraMainPage* m_page = nullptr;
  CExitFullButtonCat* m_overlay = nullptr;
  bool m_showOverlay = false;
  CMonitorCtrl* m_monitor = nullptr;
  QWidget* m_previewFrame = nullptr;
};
