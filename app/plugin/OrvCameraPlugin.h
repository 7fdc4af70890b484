// The plug-in COM object through which a media host embeds the camera page
// in a window of its own, takes snapshots of it, and opens the help pane
// with its search in a second window. GUI thread (the server's apartment).
#pragma once

#include "IOrvPlugin.h"

#include <QObject>
#include <QPointer>
#include <QString>

class HelpWebView;
class Transaction;
class TransactionThread;

class COrvCameraPlugin
  : public QObject,
    public CUnknown,
    public IDispatchImpl<IOrvCameraPlugin, &IID_IOrvCameraPlugin, &LIBID_OrvCameraPluginLib, 1, 0>,
    public IOrvPlugin {
  Q_OBJECT

 public:
  COrvCameraPlugin(IUnknown* outer, HRESULT* hr);
  ~COrvCameraPlugin() override;

  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

  // Creation function for the class factory (aggregation allowed).
  static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv);
  // Called with true when an object is created and false when it goes, so
  // the server module can keep the process up while objects live.
  static void SetModuleLockHook(void (*hook)(bool lock));
  // Registrar scripts of the AppID and of the class (%APPID%, %MODULE%).
  static QString AppIdRegistryScript();
  static QString ClassRegistryScript();

  // IOrvPlugin
  STDMETHODIMP SetHostContext(int context) override;
  STDMETHODIMP DestroyPage() override;
  STDMETHODIMP ShowPage(HWND parent) override;
  STDMETHODIMP ShowPageEx(HWND parent, int, int, int, int) override;
  STDMETHODIMP HidePage() override;
  STDMETHODIMP ResizePage(int x, int y, int width, int height) override;
  STDMETHODIMP OpenHelp(HWND parent) override;
  STDMETHODIMP CloseHelp() override;
  STDMETHODIMP SearchHelp(LPCWSTR text) override;
  STDMETHODIMP HelpBack() override;
  STDMETHODIMP HelpForward() override;
  STDMETHODIMP ResizeHelp(int x, int y, int width, int height) override;
  STDMETHODIMP StubA(int) override;
  STDMETHODIMP StubB() override;
  STDMETHODIMP StubC(int) override;
  STDMETHODIMP StubD(int, int, int, int) override;
  STDMETHODIMP GetPageSnapshot(SAFEARRAY** jpeg, VARIANT_BOOL prepare, int width, int height,
                               int) override;
  STDMETHODIMP HidePage2(int) override;
  STDMETHODIMP SetBackgroundImage(LPCWSTR path, int) override;
  STDMETHODIMP GetPageWindow(HWND* window) override;
  STDMETHODIMP QueryFlagA(short* flag) override;
  STDMETHODIMP QueryFlagB(short* flag) override;

  HelpWebView* HelpView() const { return m_helpView; }
  QString BackgroundStyle() const { return m_backgroundStyle; }

 private slots:
  void DoSearchInHelp(Transaction* item);

 private:
  void CreatePageIfNone();

  TransactionThread* m_helpWorker = nullptr;
  // The pane can be deleted behind the object's back (its host window
  // closing); the guarded pointer then reads null.
  QPointer<HelpWebView> m_helpView;
  int m_hostContext = 0;
  QString m_backgroundStyle;
};
