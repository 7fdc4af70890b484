/*
 * Wraps one plug-in library. The constructor copies the path, loads the library and looks up the
 * four exports. Init checks that all four exist before calling Initialize and then SetParam with
 * the kept params. ProcessFrame and SetParamIfMatch both go through AddFrame, and the destructor
 * calls Uninitialize before freeing the library.
 */
#include "EffectPlugin.h"

#include <cstring>

namespace {

template <typename Fn>
Fn resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

}  // namespace

CEffectPlugin::CEffectPlugin(LPCWSTR path, const int* params)
  : m_module(nullptr),
    m_initialize(nullptr),
    m_setParam(nullptr),
    m_addFrame(nullptr),
    m_uninitialize(nullptr),
    m_params(params) {
  m_path[0] = 0;
  const size_t length = win32::wlen(path);
  // A path that does not fit the field is refused rather than cut: a cut
  // path would name another file and match other paths.
  if (!path || length >= MAX_PATH) return;
  // Copies the terminator too: a 10-unit path copies 11 units, 22 bytes.
  std::memcpy(m_path, path, (length + 1) * sizeof(WCHAR));
  m_module = LoadLibraryW(path);
  if (!m_module) return;
  m_initialize = resolve<EffectInitializeFn>(m_module, EFFECT_EXPORT_INITIALIZE);
  m_setParam = resolve<EffectSetParamFn>(m_module, EFFECT_EXPORT_SETPARAM);
  m_addFrame = resolve<EffectAddFrameFn>(m_module, EFFECT_EXPORT_ADDFRAME);
  m_uninitialize = resolve<EffectUninitializeFn>(m_module, EFFECT_EXPORT_UNINITIALIZE);
}

CEffectPlugin::~CEffectPlugin() {
  if (m_uninitialize) m_uninitialize();
  if (m_module) FreeLibrary(m_module);
}

int CEffectPlugin::Init() {
  if (!m_module) return 1;
  // All four exports are checked before any is called, so a library lacking one is never
  // initialised.
  if (!m_initialize || !m_setParam || !m_addFrame || !m_uninitialize) return 2;
  if (m_initialize() < 0) return 4;
  // SetParam takes a plain void pointer, hence the const_cast on the kept params.
  if (m_setParam(const_cast<int*>(m_params)) < 0) return 4;
  return 0;
}

int CEffectPlugin::ProcessFrame(IMediaSample* sample, int width, int height, const int* params) {
  if (!sample) return 3;
  if (!m_addFrame) return 2;
  return m_addFrame(sample, width, height, params);
}

int CEffectPlugin::SetParamIfMatch(LPCWSTR path, const int* params) {
  if (!path) return 3;
  if (!IsPath(path)) return 4;
  if (m_addFrame) m_addFrame(nullptr, 0, 0, params);
  return 0;
}

BOOL CEffectPlugin::IsPath(LPCWSTR path) const {
  if (!path) return FALSE;
  const size_t length = win32::wlen(path);
  if (length >= MAX_PATH) return FALSE;
  // Comparing length + 1 units includes the terminator, so a prefix of the stored path never
  // matches; the comparison is also case-sensitive.
  return std::memcmp(m_path, path, (length + 1) * sizeof(WCHAR)) == 0 ? TRUE : FALSE;
}
