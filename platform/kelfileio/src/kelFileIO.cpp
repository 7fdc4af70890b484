// The framework's calls over the image table.
#include "kelFileIO.h"

#include <new>

#include "KelIODecoder.h"
#include "KelIOImageTable.h"

namespace {

void setResult(int32_t* result, int32_t value) {
  if (result) *result = value;
}

}  // namespace

uint32_t kelIOOpenImage(uint32_t formatCode, KelIOStream* stream, KelIOOpenRecord* record,
                        uint32_t mode, int32_t* result) {
  // Argument errors are reported before format or mode, and nothing is allocated for them.
  if (!stream || !stream->Read || !record || record->size < sizeof(KelIOOpenRecord)) {
    setResult(result, KELIO_E_INVALID_ARG);
    return 0;
  }
  // A format code of 0 accepts any format, which here means JPEG.
  if ((formatCode != 0 && formatCode != KELIO_FORMAT_JPEG) || mode != KELIO_OPEN_READ) {
    setResult(result, KELIO_E_UNSUPPORTED);
    return 0;
  }
  // With nothrow, running out of memory becomes a result code instead of an exception crossing the
  // C interface.
  std::unique_ptr<KelIODecoder> decoder(new (std::nothrow) KelIODecoder);
  if (!decoder) {
    setResult(result, KELIO_E_NO_MEMORY);
    return 0;
  }
  const int32_t opened = decoder->open(stream, record);
  // The unique_ptr destroys the half-opened decoder on this return.
  if (opened != KELIO_OK) {
    setResult(result, opened);
    return 0;
  }
  // add returns 0 when no handle is left; the decoder it took is then destroyed, and the caller
  // gets KELIO_E_NO_MEMORY.
  const uint32_t handle = KelIOImageTable::instance().add(std::move(decoder));
  setResult(result, handle ? KELIO_OK : KELIO_E_NO_MEMORY);
  return handle;
}

int32_t kelIOEnumImageInfo(uint32_t image, KelIOInfoHandler handler, void* context) {
  KelIODecoder* decoder = KelIOImageTable::instance().find(image);
  // An unknown handle is reported before a null handler.
  if (!decoder) return KELIO_E_BAD_HANDLE;
  if (!handler) return KELIO_E_INVALID_ARG;
  return decoder->enumerate(handler, context);
}

int32_t kelIOStartReadImage(uint32_t image, const KelIOReadRecord* record) {
  KelIODecoder* decoder = KelIOImageTable::instance().find(image);
  if (!decoder) return KELIO_E_BAD_HANDLE;
  if (!record) return KELIO_E_INVALID_ARG;
  return decoder->start(*record);
}

int32_t kelIOReadRows(uint32_t image, void* buffer, int32_t rows, int32_t stride) {
  KelIODecoder* decoder = KelIOImageTable::instance().find(image);
  // An unknown handle gives -1, the same value as a failed read, since this call returns a row
  // count.
  if (!decoder) return -1;
  return decoder->readRows(static_cast<uint8_t*>(buffer), rows, stride);
}

int32_t kelIOCloseImage(uint32_t image) {
  return KelIOImageTable::instance().remove(image) ? KELIO_OK : KELIO_E_BAD_HANDLE;
}
