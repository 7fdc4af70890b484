// The capture button bar (take photo, record, photo/video switch) that
// floats at the right edge of the full-screen window.
#pragma once

#include <QDialog>

class COrvCameraMainPage;
class IRecSnapForm;
class QTimeLine;

class CFunctionBtnCat : public QDialog {
  Q_OBJECT

 public:
  CFunctionBtnCat(QWidget* anchor, COrvCameraMainPage* page, QWidget* parent);
  ~CFunctionBtnCat() override;

  void AdjustPosition();
  void SetPanelHeight(int height) { m_panelHeight = height; }
  void DisableButtons(bool disable);
  void SetRecordState(bool recording);
  void SetRecordFocus(bool focus);
  // A non-empty text restarts the fade and shows the text on the photo
  // button; an empty one clears the text.
  void SetCountdownText(const QString& text, bool fadeOut);

  IRecSnapForm* Form() const { return m_form; }
  QTimeLine* TextAnimation() const { return m_textAnimation; }

 signals:
  void PreviewModeChanged(bool photo);
  void TakePhotoClick();

 public slots:
  void btnPhotoToggled(bool checked);
  void btnVideoToggled(bool checked);
  void slotPreviewModeChanged(bool photo);
  void ChangeTextColor(int alpha);
  void FinishAnimation();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void StartTextAnimation(bool fadeOut);
  void ShowRecordButton();

  IRecSnapForm* m_form = nullptr;
  QWidget* m_anchor = nullptr;
  QTimeLine* m_textAnimation = nullptr;
  int m_panelHeight = 0;
};
