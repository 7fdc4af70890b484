// Umbrella header of the streaming base classes.
#pragma once

#include "dshow/dshowtypes.h"
#include "dshow/uuids.h"
#include "dshow/interfaces.h"
#include "dshow/critsec.h"
#include "dshow/mediatype.h"
#include "dshow/mediasample.h"
#include "dshow/baseallocator.h"
#include "dshow/memallocator.h"
#include "dshow/basefilter.h"
#include "dshow/basepin.h"
#include "dshow/enumerators.h"
#include "dshow/baseoutputpin.h"
#include "dshow/baseinputpin.h"
#include "dshow/transformfilter.h"
#include "dshow/transinplacefilter.h"
