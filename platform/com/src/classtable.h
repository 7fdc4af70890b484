// Private: the registered class objects and the loaded in-process servers.
#pragma once

#include "com/activation.h"

#include <QString>

namespace com {
namespace detail {

// Finds a registered class object usable for clsContext and returns it
// AddRef'ed in *object; false when none. Single-use entries are withdrawn.
bool takeRegisteredClassObject(REFCLSID clsid, DWORD clsContext, IUnknown** object);

// Asks the in-process server at `path` for the class object of clsid
// (loading the library when needed).
HRESULT inprocClassObject(const QString& path, REFCLSID clsid, REFIID riid, void** ppv);

}  // namespace detail
}  // namespace com
