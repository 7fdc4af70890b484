// One open image of the framework: a libjpeg-turbo decompressor reading
// from a framework stream, plus the MP index found in its first "MPF"
// APP2 segment. Used by one thread at a time.
#pragma once

#include <memory>

#include "kelFileIO.h"

class KelIODecoder {
 public:
  KelIODecoder();
  ~KelIODecoder();
  KelIODecoder(const KelIODecoder&) = delete;
  KelIODecoder& operator=(const KelIODecoder&) = delete;

  // Reads the image's headers at the stream's current position and fills
  // the open record. KELIO_OK or a failure code; after a failure only the
  // destructor may be called.
  int32_t open(KelIOStream* stream, KelIOOpenRecord* record);
  int32_t enumerate(KelIOInfoHandler handler, void* context) const;
  int32_t start(const KelIOReadRecord& record);
  // Rows delivered, or -1.
  int32_t readRows(uint8_t* buffer, int32_t rows, int32_t stride);

 private:
  struct Private;
  std::unique_ptr<Private> d;
};
