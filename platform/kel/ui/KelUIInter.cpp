// KelUIInter: the interaction module of the imaging platform.
#include "KelUIModule.h"

namespace {
KelUIModuleState g_state;
}

KEL_UI_EXPORT int Kel0InitInter() { return g_state.Init(); }
KEL_UI_EXPORT int Kel0UninitInter() { return g_state.Uninit(); }
KEL_UI_EXPORT int Kel0ModuleInitCount() { return g_state.Count(); }
