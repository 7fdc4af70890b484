// A modal pad for entering field values on a touch screen, with the
// system's touch keyboard up while it is shown. Changed values reach the
// owner through sigText4Index.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <QVector>

class ICTextInPutWidgetClass;

// One field handed to the pad.
struct EditBoxRecord {
  QString name;
  QString text;
  bool singleLine = false;  // one-line integer field, else multi-line text
  bool allowEmpty = true;
  bool password = false;
  int maximum = 100;
  int minimum = 0;
};

class CTextInPutWidget : public QDialog {
  Q_OBJECT

 public:
  // geometry: where the pad places itself each time it is shown.
  CTextInPutWidget(const QRect& geometry, QWidget* parent);

  void SetEditBoxList(const QVector<EditBoxRecord>& boxes);
  void SetCurrentIndex(int index);
  QVector<EditBoxRecord> EditBoxes() const { return m_boxes; }
  ICTextInPutWidgetClass* Form() const { return m_form; }

  static void ShowTouchKeyboard();
  static void CloseTouchKeyboard();

 signals:
  void sigText4Index(QString text, int index);

 public slots:
  void sltUpdateParentTextEditContent();
  void btnDoneClicked();
  void btnPreviousEditBoxClicked();
  void btnNextEditBoxClicked();
  void btnRestoreClicked();
  void sltEditingTextChanged();
  void sltAdjustSizeAndPos();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  bool HasCurrent() const { return m_current >= 0 && m_current < m_boxes.size(); }
  QString EditorText() const;
  void SetEditorText(const QString& text);
  void LoadCurrentBox();
  void CommitCurrentBox();
  void UpdateNavigation();

  ICTextInPutWidgetClass* m_form = nullptr;
  QVector<EditBoxRecord> m_boxes;
  int m_current = 0;
  QRect m_geometry;
};
