// Umbrella header of the COM stand-in (library ZeloCom).
#pragma once

#include <windows.h>

#include "com/comdefs.h"
#include "com/hresult.h"
#include "com/guid.h"
#include "com/unknown.h"
#include "com/cunknown.h"
#include "com/classfactory.h"
#include "com/taskmem.h"
#include "com/apartment.h"
#include "com/activation.h"
#include "com/registry.h"
#include "com/registrar.h"
#include "com/bstr.h"
#include "com/variant.h"
#include "com/safearray.h"
#include "com/dispatch.h"
#include "com/comptr.h"
