#include "BlockCopy.h"

#include <cstdint>
#include <cstring>

#include <cpuid.h>
#include <emmintrin.h>

#include "CpuFeatures.h"

#if defined(__SANITIZE_ADDRESS__)
#define NIM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NIM_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef NIM_ADDRESS_SANITIZER
#define NIM_ADDRESS_SANITIZER 0
#endif

namespace nim {
namespace {

constexpr size_t kChunk = 128;
// Below this (rows of RGB frames among them), the C library's copy measured
// as fast or faster.
constexpr size_t kStringMoveFrom = 64 * 1024;

// Enhanced fast string moves (CPUID leaf 7, EBX bit 9).
bool hasFastStringMoves() {
  static const bool has = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & (1u << 9)) != 0;
  }();
  return has;
}

// One string move; under AddressSanitizer the C library's copy, whose
// ranges it checks.
void stringMove(void* dst, const void* src, size_t len) {
#if NIM_ADDRESS_SANITIZER
  std::memcpy(dst, src, len);
#else
  asm volatile("rep movsb" : "+D"(dst), "+S"(src), "+c"(len) : : "memory");
#endif
}

void blockCopySse2(uint8_t* dst, const uint8_t* src, size_t len) {
  const size_t chunks = len / kChunk;
  for (size_t c = 0; c < chunks; ++c) {
    _mm_prefetch(reinterpret_cast<const char*>(src + kChunk), _MM_HINT_NTA);
    __m128i r[8];
    for (int i = 0; i < 8; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src) + i);
    for (int i = 0; i < 8; ++i) _mm_storeu_si128(reinterpret_cast<__m128i*>(dst) + i, r[i]);
    src += kChunk;
    dst += kChunk;
  }
  std::memcpy(dst, src, len % kChunk);
}

}  // namespace

void BlockCopy(void* dst, const void* src, size_t len) {
  if (len == 0) return;
  // The 16-byte loop serves processors before the AVX2 generation. On those
  // of it the C library's copy (wide vectors, fast string moves that skip
  // reading the destination's lines first) measured 20-40% faster on frames;
  // a string move alone measured a fifth faster again on packed frames of
  // 720p and 1080p, which the C library takes by vectors above its own
  // limit on some processors.
  const int mask = KernelFeatureMask();
  if ((mask & CPU_FEATURE_SSE2) && !(mask & CPU_FEATURE_KERNEL_AVX2))
    blockCopySse2(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), len);
  else if (len >= kStringMoveFrom && hasFastStringMoves())
    stringMove(dst, src, len);
  else
    std::memcpy(dst, src, len);
}

}  // namespace nim
