// Bounds that every JPEG decoder of the system holds a file to before and
// while libjpeg-turbo reads it: a picture no larger than the imaging
// platform holds, no decoding on after picture data was lost, and no more
// scan work than a real file of its size needs. Include after jpeglib.h and
// jerror.h.
#pragma once

#include <algorithm>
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

// Arithmetic coding spends next to nothing on a picture that holds
// nothing: a scan may end before its first byte and the codec reads the
// rest as zeros, a flat picture. So a few bytes may claim a picture at the
// platform's largest size and 64 passes over it, seconds of work and
// hundreds of megabytes of coefficients for a thumbnail. The blocks a file
// may have are therefore bounded by its size too: kFreeBlocks for any file
// (a flat picture of 67 million grey or 44 million colour pixels, 128 MB of
// coefficients), and kBlocksPerByte more for each byte of the file. Its
// scans may go kPassesOverFree times over the free blocks (a flat colour
// picture of 16 million pixels in the ten scans of cjpeg's progression) and
// kPassesOverJustified times over those its bytes justify. A real
// arithmetic-coded photo spends bytes on every block. Huffman-coded data
// is left to the bound above: it spends at least a bit on every block of
// its first scan, so the bytes of a whole file always justify its work,
// and a cut one is told as broken when its data runs out.
constexpr uint64_t kFreeBlocks = uint64_t(1) << 20;
constexpr uint64_t kBlocksPerByte = 32;
constexpr uint64_t kPassesOverFree = 2;
constexpr uint64_t kPassesOverJustified = 16;

// The size of a file that cannot be measured: only the bounds above hold.
constexpr uint64_t kUnknownSize = UINT64_MAX;

// Sizes are taken up to a terabyte, which justifies any picture.
inline uint64_t boundedSize(uint64_t fileBytes) { return std::min(fileBytes, uint64_t(1) << 40); }

inline uint64_t justifiedBlocks(uint64_t fileBytes) {
  return kFreeBlocks + kBlocksPerByte * boundedSize(fileBytes);
}

// The blocks the scans of a file of fileBytes may read in all.
inline uint64_t justifiedScanWork(uint64_t fileBytes) {
  return kFreeBlocks * kPassesOverFree +
         kBlocksPerByte * boundedSize(fileBytes) * kPassesOverJustified;
}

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

// Installs the limit on a codec whose header has been read, from a file of
// fileBytes. An arithmetic-coded picture of more blocks than the file
// justifies is refused here, through the codec's error exit, before its
// coefficients are made.
inline void limitScans(jpeg_decompress_struct* codec, ScanLimit* limit, uint64_t fileBytes) {
  uint64_t pictureBlocks = 0;
  for (int c = 0; c < codec->num_components; ++c) {
    const jpeg_component_info& component = codec->comp_info[c];
    pictureBlocks += uint64_t(component.width_in_blocks) * component.height_in_blocks;
  }
  const uint64_t measured = codec->arith_code ? fileBytes : kUnknownSize;
  const uint64_t justified = justifiedBlocks(measured);
  limit->base.progress_monitor = countScan;
  limit->lastScan = 0;
  limit->blocksRead = 0;
  limit->blocksAllowed = std::min(pictureBlocks * kMaxScanPasses, justifiedScanWork(measured));
  limit->exceeded = pictureBlocks > justified;
  codec->progress = &limit->base;
  if (limit->exceeded) codec->err->error_exit(reinterpret_cast<j_common_ptr>(codec));
}

// Arithmetic-coded data reads what it lacks as zeros and warns of nothing:
// for it the end of the file before the end marker is the only sign of a
// cut, and one that cannot be told from a file that lacks only its end
// marker. code is a warning's.
inline bool endsArithmeticData(const jpeg_decompress_struct& codec, int code) {
  return code == JWRN_JPEG_EOF && codec.arith_code;
}

}  // namespace jpegguard
