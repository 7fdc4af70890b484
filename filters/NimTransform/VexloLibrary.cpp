/*
 * Loads the optional colour library at construction and looks up its VxColorSpaceConv function,
 * keeping the module loaded until destruction. The library is searched first under
 * win32::programFolder(), then beside the module holding this code. isLoaded is true only when the
 * function was found, and the debug string tells which conversion path the filter will use.
 */
#include "VexloLibrary.h"

#include <windows.h>

#include <QFileInfo>
#include <QString>

#include <dlfcn.h>

struct VexloLibrary::Private {
  HMODULE module = nullptr;
  nim::VxColorSpaceConvFn convert = nullptr;
};

namespace {

const char kLibraryName[] = "Vexlo.dll";

// The folder of the library holding this code, with a trailing '/'.
QString ownModuleFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ownModuleFolder), &info) || !info.dli_fname)
    return QString();
  return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + '/';
}

// The first candidate whose library file exists, or an empty string.
QString findLibrary() {
  // The order of the candidates sets the search order; the first path that
  // win32::resolveLibraryPath resolves wins.
  const QString candidates[] = {win32::programFolder() + kLibraryName,
                                ownModuleFolder() + kLibraryName};
  for (const QString& candidate : candidates)
    if (!win32::resolveLibraryPath(candidate).isEmpty()) return candidate;
  return QString();
}

}  // namespace

VexloLibrary::VexloLibrary() : d(new Private) {
  const QString path = findLibrary();
  if (!path.isEmpty()) d->module = LoadLibraryW(reinterpret_cast<LPCWSTR>(path.utf16()));
  // A library that loads without the export leaves convert null, so isLoaded is false while the
  // module still stays loaded until destruction.
  if (d->module)
    d->convert =
        reinterpret_cast<nim::VxColorSpaceConvFn>(GetProcAddress(d->module, "VxColorSpaceConv"));
  if (d->convert) {
    OutputDebugStringA("NimTransform : VxConv");
  } else {
    OutputDebugStringA("NimTransform : CSConv");
  }
}

VexloLibrary::~VexloLibrary() {
  if (d->module) FreeLibrary(d->module);
}

bool VexloLibrary::isLoaded() const { return d->convert != nullptr; }

nim::VxColorSpaceConvFn VexloLibrary::convert() const { return d->convert; }
