// The in-process server of the push-source filter: factory template,
// registration data and exports.
#include <streams.h>

#include "FrameFeedFilter.h"
#include "NimSourceInterfaces.h"

namespace {

// The output pin is registered for video of any subtype.
const AMOVIESETUP_MEDIATYPE kVideoAny = {&MEDIATYPE_Video, &MEDIASUBTYPE_NULL};

const AMOVIESETUP_PIN kPins[] = {
    {u"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kVideoAny},
};

// MERIT_DO_NOT_USE keeps the filter out of automatic graph building, so it is added by its class
// ID.
const AMOVIESETUP_FILTER kSetup = {&CLSID_NimSource, u"Nimbrel Source Filter", MERIT_DO_NOT_USE, 1,
                                   kPins};

const CFactoryTemplate kTemplates[] = {
    {u"Nimbrel Source Filter", &CLSID_NimSource, CFrameFeedFilter::CreateInstance, nullptr,
     &kSetup},
};

}  // namespace

// The table's one template.
ZELO_DSHOW_SERVER_EXPORTS(kTemplates, 1)

extern "C" __attribute__((visibility("default"))) BOOL DllMain(HINSTANCE, DWORD, LPVOID) {
  // Does no work; returning TRUE lets the library load.
  return TRUE;
}
