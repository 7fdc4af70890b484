/*
 * Wraps one plug-in library. load resolves its four exports by name and initialises it, frames
 * reach it through AddFrame as a stack sample over the frame's bytes, and the destructor
 * uninitialises and unloads it.
 */
#include "FramePlugin.h"

#include "FrameSample.h"

namespace framewick {

FramePlugin::FramePlugin(const QString& name) : m_name(name) {}

FramePlugin::~FramePlugin() {
  if (m_uninitialize) m_uninitialize();
  if (m_module) FreeLibrary(m_module);
}

bool FramePlugin::load(const int* params) {
  m_module = LoadLibraryW(win32::wptr(m_name));
  if (!m_module) return false;
  m_initialize = reinterpret_cast<InitializeFn>(GetProcAddress(m_module, "Initialize"));
  m_setParam = reinterpret_cast<SetParamFn>(GetProcAddress(m_module, "SetParam"));
  m_addFrame = reinterpret_cast<AddFrameFn>(GetProcAddress(m_module, "AddFrame"));
  m_uninitialize = reinterpret_cast<UninitializeFn>(GetProcAddress(m_module, "Uninitialize"));
  if (!m_initialize || !m_setParam || !m_addFrame || !m_uninitialize) return false;
  // Negative results of Initialize and SetParam count as failure; the library stays loaded until
  // the destructor.
  if (m_initialize() < 0) return false;
  return m_setParam(const_cast<int*>(params)) >= 0;
}

void FramePlugin::setParams(const int* params) {
  if (m_addFrame) m_addFrame(nullptr, 0, 0, params);
}

int FramePlugin::process(Frame& frame) {
  // 2 marks a plug-in whose exports were never loaded.
  if (!m_addFrame) return 2;
  StackFrameSample sample(frame.data.data(), static_cast<LONG>(frame.data.size()));
  return m_addFrame(&sample, frame.width, frame.height, nullptr);
}

}  // namespace framewick
