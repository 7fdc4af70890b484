// Access to the forms library: every window of the program gets a new form
// factory here and builds its form from it. GUI thread only.
#pragma once

#include <windows.h>

#include <QString>

class IUIFactory;

class MUICtrler {
 public:
  virtual ~MUICtrler();

  // The process-wide instance, created on first use and never deleted. Each
  // call sets the forms library's file name again.
  static MUICtrler* GetInstance();

  // A new factory of the forms library on every call (the caller keeps it).
  IUIFactory* CreateUIFactory();
  // Hands a factory back to the forms library.
  void DestroyUIFactory(IUIFactory* factory);

  QString FileName() const { return m_fileName; }

 private:
  MUICtrler() = default;

  QString m_fileName;
  static MUICtrler* s_instance;
};
