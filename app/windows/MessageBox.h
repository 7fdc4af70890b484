// The program's modal message box over a screen mask. While it is open an
// embedding host hears that the page is busy; it hears "free" on every
// close, the Esc key included.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QString>

class IMessageBoxClass;
class IUIFactory;
struct IOrvPluginHost;

class CMessageBox : public QDialog {
  Q_OBJECT

 public:
  // Button sets of SetContent.
  enum { OkCancel = 0, YesNo = 1, OkOnly = 2 };
  // Results of ShowModal.
  enum { ResultClose = 0, ResultOk = 1, ResultCancel = 2, ResultYes = 3, ResultNo = 4 };

  // host: the embedding host (not referenced; may be null).
  CMessageBox(QWidget* parent, IOrvPluginHost* host);
  ~CMessageBox() override;

  // Stored; applied when the box is shown.
  void SetContent(int buttonSet, const QString& title, const QString& text);
  // Runs the box modally over a mask of its parent; returns the result code.
  int ShowModal();

  IMessageBoxClass* Form() const { return m_form; }
  // Centred on the window of the mask parent and kept within the work area
  // of the screen; done at every show and, while shown, whenever the mask
  // parent moves or changes size or a display changes.
  void PlaceWithinReach();

 public slots:
  void hide();
  void slot_inPopEffectFinished();
  void slot_outPopEffectFinished();
  void slot_ClickButtonClose();
  void slot_ClickButtonOK();
  void slot_ClickButtonCancel();
  void slot_ClickButtonYes();
  void slot_ClickButtonNo();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Finish(int result);
  void TellHostFree();

  IMessageBoxClass* m_form = nullptr;
  // A box lives for one question: it frees its factory and form with itself.
  IUIFactory* m_factory = nullptr;
  QPoint m_dragOrigin;
  int m_buttonSet = 0;
  QString m_title;
  QString m_text;
  IOrvPluginHost* m_host = nullptr;
  QWidget* m_maskParent = nullptr;
  bool m_hostBusy = false;
};
