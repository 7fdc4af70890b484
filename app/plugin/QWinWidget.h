// A Qt widget that lives inside a native window that Qt did not create
// (a window of the media host). It becomes a child window of that parent,
// hands the keyboard focus across the border with Tab and Shift+Tab, and
// keeps the parent disabled while a modal top-level window of its children
// is up.
#pragma once

#include "GestureWidget.h"

class QWinWidget : public GestureWidget {
  Q_OBJECT

 public:
  QWinWidget(HWND parentWindow, QObject* parent = nullptr, Qt::WindowFlags flags = {});
  ~QWinWidget() override;

  void show();
  void center();
  void showCentered();
  HWND parentWindow() const { return m_parentWindow; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool winEvent(MSG* message, long* result) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void init();
  void saveFocus();
  void resetFocus();

  HWND m_parentWindow = nullptr;
  HWND m_previousFocus = nullptr;
  bool m_reenableParent = false;
};
