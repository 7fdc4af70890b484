// The in-process server of the in-place effect filter: factory template,
// registration data and exports.
#include <streams.h>

#include "TintletFilter.h"
#include "TintletInterfaces.h"

namespace {

const AMOVIESETUP_PIN kPins[] = {
    {u"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, u"", 0, nullptr},
    {u"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, u"", 0, nullptr},
};

const AMOVIESETUP_FILTER kSetup = {&CLSID_Tintlet, u"Nimbrel Tintlet", MERIT_DO_NOT_USE, 2, kPins};

const CFactoryTemplate kTemplates[] = {
    {u"Nimbrel Tintlet Example", &CLSID_Tintlet, CTintletFilter::CreateInstance, nullptr, &kSetup},
};

}  // namespace

ZELO_DSHOW_SERVER_EXPORTS(kTemplates, 1)

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}
