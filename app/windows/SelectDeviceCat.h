// The camera switch: one button for the outward camera (device index 0)
// and one for the inward camera (device index 1).
#pragma once

#include <QDialog>

class COrvCameraMainPage;
class ISelectDeviceClass;

class CSelectDeviceCat : public QDialog {
  Q_OBJECT

 public:
  // currentIndex below 1 checks the outward button, else the inward one.
  CSelectDeviceCat(QWidget* anchor, COrvCameraMainPage* page, QWidget* parent, int currentIndex);
  ~CSelectDeviceCat() override;

  void AdjustPosition();
  int GetCurrentDevice() const;
  int GetForwardDevice() const { return m_forwardIndex; }
  int GetBackwardDevice() const { return m_backwardIndex; }
  // Moves the panel into parent beside a new anchor (a dialog of its own in
  // full screen, a sub-window otherwise) and shows it.
  void SetAnchor(QWidget* anchor, QWidget* parent, bool fullScreen);
  // Height of the embedding host's desktop-wide window, or 0.
  int GetHostScreenHeight() const;

  ISelectDeviceClass* Form() const { return m_form; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ISelectDeviceClass* m_form = nullptr;
  int m_forwardIndex = 0;
  int m_backwardIndex = 1;
  QWidget* m_anchor = nullptr;
};
