#include "InstanceMutex.h"

#include <QRegExp>
#include <QtGlobal>
#include <QString>

#include <atomic>

namespace {
std::atomic<CInstanceMutex*> g_programGuard{nullptr};
}  // namespace

void SetProgramInstanceGuard(CInstanceMutex* guard) { g_programGuard.store(guard); }

void ReleaseProgramInstanceGuard() {
  if (CInstanceMutex* guard = g_programGuard.exchange(nullptr)) guard->Release();
}

bool IsWindowsVersionAtLeast(DWORD major, DWORD minor, WORD servicePackMajor) {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExW(&info)) return false;
  if (info.dwPlatformId == 1)  // the 9x platform
    return info.dwMajorVersion > major ||
           (info.dwMajorVersion == major && info.dwMinorVersion >= minor);
  if (info.dwPlatformId != VER_PLATFORM_WIN32_NT) return false;
  if (info.dwMajorVersion != major) return info.dwMajorVersion > major;
  if (info.dwMinorVersion != minor) return info.dwMinorVersion > minor;
  int servicePack = 0;
  QRegExp pattern(QStringLiteral("Service Pack (\\d+)"));
  if (pattern.indexIn(QString::fromUtf16(info.szCSDVersion)) == 0)
    servicePack = pattern.cap(1).toInt();
  return servicePack >= servicePackMajor;
}

CInstanceMutex::CInstanceMutex(const WCHAR* path) {
  QString text;
  if (path) {
    text = QString::fromUtf16(path);
  } else {
    WCHAR module[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    text = QString::fromUtf16(module);
  }
  text = text.toLower();
  // Windows paths carry ':' and '\'; ours carry '/'.
  for (QChar& c : text)
    if (c == QLatin1Char(':') || c == QLatin1Char('\\') || c == QLatin1Char('/'))
      c = QLatin1Char('_');
  win32::wcopy(m_localName, sizeof(m_localName) / sizeof(WCHAR), text + QStringLiteral("local"));
  QString global = IsWindowsVersionAtLeast(5, 0, 0) ? QStringLiteral("Global\\") + text : text;
  if (global.size() > MAX_PATH) global.truncate(MAX_PATH - 1);
  win32::wcopy(m_globalName, sizeof(m_globalName) / sizeof(WCHAR), global);
}

CInstanceMutex::~CInstanceMutex() {
  CInstanceMutex* self = this;
  g_programGuard.compare_exchange_strong(self, nullptr);
  Release();
}

int CInstanceMutex::IsOtherInstanceRunning() {
  m_globalMutex = CreateMutexW(nullptr, FALSE, m_globalName);
  const DWORD globalError = GetLastError();
  m_localMutex = CreateMutexW(nullptr, FALSE, m_localName);
  const DWORD localError = GetLastError();
  if (globalError == ERROR_SUCCESS && m_globalMutex) return 0;
  if (globalError == ERROR_ALREADY_EXISTS && m_globalMutex) return 1;
  if (globalError == ERROR_ACCESS_DENIED && !m_globalMutex) {
    // Both names refused means no runtime folder of ours could be had at
    // all, which says nothing about another instance: run unguarded rather
    // than end without a word.
    if (!m_localMutex && localError == ERROR_ACCESS_DENIED) {
      qWarning("ZeloCamera: no private runtime folder; running without the single-instance guard");
      return -1;
    }
    return localError == ERROR_ALREADY_EXISTS ? 1 : 2;
  }
  return -1;
}

bool CInstanceMutex::IsHeldElsewhere() const {
  for (const WCHAR* name : {m_globalName, m_localName}) {
    if (HANDLE held = OpenMutexW(0, FALSE, name)) {
      CloseHandle(held);
      return true;
    }
  }
  return false;
}

// The names go with the last handle. A process whose main has returned may
// still linger (a thread stuck in a read of a folder that does not answer
// ends only when the read does): closed here, the guard lets a new start
// run as the first instance meanwhile.
void CInstanceMutex::Release() {
  for (HANDLE* mutex : {&m_localMutex, &m_globalMutex}) {
    if (!*mutex) continue;
    ReleaseMutex(*mutex);  // never owned: this only reports so
    CloseHandle(*mutex);
    *mutex = nullptr;
  }
}
