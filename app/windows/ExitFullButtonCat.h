// The full-screen overlay in the bottom-right corner of the full-screen
// window: two detail texts (countdown or recording time) over the picture.
#pragma once

#include <QDialog>

class IExitFullButton;

class CExitFullButtonCat : public QDialog {
  Q_OBJECT

 public:
  // escReceiver: the object whose OnEscClicked() the Esc key calls.
  CExitFullButtonCat(QWidget* anchor, QObject* escReceiver, QWidget* parent);

  void SetDetailText(const QString& detail1, const QString& detail2);
  void AdjustPosition();
  IExitFullButton* Form() const { return m_form; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  IExitFullButton* m_form = nullptr;
  QWidget* m_anchor = nullptr;
};
