// Bounds that every JPEG decoder of the system holds a file to before and
// while libjpeg-turbo reads it: a picture no larger than the imaging
// platform holds, no decoding on after picture data was lost, and no more
// scan work than a real progressive file needs. Include after jpeglib.h and
// jerror.h.
#pragma once

#include <cstdint>

namespace jpegguard {

// The longest side the imaging platform holds.
constexpr int kMaxSide = 32768;

// Memory a decoder may spend: the codec's own buffers (the whole-picture
// coefficients of a progressive file above all), and, apart from them, the
// decoded picture at four bytes a pixel.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

// A progressive file is read whole before its first row comes out. Real
// files have a few scans to a few dozen, each over some of the picture's
// blocks; a file is refused once its scans have gone over the picture's
// blocks more often than this, or once it has more scans than kMaxScans.
constexpr unsigned long kMaxScanPasses = 64;
constexpr int kMaxScans = 1000;

// The size after jpeg_calc_output_dimensions is more than the platform
// holds.
inline bool outputTooLarge(const jpeg_decompress_struct& codec) {
  return codec.output_width > unsigned(kMaxSide) || codec.output_height > unsigned(kMaxSide) ||
         uint64_t(codec.output_width) * codec.output_height * 4 > uint64_t(kMaxDecoderMemory);
}

// Warnings after which the rest of the picture would be made from padding.
inline bool losesPictureData(int code) {
  switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
      return true;
    default:
      return false;
  }
}

// Counts the scans as the codec reaches them and ends the decoding, through
// the codec's error exit, once they cost more than a real file's do.
struct ScanLimit {
  jpeg_progress_mgr base;
  int lastScan = 0;
  uint64_t blocksRead = 0;
  uint64_t blocksAllowed = 0;
  bool exceeded = false;
};

inline uint64_t blocksOfScan(const jpeg_decompress_struct& codec) {
  uint64_t blocks = 0;
  for (int i = 0; i < codec.comps_in_scan; ++i) {
    const jpeg_component_info* component = codec.cur_comp_info[i];
    blocks += uint64_t(component->width_in_blocks) * component->height_in_blocks;
  }
  return blocks;
}

inline void countScan(j_common_ptr common) {
  auto* codec = reinterpret_cast<j_decompress_ptr>(common);
  auto* limit = reinterpret_cast<ScanLimit*>(common->progress);
  if (codec->input_scan_number == limit->lastScan) return;
  limit->lastScan = codec->input_scan_number;
  limit->blocksRead += blocksOfScan(*codec);
  if (limit->lastScan > kMaxScans || limit->blocksRead > limit->blocksAllowed) {
    limit->exceeded = true;
    common->err->error_exit(common);
  }
}

// Installs the limit on a codec whose header has been read.
inline void limitScans(jpeg_decompress_struct* codec, ScanLimit* limit) {
  uint64_t pictureBlocks = 0;
  for (int c = 0; c < codec->num_components; ++c) {
    const jpeg_component_info& component = codec->comp_info[c];
    pictureBlocks += uint64_t(component.width_in_blocks) * component.height_in_blocks;
  }
  limit->base.progress_monitor = countScan;
  limit->lastScan = 0;
  limit->blocksRead = 0;
  limit->blocksAllowed = pictureBlocks * kMaxScanPasses;
  limit->exceeded = false;
  codec->progress = &limit->base;
}

}  // namespace jpegguard
