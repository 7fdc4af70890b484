// Small helpers for tests that drive the image-I/O framework: a memory
// stream over bytes the holder keeps, and a zeroed open record.
#pragma once

#include <QByteArray>

#include <cstring>

#include "kelFileIO.h"

namespace KelIOFixtures {

struct StreamHolder {
  explicit StreamHolder(const QByteArray& bytes)
    : data(bytes), stream(kelIOCreateMemoryStream(data.constData(), quint32(data.size()))) {}
  ~StreamHolder() { kelIODestroyStream(stream); }
  QByteArray data;
  KelIOStream* stream;
};

inline KelIOOpenRecord openRecord() {
  KelIOOpenRecord record;
  std::memset(&record, 0, sizeof(record));
  record.size = sizeof(record);
  return record;
}

}  // namespace KelIOFixtures
