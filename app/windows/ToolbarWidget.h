// The right-hand control panel of the camera page, placed against the
// preview. The page connects its buttons through Form().
#pragma once

#include <QWidget>

class COrvCameraMainPage;
class IToolbar;

class CToolbarWidget : public QWidget {
  Q_OBJECT

 public:
  // topOffset: the height of the page's title bar (0 without one).
  CToolbarWidget(QWidget* anchor, COrvCameraMainPage* page, int topOffset);

  void AdjustPosition();
  // Gives the tool bar a native window of its own (a child window of the
  // page), made without an alpha channel; see MakeOpaqueChildWindow.
  void MakeNativeWindow();
  IToolbar* Form() const { return m_form; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  IToolbar* m_form = nullptr;
  QWidget* m_anchor = nullptr;
  int m_topOffset = 0;
};
