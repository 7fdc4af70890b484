// libFuzzer target: any bytes as a language's string file, read as the
// program reads it, then every text looked up the ways callers do.
#include "FuzzInput.h"
#include "StringTable.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzzinput::pathOf(QStringLiteral("Camera.xml"));
  if (!fuzzinput::writeFile(path, fuzzinput::bytesOf(data, size))) return 0;
  CStringTable table;
  table.ReadStringFile(path);
  std::vector<WCHAR> buffer(64);
  for (int id = -1; id < 300; ++id) {
    table.GetString(id);
    const int length = table.GetStringBuffer(id, nullptr, 0);
    table.GetStringBuffer(id, buffer.data(), int(buffer.size()));
    if (length >= 0 && length < 1 << 16) {
      std::vector<WCHAR> whole(size_t(length) + 1);
      table.GetStringBuffer(id, whole.data(), int(whole.size()));
    }
  }
  return 0;
}
