// One read of a video: opens it with FFmpeg, fills the basic information and
// decodes the first picture into a fitted DIB. FFmpeg stays in the .cpp.
#pragma once

#include "Mostrel.h"

#include <QString>

#include <memory>

class MostrelReader {
 public:
  MostrelReader(MIInterruptCallback interrupt, void* opaque);
  ~MostrelReader();

  // Opens url and reads the stream parameters into info (fields it cannot
  // read keep their value). S_OK, or the failure status.
  HRESULT open(const QString& url, MIMediaBasicInfo* info);
  // The first picture fitted into the box as a new DIB; null on failure
  // with the reason in *status.
  HGLOBAL thumbnail(int boxWidth, int boxHeight, HRESULT* status);

 private:
  MostrelReader(const MostrelReader&) = delete;
  MostrelReader& operator=(const MostrelReader&) = delete;

  class Private;
  std::unique_ptr<Private> d;
};
