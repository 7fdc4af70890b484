// Memory handed to the caller, who frees it with CoTaskMemFree.
#pragma once

#include <cstddef>

namespace framewick {

void* allocateTaskMemory(size_t bytes);

}  // namespace framewick
