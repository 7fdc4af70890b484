// Umbrella header of the Windows stand-in.
#pragma once

#include "win32/types.h"
#include "win32/errors.h"
#include "win32/wstring.h"
#include "win32/module.h"
#include "win32/locale.h"
#include "win32/handles.h"
#include "win32/process.h"
#include "win32/files.h"
#include "win32/memory.h"
#include "win32/region.h"
#include "win32/window.h"
#include "win32/messages.h"
#include "win32/mutex.h"
#include "win32/monitor.h"
#include "win32/power.h"
