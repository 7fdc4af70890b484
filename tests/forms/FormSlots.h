#ifndef PAVISK_TEST_FORMSLOTS_H
#define PAVISK_TEST_FORMSLOTS_H

// Calls the library's interface operations by slot number, the way the
// camera program relies on them: slot k of a form interface is getter k,
// then setupUi, then release; slots 2.. of the factory are the creators.
// (Itanium C++ ABI: an interface without a destructor has its operations at
// vtable entries 0, 1, 2, ...)

class QWidget;

namespace byslot {

using Entry = void (*)();

inline Entry entry(void* object, int slot) {
  Entry* table = *reinterpret_cast<Entry**>(object);
  return table[slot];
}

inline void* callGetter(void* object, int slot) {
  return reinterpret_cast<void* (*)(void*)>(entry(object, slot))(object);
}

inline const char* callText(void* object, int slot) {
  return reinterpret_cast<const char* (*)(void*)>(entry(object, slot))(object);
}

inline void callSetupUi(void* form, int memberCount, QWidget* host) {
  reinterpret_cast<void (*)(void*, QWidget*)>(entry(form, memberCount))(form, host);
}

inline void callRelease(void* form, int memberCount) {
  reinterpret_cast<void (*)(void*)>(entry(form, memberCount + 1))(form);
}

}  // namespace byslot

#endif
