#include "KelIOImageTable.h"

#include <mutex>
#include <unordered_map>

#include "KelIODecoder.h"

struct KelIOImageTable::Private {
  std::mutex mutex;
  std::unordered_map<uint32_t, std::unique_ptr<KelIODecoder>> images;  // guarded by mutex
  uint32_t lastHandle = 0;                                             // guarded by mutex
};

KelIOImageTable& KelIOImageTable::instance() {
  static KelIOImageTable table;
  return table;
}

KelIOImageTable::KelIOImageTable() : d(new Private) {}
KelIOImageTable::~KelIOImageTable() = default;

uint32_t KelIOImageTable::add(std::unique_ptr<KelIODecoder> decoder) {
  std::lock_guard<std::mutex> guard(d->mutex);
  if (d->images.size() >= UINT32_MAX) return 0;
  // Handles count up, skipping 0 and live ones, so a closed handle stays
  // unknown for a long time.
  do {
    ++d->lastHandle;
  } while (d->lastHandle == 0 || d->images.count(d->lastHandle) != 0);
  d->images.emplace(d->lastHandle, std::move(decoder));
  return d->lastHandle;
}

KelIODecoder* KelIOImageTable::find(uint32_t handle) {
  std::lock_guard<std::mutex> guard(d->mutex);
  const auto it = d->images.find(handle);
  return it == d->images.end() ? nullptr : it->second.get();
}

bool KelIOImageTable::remove(uint32_t handle) {
  std::unique_ptr<KelIODecoder> gone;
  {
    std::lock_guard<std::mutex> guard(d->mutex);
    const auto it = d->images.find(handle);
    if (it == d->images.end()) return false;
    gone = std::move(it->second);
    d->images.erase(it);
  }
  return true;  // the decoder is destroyed here, outside the lock
}
