// Umbrella header of the Windows stand-in.
#pragma once

#include "win32/types.h"
#include "win32/errors.h"
#include "win32/wstring.h"
