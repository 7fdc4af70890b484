// Posting a notification to the owner window, from any thread. The only
// place that knows how a window handle reaches its widget.
#pragma once

#include <windows.h>

namespace framewick {

// Queues the message on the window message bus; it is delivered later on
// the GUI thread. Does nothing for a null window or without a GUI.
void postEngineMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs fn on the GUI thread: at once when called there, else queued.
// Returns false when no application object exists (fn is dropped).
template <typename Fn>
bool runOnGuiThread(Fn fn);

}  // namespace framewick

#include "MessagePoster_impl.h"
