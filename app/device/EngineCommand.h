// Macros that write the engine command wrappers. Every wrapper first checks
// that the engine's command entry point was found and otherwise returns its
// fixed "missing" value; the argument shapes say whether an argument travels
// by value (V) or as the address of the wrapper's own copy (P), and whether
// the wrapper returns the status or a result variable (R) the engine fills.
//
// Lists are X-macros over (class, code, missing value): a class header
// expands them with FW_DECLARE_* inside the class, its .cpp with FW_DEFINE_*.
#pragma once

#include <cstdint>

#define FW_ADDR(x) reinterpret_cast<intptr_t>(&(x))

// Declarations.
#define FW_DECLARE_S0(cls, code, missing) int Command##code();
#define FW_DECLARE_V1(cls, code, missing) int Command##code(intptr_t a1);
#define FW_DECLARE_P1(cls, code, missing) int Command##code(int a1);
#define FW_DECLARE_VV(cls, code, missing) int Command##code(intptr_t a1, intptr_t a2);
#define FW_DECLARE_PV(cls, code, missing) int Command##code(int a1, intptr_t a2);
#define FW_DECLARE_PP(cls, code, missing) int Command##code(int a1, int a2);
#define FW_DECLARE_VVV(cls, code, missing) int Command##code(intptr_t a1, intptr_t a2, intptr_t a3);
#define FW_DECLARE_PVV(cls, code, missing) int Command##code(int a1, intptr_t a2, intptr_t a3);
#define FW_DECLARE_PPP(cls, code, missing) int Command##code(int a1, int a2, int a3);
#define FW_DECLARE_R(cls, code, missing) int Command##code();
#define FW_DECLARE_RSTART(cls, code, missing, start) int Command##code();
#define FW_DECLARE_P1_ZERO(cls, code, missing) int Command##code(int a1);

// Definitions.
#define FW_DEFINE_S0(cls, code, missing) \
  int cls::Command##code() { return HasEngine() ? Send(code) : (missing); }
#define FW_DEFINE_V1(cls, code, missing) \
  int cls::Command##code(intptr_t a1) { return HasEngine() ? Send(code, a1) : (missing); }
#define FW_DEFINE_P1(cls, code, missing) \
  int cls::Command##code(int a1) { return HasEngine() ? Send(code, FW_ADDR(a1)) : (missing); }
#define FW_DEFINE_VV(cls, code, missing)                 \
  int cls::Command##code(intptr_t a1, intptr_t a2) {     \
    return HasEngine() ? Send(code, a1, a2) : (missing); \
  }
#define FW_DEFINE_PV(cls, code, missing)                          \
  int cls::Command##code(int a1, intptr_t a2) {                   \
    return HasEngine() ? Send(code, FW_ADDR(a1), a2) : (missing); \
  }
#define FW_DEFINE_PP(cls, code, missing)                                   \
  int cls::Command##code(int a1, int a2) {                                 \
    return HasEngine() ? Send(code, FW_ADDR(a1), FW_ADDR(a2)) : (missing); \
  }
#define FW_DEFINE_VVV(cls, code, missing)                         \
  int cls::Command##code(intptr_t a1, intptr_t a2, intptr_t a3) { \
    return HasEngine() ? Send(code, a1, a2, a3) : (missing);      \
  }
#define FW_DEFINE_PVV(cls, code, missing)                             \
  int cls::Command##code(int a1, intptr_t a2, intptr_t a3) {          \
    return HasEngine() ? Send(code, FW_ADDR(a1), a2, a3) : (missing); \
  }
#define FW_DEFINE_PPP(cls, code, missing)                                               \
  int cls::Command##code(int a1, int a2, int a3) {                                      \
    return HasEngine() ? Send(code, FW_ADDR(a1), FW_ADDR(a2), FW_ADDR(a3)) : (missing); \
  }
#define FW_DEFINE_R(cls, code, missing) FW_DEFINE_RSTART(cls, code, missing, 0)
#define FW_DEFINE_RSTART(cls, code, missing, start) \
  int cls::Command##code() {                        \
    if (!HasEngine()) return (missing);             \
    int r = (start);                                \
    Send(code, FW_ADDR(r));                         \
    return r;                                       \
  }
// The engine gets the argument's address; the wrapper returns 0.
#define FW_DEFINE_P1_ZERO(cls, code, missing) \
  int cls::Command##code(int a1) {            \
    if (!HasEngine()) return (missing);       \
    Send(code, FW_ADDR(a1));                  \
    return 0;                                 \
  }

// (a1 by value, &a2) shape.
#define FW_DECLARE_VP(cls, code, missing) int Command##code(intptr_t a1, int a2);
#define FW_DEFINE_VP(cls, code, missing)                          \
  int cls::Command##code(intptr_t a1, int a2) {                   \
    return HasEngine() ? Send(code, a1, FW_ADDR(a2)) : (missing); \
  }
