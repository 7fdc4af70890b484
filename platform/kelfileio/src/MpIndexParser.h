// Reads the MP index out of an "MPF" APP2 segment: a TIFF-style header
// (byte order, first IFD) and the index IFD with the version, the number
// of images and the entry table. Every read stays inside the segment.
#pragma once

#include <cstddef>
#include <cstdint>

struct MpIndex {
  bool bigEndian = false;
  bool hasVersion = false;
  uint32_t version = 0;  // the four version bytes as stored
  bool hasCount = false;
  uint32_t count = 0;  // as the file claims it, unchecked against the table
  // The entry table as stored (in the index's byte order), cut to the part
  // that lies inside the segment. Points into the parsed data.
  const uint8_t* entries = nullptr;
  uint32_t entriesSize = 0;
};

class MpIndexParser {
 public:
  // data: the segment's bytes after "MPF\0", starting at the MP header.
  // False when there is no readable header or IFD.
  static bool parse(const uint8_t* data, size_t size, MpIndex& index);
};
