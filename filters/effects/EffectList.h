// The ordered effect plug-ins of a filter; frames pass through them in
// list order.
#pragma once

#include <windows.h>

#include <vector>

#include "EffectPluginApi.h"

class CEffectPlugin;

// Owns its holders. Has no lock of its own: the owning filter runs every
// operation whole while holding its settings lock, the lock that also
// guards the per-frame Apply.
class CEffectList {
 public:
  CEffectList() = default;
  // Destroys every holder (each unloads its plug-in).
  ~CEffectList();
  CEffectList(const CEffectList&) = delete;
  CEffectList& operator=(const CEffectList&) = delete;

  // A path already in the list: S_OK, nothing changes (params not applied).
  // Otherwise loads and initialises a new holder and appends it: S_OK, or
  // S_FALSE when it cannot be loaded or initialised (list unchanged).
  HRESULT Add(LPCWSTR path, const int* params);
  // Delivers params to the first holder with path. Always S_OK.
  HRESULT SetParams(LPCWSTR path, const int* params);
  // Moves the first holder with path before position index of the list
  // without it (to the end when index is larger); a negative index removes
  // and destroys it. S_FALSE when no holder has path.
  HRESULT Move(LPCWSTR path, int index);
  // Runs the frame through every holder in order, results ignored.
  // E_POINTER for a null sample.
  HRESULT Apply(IMediaSample* sample, int width, int height);

  // Destroys every holder, first to last.
  void Clear();
  // Destroys every holder, last to first.
  void ClearLastFirst();
  int Count() const { return static_cast<int>(m_plugins.size()); }
  // The holder at position i (no ownership), null outside the list.
  CEffectPlugin* At(int i) const;

 private:
  int indexOf(LPCWSTR path) const;

  std::vector<CEffectPlugin*> m_plugins;  // owned, never null
};
