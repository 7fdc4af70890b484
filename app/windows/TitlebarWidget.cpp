/*
 * Builds the page's title bar from a form made by the form factory and turns its buttons into
 * window-state changes of the page. Help and About go straight to the page's slots. Minimise,
 * maximise/restore and close pass through this widget's slots, and each of those slots does
 * nothing without a page. AdjustPosition runs on every show and pins the bar to the page's
 * top-left at the page's full width.
 */
#include "TitlebarWidget.h"

#include "CoreDeps.h"
#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"
#include "pavisk/TouchPushButton.h"

#include <QLabel>
#include <QPixmap>

// setupUi must follow create so the getters below return the form's buttons. The icon is set only
// when the resource loads, scaled to fit 40x40 with its aspect kept: 128x96 becomes 40x30.
TitlebarWidget::TitlebarWidget(COrvCameraMainPage* page) : QWidget(page), m_page(page) {
  m_form = NewFormFactory()->create_TitlebarWidget();
  m_form->setupUi(this);
  const QPixmap icon(
      QStringLiteral(":/WebCam/UI Resources/Home Screen/view area/view_thumbnail_camera.png"));
  if (!icon.isNull())
    m_form->get_lbPluginIcon()->setPixmap(
        icon.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  // Without a page, Help and About stay unconnected; the window buttons are still wired, but their
  // slots return early.
  if (page) {
    connect(m_form->get_btnHelp(), SIGNAL(clicked()), page, SLOT(slot_btnHelpClicked()));
    connect(m_form->get_btnAbout(), SIGNAL(clicked()), page, SLOT(slot_btnAboutClicked()));
  }
  connect(m_form->get_btnWinMode(), SIGNAL(clicked()), this, SLOT(sltWinModeChanged()));
  connect(m_form->get_btnMinWin(), SIGNAL(clicked()), this, SLOT(onMinimize()));
  connect(m_form->get_btnCloseWin(), SIGNAL(clicked()), this, SLOT(onClose()));
}

void TitlebarWidget::AdjustPosition() {
  if (!m_page) return;
  move(0, 0);
  resize(m_page->width(), height());
}

void TitlebarWidget::showEvent(QShowEvent* event) {
  AdjustPosition();
  QWidget::showEvent(event);
}

void TitlebarWidget::onWindowStateChanged(Qt::WindowStates states) {
  // Checked means restored: a page that is neither maximised nor full screen checks the button,
  // and either of those states unchecks it.
  m_form->get_btnWinMode()->setChecked(!(states & (Qt::WindowMaximized | Qt::WindowFullScreen)));
}

void TitlebarWidget::onMinimize() {
  if (m_page) m_page->showMinimized();
}

void TitlebarWidget::onMaximize() {
  if (m_page) m_page->showMaximized();
}

void TitlebarWidget::onNormalize() {
  if (m_page) m_page->showNormal();
}

void TitlebarWidget::onClose() {
  if (m_page) m_page->CloseWindow();
}

void TitlebarWidget::sltWinModeChanged() {
  if (!m_page) return;
  // Full screen counts as maximised here, so the toggle takes a full-screen page to normal rather
  // than to maximised.
  if (m_page->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
    m_page->showNormal();
  else
    m_page->showMaximized();
}
