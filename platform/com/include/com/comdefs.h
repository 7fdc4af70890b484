// Declaration helpers for COM interfaces and their implementations.
#pragma once

#include <windows.h>

#define STDMETHODCALLTYPE
// STDMETHODCALLTYPE is empty, so these macros give plain virtual declarations with no calling
// convention. PURE adds "= 0".
#define STDMETHOD(method) virtual HRESULT method
#define STDMETHOD_(type, method) virtual type method
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type
#define PURE = 0

typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef float FLOAT;
typedef double DOUBLE;
typedef double DATE;
typedef int16_t VARIANT_BOOL;
typedef uint16_t VARTYPE;

// True is -1, with all bits set, not 1.
#define VARIANT_TRUE static_cast<VARIANT_BOOL>(-1)
#define VARIANT_FALSE static_cast<VARIANT_BOOL>(0)
