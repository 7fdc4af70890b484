/*
 * Keeps one controller, created on first use, that names the forms library file and creates and
 * frees form factories through that library.
 */
#include "MUICtrler.h"

#include "pavisk/IUIFactory.h"

MUICtrler* MUICtrler::s_instance = nullptr;

MUICtrler::~MUICtrler() = default;

MUICtrler* MUICtrler::GetInstance() {
  if (!s_instance) s_instance = new MUICtrler;
  s_instance->m_fileName = QStringLiteral("ZeloCameraUI.dll");
  return s_instance;
}

IUIFactory* MUICtrler::CreateUIFactory() {
  return create_UIFactory(reinterpret_cast<const char16_t*>(m_fileName.utf16()), 0, 0);
}

void MUICtrler::DestroyUIFactory(IUIFactory* factory) { destroy_UIFactory(factory); }
