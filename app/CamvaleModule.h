// The program's COM executable module: registration switches, the class
// objects of its object map, the server lock count with its shutdown
// monitor, and the program's message loop (server or stand-alone mode).
#pragma once

#include <objbase.h>

#include <QString>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class COrvCameraMainPage;

// One class of the module's object map.
struct CamvaleObjectEntry {
  CLSID clsid;
  com::CreateFunction create;
  // The class's registration script (%MODULE% and %APPID% are replaced).
  QString (*registryScript)();
  // Told when the module starts (true) and ends (false); may be null.
  void (*objectMain)(bool starting);
};

// The object map; classes add themselves before main (static registration).
QVector<CamvaleObjectEntry>& CamvaleObjectMap();
bool AddCamvaleObjectEntry(const CamvaleObjectEntry& entry);

template <class T>
class CQtAtlExeModuleT {
 public:
  CQtAtlExeModuleT();
  virtual ~CQtAtlExeModuleT();

  virtual LONG Lock();
  virtual LONG Unlock();
  virtual LONG GetLockCount();
  virtual void AddCommonRGSReplacements(com::Registrar* registrar);

  HRESULT WinMain(int argc, char** argv, int showCommand);
  bool ParseCommandLine(const WCHAR* commandLine, HRESULT* result);
  HRESULT Run(int argc, char** argv, int showCommand);
  HRESULT PreMessageLoop(int showCommand);
  HRESULT PostMessageLoop();
  bool StartMonitor();
  void MonitorShutdown();

  HRESULT RegisterServer(bool perUser);
  HRESULT UnregisterServer(bool perUser);

  // Test hooks: the idle time before the server ends and the pause after
  // the loop (5000 and 1000 ms).
  void SetTimings(DWORD timeout, DWORD pause) {
    m_timeout = timeout;
    m_pause = pause;
  }
  DWORD MainThreadId() const { return m_mainThreadId; }

 protected:
  HRESULT UpdateAppIdScript(bool add);
  HRESULT UpdateClassScripts(bool add);
  HRESULT UsePerUserRegistration();
  void SignalShutdownEvent();

  std::atomic<LONG> m_lockCount{0};
  DWORD m_mainThreadId = 0;
  DWORD m_timeout = 5000;
  DWORD m_pause = 1000;
  bool m_delayShutdown = true;
  std::atomic<bool> m_activity{false};
  bool m_comInitialized = false;
  QVector<DWORD> m_cookies;
  // The shutdown event (auto-reset), guarded by m_eventLock.
  std::mutex m_eventLock;
  std::condition_variable m_eventSignal;
  bool m_eventSet = false;
  bool m_monitorRunning = false;
  std::thread m_monitor;
};

class CCamvaleModule : public CQtAtlExeModuleT<CCamvaleModule> {
 public:
  CCamvaleModule() = default;
  ~CCamvaleModule() override = default;

  void RunMessageLoop(int argc, char** argv);
  void AddCommonRGSReplacements(com::Registrar* registrar) override;
};

// The module of the process.
CCamvaleModule& CamvaleModule();

// Whether the module's COM initialisation failed.
extern bool g_camvaleInitFailed;
// "-Embedding" as the first argument, ignoring case.
bool IsServerModeStart(int argc, char** argv);
// The stand-alone page's mode string: the arguments after the first, joined by "|".
QString JoinModeString(int argc, char** argv);
