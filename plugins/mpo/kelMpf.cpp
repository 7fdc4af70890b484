// The plug-in's exports and its descriptor.
#include "kelMpf.h"

#include "MpfReader.h"
#include "MpfSniff.h"
#include "kelPltfm.h"

// A layout change fails the build rather than moving fields the host reads from this record.
static_assert(sizeof(KelIOPlugInInfo) == 1080, "the descriptor is 1080 bytes");
static_assert(offsetof(KelIOPlugInInfo, formatId) == 8, "descriptor format id");
static_assert(offsetof(KelIOPlugInInfo, reserved) == 32, "descriptor reserved field");

namespace {

const KelIOPlugInInfo kDescriptor = {
    sizeof(KelIOPlugInInfo), 1, KELMPF_FORMAT_ID, 1, 1, 0, 1, 1, 0, u"MPO(*.MPO)", u"*.MPO"};

}  // namespace

KELMPF_EXPORT int32_t GetPlugInfo(KelIOPlugInInfo* descriptor) {
  if (!descriptor) return 0;
  uint32_t wanted = 0;
  // The caller's first four bytes give the room it has; the copy takes no more than that or the
  // descriptor's size.
  kelMemCopy(&wanted, descriptor, sizeof(wanted));
  kelMemCopy(descriptor, &kDescriptor, wanted < sizeof(kDescriptor) ? wanted : sizeof(kDescriptor));
  return 1;
}

KELMPF_EXPORT MpfReaderBlock* GetPlugStruct(KelIOStream* stream, int32_t noSniff,
                                            int32_t formatId) {
  if ((formatId != 0 && formatId != int32_t(KELMPF_FORMAT_ID)) || !stream) return nullptr;
  // A nonzero noSniff skips the check; the check moves the stream, but opening an image seeks back
  // to 0.
  if (!noSniff && !mpfIsMpoStream(stream)) return nullptr;
  return mpfCreateReaderBlock(stream);
}
