// A tiny library for the module loader tests.
#include <windows.h>

extern "C" {

__attribute__((visibility("default"))) int FakePluginAnswer() { return 42; }
__attribute__((visibility("default"))) int FakePluginOrdinalTwo() { return 2; }

// Maps ordinals to export names for lookups by number; the {0, nullptr} entry ends the table, so
// ordinal 2 resolves to FakePluginOrdinalTwo.
__attribute__((visibility("default"))) const ZeloOrdinalExport* ZeloOrdinalTable() {
  static const ZeloOrdinalExport table[] = {
      {1, "FakePluginAnswer"}, {2, "FakePluginOrdinalTwo"}, {0, nullptr}};
  return table;
}
}
