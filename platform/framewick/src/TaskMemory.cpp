/*
 * Allocates memory with CoTaskMemAlloc, to be freed by the caller.
 */
#include "TaskMemory.h"

#include "com/taskmem.h"

namespace framewick {

void* allocateTaskMemory(size_t bytes) { return CoTaskMemAlloc(bytes); }

}  // namespace framewick
