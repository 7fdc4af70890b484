// The mirror/flip effect on YUY2 frames.
#pragma once

#include <cstdint>
#include <mutex>

struct IMediaSample;

// The plug-in's one effect object. Its parameter block is two ints:
// mirror (non-zero: mirror each row) and flip (non-zero: reverse the row
// order); Open makes it {1, 1}.
class CFlipEffect {
 public:
  CFlipEffect() = default;
  virtual ~CFlipEffect();
  CFlipEffect(const CFlipEffect&) = delete;
  CFlipEffect& operator=(const CFlipEffect&) = delete;

  // Creates the parameter block {1, 1}; 0 when opened (or already open),
  // 1 when the block cannot be allocated.
  virtual int Open();
  // Parameters do not travel this way: ignores p, returns 0.
  virtual int SetParam(void* p);
  // Takes params (when non-null) for this and later frames, then flips and
  // mirrors the sample's frame in place: the ProcessBuffer rules over the
  // sample's buffer and actual data length. 1 for a null sample.
  virtual int AddFrame(IMediaSample* sample, int width, int height, const int* params);
  // The frame work of AddFrame over the sample's buffer and actual data
  // length: takes params (when non-null) for this and later frames, then
  // flips and mirrors the frame in place. 1 and the frame untouched when
  // the buffer is null, the length is not width*height*2, the size is not
  // positive or the width is odd (rows would not fit the data); else 0.
  int ProcessBuffer(uint8_t* buffer, long length, int width, int height, const int* params);
  // Frees the parameter block; returns 0.
  virtual int Close();

  // The current {mirror, flip}; {0, 0} when not open.
  void Params(int* mirror, int* flip) const;

 private:
  // Guards m_params: two filters may call into one plug-in at once.
  mutable std::mutex m_lock;
  int m_opened = 0;
  int* m_params = nullptr;
};
