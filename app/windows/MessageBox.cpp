/*
 * Builds a modal message box from a factory it owns, showing the title, text and button set given
 * to SetContent before the show. ShowModal marks the host busy and shows a screen mask over the
 * mask parent while exec runs. Each button stores its result and hides the box. Both hide and done
 * tell the host it is free, but only once per busy mark. Dragging the title label moves the box.
 * While the box is visible, it follows the mask parent's geometry and display changes.
 */
#include "MessageBox.h"

#include "IOrvPluginHost.h"
#include "MUICtrler.h"
#include "ScreenMaskDlg.h"
#include "WindowPattern.h"
#include "WorkArea.h"

#include "pavisk/IUIFactory.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <memory>

CMessageBox::CMessageBox(QWidget* parent, IOrvPluginHost* host)
  : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_host(host), m_maskParent(parent) {
  m_factory = MUICtrler::GetInstance()->CreateUIFactory();
  m_form = m_factory->create_MessageBoxClass();
  m_form->setupUi(this);
  setAttribute(Qt::WA_TranslucentBackground);
  m_form->get_lbTitle()->installEventFilter(this);
  connect(m_form->get_btnClose(), SIGNAL(clicked()), this, SLOT(slot_ClickButtonClose()));
  connect(m_form->get_pushButton_OK(), SIGNAL(clicked()), this, SLOT(slot_ClickButtonOK()));
  connect(m_form->get_pushButton_Cancel(), SIGNAL(clicked()), this, SLOT(slot_ClickButtonCancel()));
  connect(m_form->get_pushButton_Yes(), SIGNAL(clicked()), this, SLOT(slot_ClickButtonYes()));
  connect(m_form->get_pushButton_No(), SIGNAL(clicked()), this, SLOT(slot_ClickButtonNo()));
  const auto follow = [this] {
    if (isVisible()) PlaceWithinReach();
  };
  if (parent) FollowScreenGeometry(parent, this, follow);
  FollowDisplayChanges(this, follow);
}

CMessageBox::~CMessageBox() {
  m_form->get_lbTitle()->removeEventFilter(this);
  m_form->release();  // the form object only; its widgets go with the box
  // The factory is handed back only after the form it made has been released.
  MUICtrler::GetInstance()->DestroyUIFactory(m_factory);
}

void CMessageBox::SetContent(int buttonSet, const QString& title, const QString& text) {
  m_buttonSet = buttonSet;
  m_title = title;
  m_text = text;
}

int CMessageBox::ShowModal() {
  if (m_host) {
    m_host->SetBusy(-1);
    // m_hostBusy pairs this call with a single SetBusy(0) in TellHostFree, although both hide and
    // done call it.
    m_hostBusy = true;
  }
  // The mask lives only as long as exec runs and is deleted when ShowModal returns.
  std::unique_ptr<ScreenMaskDlg> mask(new ScreenMaskDlg(m_maskParent));
  mask->SetFrontWindow(this);
  mask->show();
  return exec();
}

void CMessageBox::hide() {
  // QWidget::hide goes through QDialog's setVisible, which ends a running exec with the result
  // that Finish set before.
  QWidget::hide();
  TellHostFree();
}

void CMessageBox::slot_inPopEffectFinished() {
  ScreenMaskDlg mask(m_maskParent);
  mask.SetFrontWindow(this);
  mask.show();
  exec();
}

void CMessageBox::slot_outPopEffectFinished() {}

void CMessageBox::slot_ClickButtonClose() { Finish(ResultClose); }
void CMessageBox::slot_ClickButtonOK() { Finish(ResultOk); }
void CMessageBox::slot_ClickButtonCancel() { Finish(ResultCancel); }
void CMessageBox::slot_ClickButtonYes() { Finish(ResultYes); }
void CMessageBox::slot_ClickButtonNo() { Finish(ResultNo); }

void CMessageBox::Finish(int result) {
  setResult(result);
  hide();
}

// Every road that ends the box (a button, Esc, a close from outside) passes
// here, so the host is told that the page is free again.
void CMessageBox::done(int result) {
  QDialog::done(result);
  TellHostFree();
}

void CMessageBox::TellHostFree() {
  // A second call does nothing, and so does a call with no host or for a box shown without
  // ShowModal.
  if (!m_host || !m_hostBusy) return;
  m_hostBusy = false;
  m_host->SetBusy(0);
}

void CMessageBox::PlaceWithinReach() {
  adjustPosition(m_maskParent);
  KeepWithinWorkArea(this);
}

void CMessageBox::showEvent(QShowEvent* event) {
  m_form->get_lbTitle()->setText(m_title);
  m_form->get_txtText()->setText(m_text);
  QPushButton* ok = m_form->get_pushButton_OK();
  QPushButton* cancel = m_form->get_pushButton_Cancel();
  QPushButton* yes = m_form->get_pushButton_Yes();
  QPushButton* no = m_form->get_pushButton_No();
  // All four buttons are hidden first, so a button set with no case here leaves only the close
  // button.
  for (QPushButton* button : {ok, cancel, yes, no}) button->hide();
  switch (m_buttonSet) {
    case OkCancel:
      ok->show();
      cancel->show();
      break;
    case YesNo:
      yes->show();
      no->show();
      break;
    case OkOnly:
      ok->show();
      break;
    default:
      break;
  }
  QDialog::showEvent(event);
  // Here the box is only kept within the work area. Its placement against the mask parent comes
  // from PlaceWithinReach, when the parent or a display changes while the box is visible.
  KeepWithinWorkArea(this);
}

bool CMessageBox::eventFilter(QObject* watched, QEvent* event) {
  // An event that HandleTitleDrag consumes is stopped here. m_dragOrigin carries its state from
  // one event to the next.
  if (watched == m_form->get_lbTitle() &&
      HandleTitleDrag(this, m_form->get_lbTitle(), event, &m_dragOrigin))
    return true;
  return QDialog::eventFilter(watched, event);
}
