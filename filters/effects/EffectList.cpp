/*
 * Keeps the filter's plug-in holders in processing order and owns them. Add appends, Move reorders
 * or destroys, Clear destroys them all, and Apply walks them front to back. Paths are matched
 * exactly through IsPath, and Add never stores a second holder for a path.
 */
#include "EffectList.h"

#include <new>

#include "EffectPlugin.h"

CEffectList::~CEffectList() { Clear(); }

void CEffectList::Clear() {
  for (CEffectPlugin* plugin : m_plugins) delete plugin;
  m_plugins.clear();
}

void CEffectList::ClearLastFirst() {
  while (!m_plugins.empty()) {
    delete m_plugins.back();
    m_plugins.pop_back();
  }
}

CEffectPlugin* CEffectList::At(int i) const {
  return i >= 0 && i < Count() ? m_plugins[static_cast<size_t>(i)] : nullptr;
}

int CEffectList::indexOf(LPCWSTR path) const {
  for (int i = 0; i < Count(); ++i)
    if (m_plugins[static_cast<size_t>(i)]->IsPath(path)) return i;
  return -1;
}

HRESULT CEffectList::Add(LPCWSTR path, const int* params) {
  if (indexOf(path) >= 0) return S_OK;
  CEffectPlugin* plugin = new (std::nothrow) CEffectPlugin(path, params);
  if (!plugin) return S_FALSE;
  // A holder whose Init fails is deleted at once, which unloads its library, so the list only
  // holds initialised plug-ins.
  if (plugin->Init() != 0) {
    delete plugin;
    return S_FALSE;
  }
  m_plugins.push_back(plugin);
  return S_OK;
}

HRESULT CEffectList::SetParams(LPCWSTR path, const int* params) {
  for (CEffectPlugin* plugin : m_plugins)
    if (plugin->SetParamIfMatch(path, params) == 0) break;
  return S_OK;
}

// Example on [A, B, C]: Move(A, 2) erases A to give [B, C], and 2 equals Count, so A goes last:
// [B, C, A]. Move(A, 9) ends the same way, and Move(A, -1) destroys A.
HRESULT CEffectList::Move(LPCWSTR path, int index) {
  const int from = indexOf(path);
  if (from < 0) return S_FALSE;
  if (from == index) return S_OK;
  CEffectPlugin* plugin = m_plugins[static_cast<size_t>(from)];
  m_plugins.erase(m_plugins.begin() + from);
  if (index < 0) {
    delete plugin;
  } else if (index <= Count()) {
    m_plugins.insert(m_plugins.begin() + index, plugin);
  } else {
    m_plugins.push_back(plugin);
  }
  return S_OK;
}

HRESULT CEffectList::Apply(IMediaSample* sample, int width, int height) {
  if (!sample) return E_POINTER;
  for (CEffectPlugin* plugin : m_plugins) plugin->ProcessFrame(sample, width, height, nullptr);
  return S_OK;
}
