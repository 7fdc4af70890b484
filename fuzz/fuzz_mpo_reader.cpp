// libFuzzer target: any bytes as a file read through the plug-in and the
// framework, as a host reads an MPO file, sniffing both on and off. Images
// of every claimed size are decoded: the framework's own bounds (sides,
// memory, scans) keep a run within the fuzzer's limits.
#include <cstdint>
#include <cstring>
#include <vector>

#include "kelFileIO.h"
#include "kelMpf.h"

namespace {

int32_t ignoreItem(uint32_t, uint32_t size, const void* data, void*) {
  // Touch every byte the framework hands over.
  volatile uint8_t sink = 0;
  for (uint32_t i = 0; i < size; ++i) sink = sink ^ static_cast<const uint8_t*>(data)[i];
  return 1;
}

void readRows(MpfReaderBlock* block, uint32_t width, uint32_t height) {
  if (width == 0) return;
  std::vector<uint8_t> rows(size_t(width) * 3 * 4);
  for (uint32_t y = 0; y < height; y += 4) {
    if (block->ReadRows(block, rows.data(), 4, int32_t(width * 3)) <= 0) return;
  }
}

void readFile(KelIOStream* stream, int32_t noSniff) {
  MpfReaderBlock* block = GetPlugStruct(stream, noSniff, KELMPF_FORMAT_ID);
  if (!block) return;
  KelIOOpenRecord info;
  std::memset(&info, 0, sizeof(info));
  info.size = sizeof(info);
  if (block->OpenImage(block, &info) == 1) {
    block->EnumImageInfo(block, ignoreItem, nullptr);
    KelIOReadRecord read;
    std::memset(&read, 0, sizeof(read));
    read.size = sizeof(read);
    read.pixelFormat = KELIO_PIXELS_RGB24;
    read.rowOrder = KELIO_ROWS_TOP_DOWN;
    read.scaleNumerator = read.scaleDenominator = 1;
    if (block->StartReadImage(block, &read) == 1) readRows(block, info.width, info.height);
    for (int visits = 0; visits < 8 && block->NextImage(block) == 1; ++visits) {
      std::memset(&read, 0, sizeof(read));
      read.size = sizeof(read);
      if (block->RestartReadImage(block, &read) == 1) {
        block->EnumImageInfoEx(block, ignoreItem, nullptr);
        readRows(block, read.width, read.height);
      }
    }
  }
  block->GetLastResult(block);
  block->CloseImage(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  for (int32_t noSniff : {0, 1}) {
    KelIOStream* stream = kelIOCreateMemoryStream(data, uint32_t(size));
    readFile(stream, noSniff);
    kelIODestroyStream(stream);
  }
  return 0;
}
