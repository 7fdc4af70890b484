// KelUIEngine: the processing engine's module of the imaging platform. Its
// configuration is set before it is initialised.
#include "KelUIModule.h"

#include <mutex>
#include <unordered_map>

namespace {
KelUIModuleState g_state;
std::mutex g_configLock;
std::unordered_map<int, int> g_config;  // guarded by g_configLock
}  // namespace

// Sets configuration item key to the int that value points at; 1 for a
// null value.
KEL_UI_EXPORT int Kel0ConfigEngine(int key, void* value) {
  if (!value) return 1;
  std::lock_guard<std::mutex> lock(g_configLock);
  g_config[key] = *static_cast<const int*>(value);
  return 0;
}
// The value of configuration item key, 0 when it was never set.
KEL_UI_EXPORT int Kel0EngineConfig(int key) {
  std::lock_guard<std::mutex> lock(g_configLock);
  const auto it = g_config.find(key);
  return it == g_config.end() ? 0 : it->second;
}
KEL_UI_EXPORT int Kel0InitEngine() { return g_state.Init(); }
KEL_UI_EXPORT int Kel0UninitEngine() { return g_state.Uninit(); }
KEL_UI_EXPORT int Kel0ModuleInitCount() { return g_state.Count(); }
