#include "TaskMemory.h"

#include <cstdlib>

namespace framewick {

// The task allocator of the COM stand-in is malloc/free underneath.
void* allocateTaskMemory(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

}  // namespace framewick
