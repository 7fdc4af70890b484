// The About panel: program name, a second line and the version, floating
// 10 pixels to the left of its anchor.
#pragma once

#include <QDialog>

class IFormAbout;

class CAboutDetailCat : public QDialog {
  Q_OBJECT

 public:
  CAboutDetailCat(QWidget* anchor, QWidget* parent);

  // Non-empty texts replace their label's.
  void SetDetailText(const QString& title, const QString& second, const QString& version);
  void AdjustPosition();
  IFormAbout* Form() const { return m_form; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  IFormAbout* m_form = nullptr;
  QWidget* m_anchor = nullptr;
  QWidget* m_parent = nullptr;
};
