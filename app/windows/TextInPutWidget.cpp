/*
 * A pad that edits a list of fields one at a time. Each show loads the current field into a line
 * editor or a text editor, places the pad at its stored rectangle and opens the system touch
 * keyboard. Done and the previous and next buttons write the edited text back into the list.
 * sigText4Index fires only when the text changed. Fields that may not be empty disable done and
 * navigation while their editor is empty. Hiding or closing sends the keyboard a close.
 */
#include "TextInPutWidget.h"

#include "WinExtras.h"
#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"

#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

const int kKeyboardSearchTries = 100;

// Refuses a keystroke that makes the number greater than the maximum (the
// stock validator lets such numbers through as intermediate input).
class BoundedIntValidator : public QIntValidator {
 public:
  BoundedIntValidator(int minimum, int maximum, QObject* parent)
    : QIntValidator(minimum, maximum, parent) {}

  // With a maximum of 100, typing 150 can come back from the stock check as Intermediate. It is a
  // number above the top, so it is refused.
  State validate(QString& input, int& pos) const override {
    const State state = QIntValidator::validate(input, pos);
    bool number = false;
    const int value = input.toInt(&number);
    if (state == Intermediate && number && value > top()) return Invalid;
    return state;
  }
};

const WCHAR* KeyboardClass() {
  // The class looked for follows the same metric as the program ShowTouchKeyboard starts.
  return winx::GetSystemMetrics(SM_TABLETPC) ? u"IPTip_Main_Window" : u"OSKMainClass";
}

HWND FindKeyboard() {
  // Up to 100 lookups; null when none finds the window.
  for (int i = 0; i < kKeyboardSearchTries; ++i)
    if (HWND window = FindWindowW(KeyboardClass(), nullptr)) return window;
  return nullptr;
}

}  // namespace

CTextInPutWidget::CTextInPutWidget(const QRect& geometry, QWidget* parent)
  : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_geometry(geometry) {
  m_form = NewFormFactory()->create_CTextInPutWidgetClass();
  m_form->setupUi(this);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(m_form->get_btnDone(), SIGNAL(clicked()), this, SLOT(btnDoneClicked()));
  connect(m_form->get_btnDone2(), SIGNAL(clicked()), this, SLOT(btnDoneClicked()));
  connect(m_form->get_btnPreviousEditBox(), SIGNAL(clicked()), this,
          SLOT(btnPreviousEditBoxClicked()));
  connect(m_form->get_btnNextEditBox(), SIGNAL(clicked()), this, SLOT(btnNextEditBoxClicked()));
  connect(m_form->get_btnRestore(), SIGNAL(clicked()), this, SLOT(btnRestoreClicked()));
  connect(m_form->get_btnRestore2(), SIGNAL(clicked()), this, SLOT(btnRestoreClicked()));
  connect(m_form->get_txtEdBox(), SIGNAL(textChanged()), this, SLOT(sltEditingTextChanged()));
  connect(m_form->get_lnEdBox(), SIGNAL(textChanged(QString)), this, SLOT(sltEditingTextChanged()));
}

void CTextInPutWidget::SetEditBoxList(const QVector<EditBoxRecord>& boxes) { m_boxes = boxes; }

void CTextInPutWidget::SetCurrentIndex(int index) { m_current = index; }

QString CTextInPutWidget::EditorText() const {
  if (!HasCurrent()) return QString();
  // The current field's kind picks which of the two editors in the stacked widget holds its text.
  return m_boxes[m_current].singleLine ? m_form->get_lnEdBox()->text()
                                       : m_form->get_txtEdBox()->toPlainText();
}

void CTextInPutWidget::SetEditorText(const QString& text) {
  if (!HasCurrent()) return;
  if (m_boxes[m_current].singleLine)
    m_form->get_lnEdBox()->setText(text);
  else
    m_form->get_txtEdBox()->setPlainText(text);
}

void CTextInPutWidget::LoadCurrentBox() {
  if (!HasCurrent()) return;
  const EditBoxRecord& box = m_boxes[m_current];
  m_form->get_lbEdBoxName()->setText(box.name);
  if (!box.singleLine) {
    QTextEdit* editor = m_form->get_txtEdBox();
    m_form->get_stackedWidget()->setCurrentWidget(m_form->get_textEditPage());
    editor->setPlainText(box.text);
    editor->setFocus();
    // Selected so the first keystroke replaces the loaded text.
    editor->selectAll();
    return;
  }
  QLineEdit* editor = m_form->get_lnEdBox();
  m_form->get_stackedWidget()->setCurrentWidget(m_form->get_lineEditPage());
  editor->setEchoMode(box.password ? QLineEdit::Password : QLineEdit::Normal);
  // Each load sets a new validator bounded by that field's own range.
  editor->setValidator(new BoundedIntValidator(box.minimum, box.maximum, this));
  editor->setText(box.text);
  editor->setFocus();
  editor->selectAll();
}

