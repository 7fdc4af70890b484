// The recording overlay: a title and three detail labels, left of the
// record button.
#pragma once

#include <QDialog>

class IRecordDetail;

class CRecordDetailCat : public QDialog {
  Q_OBJECT

 public:
  CRecordDetailCat(QWidget* anchor, QWidget* parent);

  void AdjustPosition();
  // Non-empty texts replace their label's; empty ones leave it.
  void SetDetailText(const QString& title, const QString& detail1, const QString& detail2Left,
                     const QString& detail2Right);

  IRecordDetail* Form() const { return m_form; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  IRecordDetail* m_form = nullptr;
  QWidget* m_anchor = nullptr;
};
