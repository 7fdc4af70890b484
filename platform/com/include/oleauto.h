// Forwarding header: the COM stand-in is in objbase.h.
#pragma once

#include <objbase.h>