void CTextInPutWidget::CommitCurrentBox() {
  if (!HasCurrent()) return;
  const QString text = EditorText();
  // An unchanged text emits nothing, so pressing done twice signals once.
  if (text == m_boxes[m_current].text) return;
  m_boxes[m_current].text = text;
  emit sigText4Index(text, m_current);
}

void CTextInPutWidget::UpdateNavigation() {
  if (!HasCurrent()) return;
  const EditBoxRecord& box = m_boxes[m_current];
  m_form->get_lbAttention()->setEnabled(box.allowEmpty);
  const bool valid = box.allowEmpty || !EditorText().isEmpty();
  // With three fields, index 2 disables next and index 0 disables previous. An empty editor in a
  // field that must be filled disables both.
  m_form->get_btnPreviousEditBox()->setEnabled(valid && m_current > 0);
  m_form->get_btnNextEditBox()->setEnabled(valid && m_current < m_boxes.size() - 1);
}

void CTextInPutWidget::sltUpdateParentTextEditContent() { CommitCurrentBox(); }

void CTextInPutWidget::btnDoneClicked() {
  CloseTouchKeyboard();
  CommitCurrentBox();
}

void CTextInPutWidget::btnPreviousEditBoxClicked() {
  // Checked against the button state, since the slot can also be called directly. This keeps the
  // index inside the list.
  if (!m_form->get_btnPreviousEditBox()->isEnabled()) return;
  CommitCurrentBox();
  --m_current;
  LoadCurrentBox();
  UpdateNavigation();
}

void CTextInPutWidget::btnNextEditBoxClicked() {
  if (!m_form->get_btnNextEditBox()->isEnabled()) return;
  CommitCurrentBox();
  ++m_current;
  LoadCurrentBox();
  UpdateNavigation();
}

void CTextInPutWidget::btnRestoreClicked() {
  if (HasCurrent()) SetEditorText(m_boxes[m_current].text);
}

void CTextInPutWidget::sltEditingTextChanged() {
  // Fields that allow empty never change the buttons here.
  if (!HasCurrent() || m_boxes[m_current].allowEmpty) return;
  const bool empty = EditorText().isEmpty();
  if (empty) {
    m_form->get_btnPreviousEditBox()->setEnabled(false);
    m_form->get_btnNextEditBox()->setEnabled(false);
  }
  m_form->get_btnDone()->setEnabled(!empty);
  m_form->get_btnDone2()->setEnabled(!empty);
  // Non-empty text sets navigation again by the field's position.
  if (!empty) UpdateNavigation();
}

void CTextInPutWidget::sltAdjustSizeAndPos() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  // Covers its parent exactly, in global coordinates, as the pad is a top-level dialog.
  move(parent->mapToGlobal(QPoint(0, 0)));
  resize(parent->size());
}

void CTextInPutWidget::showEvent(QShowEvent* event) {
  LoadCurrentBox();
  UpdateNavigation();
  // Every show returns the pad to the rectangle given to the constructor, whatever
  // sltAdjustSizeAndPos did before.
  move(m_geometry.topLeft());
  resize(m_geometry.size());
  QDialog::showEvent(event);
  ShowTouchKeyboard();
}

void CTextInPutWidget::hideEvent(QHideEvent* event) {
  m_form->get_btnPreviousEditBox()->setEnabled(false);
  m_form->get_btnNextEditBox()->setEnabled(false);
  CloseTouchKeyboard();
  QDialog::hideEvent(event);
}

void CTextInPutWidget::closeEvent(QCloseEvent* event) {
  CloseTouchKeyboard();
  QDialog::closeEvent(event);
}

void CTextInPutWidget::mousePressEvent(QMouseEvent* event) {
  // A click on the pad's background takes focus from both editors.
  m_form->get_txtEdBox()->clearFocus();
  m_form->get_lnEdBox()->clearFocus();
  QDialog::mousePressEvent(event);
}

void CTextInPutWidget::ShowTouchKeyboard() {
  const int width = winx::GetSystemMetrics(SM_CXFULLSCREEN);
  const int height = winx::GetSystemMetrics(SM_CYFULLSCREEN);
  const WCHAR* program = winx::GetSystemMetrics(SM_TABLETPC) ? u"tabtip.exe" : u"osk.exe";
  ShellExecuteW(nullptr, u"open", program, nullptr, nullptr, SW_SHOW);
  if (HWND keyboard = FindKeyboard())
    SetWindowPos(keyboard, nullptr, 0, height / 2, width, height / 2, SWP_NOSIZE | SWP_NOZORDER);
}

void CTextInPutWidget::CloseTouchKeyboard() {
  // Sends WM_CLOSE to the first keyboard window found; nothing is sent when no lookup finds one.
  if (HWND keyboard = FindKeyboard()) SendMessageW(keyboard, WM_CLOSE, 0, 0);
}
