// The registrar: applies registration scripts to the registry.
//
// A script names root keys (HKCR, HKCU, HKLM or their long names), each
// followed by a braced list of keys:
//
//   HKCR
//   {
//     NoRemove CLSID
//     {
//       ForceRemove {C18C74E8-5648-4172-B03C-744D111B2D25} = s 'My Class'
//       {
//         InprocServer32 = s '%MODULE%'
//         {
//           val ThreadingModel = s 'Both'
//         }
//       }
//     }
//   }
//
// A key may carry a default value (`= s 'text'`, `= d 5`, `= b 0A1B`) and a
// braced list of subkeys and named values (`val Name = s 'text'`). Names and
// texts may be quoted with '...' ('' is one quote). %NAME% is replaced by the
// value given with addReplacement (%% is one percent sign).
// Flags: NoRemove (the key stays on unregistration; its contents are still
// processed), ForceRemove (the key's whole tree is deleted before it is
// written, and removed on unregistration), Delete (the key is deleted on
// registration; nothing on unregistration). On unregistration other keys are
// removed when no subkey is left in them.
//
// The whole script is parsed before anything is written: a script with an
// error changes nothing (DISP_E_EXCEPTION, lastError() says where).
#pragma once

#include "com/comdefs.h"

#include <QString>

#include <memory>

namespace com {

class Registrar {
 public:
  Registrar();
  ~Registrar();
  Registrar(const Registrar&) = delete;
  Registrar& operator=(const Registrar&) = delete;

  void addReplacement(const QString& name, const QString& value);
  void clearReplacements();

  HRESULT registerScript(const QString& script);
  HRESULT unregisterScript(const QString& script);

  // Description of the last parse error; empty after a success.
  QString lastError() const;

 private:
  class Private;
  std::unique_ptr<Private> d;
};

}  // namespace com
