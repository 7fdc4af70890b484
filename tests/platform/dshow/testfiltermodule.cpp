// The test filters as an in-process server library.
#include "testfilters.h"

namespace {

// Major type video with a null subtype, shared by both pins below.
const AMOVIESETUP_MEDIATYPE kVideoAny = {&MEDIATYPE_Video, &GUID_NULL};

// Only the second entry sets the output flag, giving one input pin and one output pin.
const AMOVIESETUP_PIN kInvertPins[] = {
    {u"Input", FALSE, FALSE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kVideoAny},
    {u"Output", FALSE, TRUE, FALSE, FALSE, &CLSID_NULL, nullptr, 1, &kVideoAny},
};

// MERIT_DO_NOT_USE keeps automatic graph building from choosing this filter.
const AMOVIESETUP_FILTER kInvertSetup = {&CLSID_TestInvertFilter, u"Test invert filter",
                                         MERIT_DO_NOT_USE, 2, kInvertPins};

const CFactoryTemplate kTemplates[] = {
    {u"Test invert filter", &CLSID_TestInvertFilter, CTestInvertFilter::CreateInstance, nullptr,
     &kInvertSetup},
    {u"Test add-one filter", &CLSID_TestAddOneFilter, CTestAddOneFilter::CreateInstance, nullptr,
     nullptr},
};

}  // namespace

// The count must match the two entries of kTemplates.
ZELO_DSHOW_SERVER_EXPORTS(kTemplates, 2)
