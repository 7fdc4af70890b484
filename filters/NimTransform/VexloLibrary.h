// The optional outside colour library of the transform filter, loaded when
// present beside the running program or beside this module.
#pragma once

#include <memory>

#include "FrameConverter.h"

class VexloLibrary {
 public:
  // Looks for "Vexlo.dll" in the program folder, then in this module's
  // folder, loads it and resolves its conversion function; writes which
  // converters the filter uses as a debug text.
  VexloLibrary();
  // Frees the library.
  ~VexloLibrary();
  VexloLibrary(const VexloLibrary&) = delete;
  VexloLibrary& operator=(const VexloLibrary&) = delete;

  bool isLoaded() const;
  // The conversion function; null when the library is absent.
  nim::VxColorSpaceConvFn convert() const;

 private:
  struct Private;
  std::unique_ptr<Private> d;
};
