/*
 * Makes the frameless, translucent tool bar from its form, with an Esc shortcut routed to the
 * page. AdjustPosition keeps the bar against the anchor's right edge below the top offset and runs
 * again on every show.
 */
#include "ToolbarWidget.h"

#include "CoreDeps.h"
#include "WindowPattern.h"

#include "pavisk/IUIFactory.h"

CToolbarWidget::CToolbarWidget(QWidget* anchor, COrvCameraMainPage* page, int topOffset)
  : QWidget(page, Qt::FramelessWindowHint), m_anchor(anchor), m_topOffset(topOffset) {
  setAttribute(Qt::WA_TranslucentBackground);
  m_form = NewFormFactory()->create_Toolbar();
  m_form->setupUi(this);
  AddEscShortcut(this, page, SLOT(OnEscClicked()));
}

void CToolbarWidget::AdjustPosition() {
  if (!m_anchor) return;
  // Right-aligned: with an anchor of 1280x720, a width of 200 and an offset of 40, the bar goes to
  // (1080, 40) at height 680.
  move(m_anchor->width() - width(), m_topOffset);
  resize(width(), m_anchor->height() - m_topOffset);
}

void CToolbarWidget::MakeNativeWindow() {
  // destroy() drops the current native window, so winId() makes a new one with WA_NativeWindow set
  // while the translucent background is off.
  MakeOpaqueChildWindow(this, [this] {
    destroy();
    setAttribute(Qt::WA_NativeWindow);
    winId();
  });
}

void CToolbarWidget::showEvent(QShowEvent* event) {
  AdjustPosition();
  QWidget::showEvent(event);
}

void CToolbarWidget::hideEvent(QHideEvent* event) { QWidget::hideEvent(event); }
