// KelUIImage: the picture services' module of the imaging platform.
#include "KelUIModule.h"

namespace {
KelUIModuleState g_state;
}

KEL_UI_EXPORT int Kel0InitImage() { return g_state.Init(); }
KEL_UI_EXPORT int Kel0UninitImage() { return g_state.Uninit(); }
// How often the module is initialised now (0 when not).
KEL_UI_EXPORT int Kel0ModuleInitCount() { return g_state.Count(); }
