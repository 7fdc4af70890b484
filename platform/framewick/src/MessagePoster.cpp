/*
 * PostMessageW queues without waiting; its failure is ignored.
 */
#include "MessagePoster.h"

namespace framewick {

void postEngineMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window) PostMessageW(window, message, wParam, lParam);
}

}  // namespace framewick
