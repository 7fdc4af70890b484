// libFuzzer target: any text as the "Result" of a Browse answer, parsed
// into browse entries as the UPnP agent does.
#include "DidlItems.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The answer arrives as a C string: it ends at its first zero byte.
  const std::string didl(reinterpret_cast<const char*>(data), size);
  std::vector<YrlFakeEntry> entries;
  parseDidl(didl.c_str(), &entries);
  size_t total = 0;
  for (const YrlFakeEntry& entry : entries)
    total += entry.objectId.size() + entry.title.size() + entry.resources.size();
  return total == size_t(-1);
}
