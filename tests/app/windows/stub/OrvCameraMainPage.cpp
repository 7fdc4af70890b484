/*
 * Counts pages as they are built and destroyed, notes on destruction whether the toolbar's record
 * button was still checked, and records what reaches the page for the tests to read: close
 * requests, mouse presses and native messages.
 */
#include "OrvCameraMainPage.h"

#include "ToolbarWidget.h"

#include "pavisk/IToolbar.h"

#include <QEvent>
#include <QPushButton>

int COrvCameraMainPage::liveCount = 0;
bool COrvCameraMainPage::recordingWhenDeleted = false;

COrvCameraMainPage::COrvCameraMainPage(int value, QWidget* parent, Qt::WindowFlags flags, QString)
  : win32::MessageWidget<QWidget>(parent, flags), hostValue(value) {
  ++liveCount;
}

COrvCameraMainPage::~COrvCameraMainPage() {
  // With no toolbar made through GetToolbarForm, this is false.
  recordingWhenDeleted = m_toolbar && m_toolbar->Form()->get_btnRecord()->isChecked();
  --liveCount;
}

bool COrvCameraMainPage::CloseWindow() {
  ++closeRequests;
  log << QStringLiteral("CloseWindow");
  if (duringCloseQuestion) duringCloseQuestion();
  return true;
}

IToolbar* COrvCameraMainPage::GetToolbarForm() {
  // Built on first use with the page as both arguments and offset 0; later calls return the same
  // toolbar's form.
  if (!m_toolbar) m_toolbar = new CToolbarWidget(this, this, 0);
  return m_toolbar->Form();
}

bool COrvCameraMainPage::event(QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress) postedMouse << e->type();
  return win32::MessageWidget<QWidget>::event(e);
}

bool COrvCameraMainPage::winEvent(MSG* message, long*) {
  messages << message->message;
  // Returning false lets the message go on to normal handling after it is recorded.
  return false;
}
