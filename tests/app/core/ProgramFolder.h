// A private program folder for one test: every file of the real program
// folder linked in, "Camera.conf" copied so a test may change it. The
// Windows stand-in and the settings then see this folder as the program's.
#pragma once

#include "DeviceConfigInfoMgr.h"
#include "StringTable.h"

#include "framewick/FramewickTest.h"

#include <windows.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

class ProgramFolder {
 public:
  ProgramFolder() {
    const QDir bin(QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")));
    const QDir here(m_dir.path());
    for (const QString& entry : bin.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (entry == QLatin1String("Camera.conf"))
        QFile::copy(bin.filePath(entry), here.filePath(entry));
      else
        QFile::link(bin.filePath(entry), here.filePath(entry));
    }
    QFile::setPermissions(here.filePath(QStringLiteral("Camera.conf")),
                          QFile::ReadOwner | QFile::WriteOwner);
    win32::setProgramPathOverride(here.filePath(QStringLiteral("ZeloCamera")));
    ReleaseCameraConf();
  }
  ~ProgramFolder() {
    ReleaseCameraConf();
    win32::setProgramPathOverride(QString());
  }

  QString path() const { return m_dir.path(); }

  // Changes a Camera.conf value for the rest of the test.
  void setConf(const QString& key, const QVariant& value) {
    ReleaseCameraConf();
    {
      QSettings conf(QDir(m_dir.path()).filePath(QStringLiteral("Camera.conf")),
                     QSettings::IniFormat);
      conf.setValue(key, value);
    }
    ReleaseCameraConf();
  }

 private:
  QTemporaryDir m_dir;
};

// Gives the capture engine stand-in the cameras described by json.
inline bool ConfigureEngine(const QString& json) {
  HMODULE engine = LoadLibraryW(u"Framewick.dll");
  if (!engine) return false;
  auto configure =
      reinterpret_cast<FramewickTestConfigureFn>(GetProcAddress(engine, FRAMEWICK_TEST_CONFIGURE));
  const bool done = configure && configure(json.toUtf8().constData()) == 0;
  FreeLibrary(engine);
  return done;
}
