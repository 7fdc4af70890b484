// The snapshot overlay: title, detail line and the large self-timer
// countdown, left of the take-photo button.
#pragma once

#include <QDialog>

class IFrameDetail;
class QTimeLine;

class CSnapDetailCat : public QDialog {
  Q_OBJECT

 public:
  CSnapDetailCat(QWidget* anchor, QWidget* parent);
  ~CSnapDetailCat() override;

  void AdjustPosition();
  void ShowTimeLabel(bool show);
  // Non-empty texts replace their label's; a time text restarts the fade.
  void SetDetailText(const QString& title, const QString& time, const QString& detail,
                     bool fadeOut);

  IFrameDetail* Form() const { return m_form; }
  QTimeLine* TextAnimation() const { return m_textAnimation; }

 public slots:
  void ChangeTextColor(int alpha);
  void FinishAnimation();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void StartTextAnimation(bool fadeOut);

  IFrameDetail* m_form = nullptr;
  QWidget* m_anchor = nullptr;
  QTimeLine* m_textAnimation = nullptr;
};
