// The process-wide table of open images: 32-bit handles to decoders,
// guarded by one mutex. A decoder itself is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

class KelIODecoder;

class KelIOImageTable {
 public:
  static KelIOImageTable& instance();

  // Takes the decoder; 0 when no handle is left.
  uint32_t add(std::unique_ptr<KelIODecoder> decoder);
  // Null for an unknown handle. The decoder stays owned by the table.
  KelIODecoder* find(uint32_t handle);
  // The decoder leaves the table and is destroyed; false when unknown.
  bool remove(uint32_t handle);

 private:
  KelIOImageTable();
  ~KelIOImageTable();
  KelIOImageTable(const KelIOImageTable&) = delete;
  KelIOImageTable& operator=(const KelIOImageTable&) = delete;

  struct Private;
  std::unique_ptr<Private> d;
};
