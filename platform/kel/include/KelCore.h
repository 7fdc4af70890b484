// The imaging platform: reference-counted picture, layer, correction, tool
// list and undo action objects driven through one command entry, Kel0Inter.
//
// Ownership: Kel0CreateObj and Kel0CopyObject hand out one reference; the
// holder gives it back with Kel0Release. Operations that return a new object
// ("returns a new layer") hand out a reference too; "borrowed" results are
// not to be released. Blocks pass by address; blocks that carry addresses
// are the typed structs below.
#pragma once

#include <kelPltfm.h>
#include <windows.h>

#include <cstdint>
#include <type_traits>

struct KelObj;
typedef KelObj KelPicture;
typedef KelObj KelLayer;
typedef KelObj KelAction;
struct KelUndoStep;

// Class tags of Kel0CreateObj. Tool objects are created by their tool id.
enum : uint32_t {
  KelTagPicture = 0x63636970,
  KelTagLayer = 0x726C6369,
  KelTagCorrection = 0x63676D69,
  KelTagToolList = 0x74736C74,
  KelTagUndoAction = 0x6E746361,
  KelToolAutoFix = 781,
  KelToolAutoEnhance = 787,
};

// Interfaces of Kel0Inter.
enum : int {
  KelIfToolList = 3,
  KelIfCorrection = 100,
  KelIfPicture = 104,
  KelIfLayer = 105,
  KelIfUndoAction = 112,
};

// Picture operations (interface 104).
enum : int {
  KelPicSetSize = 0,  // a: const KelSize*
  KelPicLoad = 1,     // a: const KelLoadBlock*, b: path; 0 = done
  KelPicSave = 2,     // a: const KelSaveBlock*, b: path; 0 = done
  KelPicGetSize = 3,  // a: KelSize*
  KelPicLayerCount = 5,
  KelPicLayerAt = 6,       // a: 1-based index; borrowed layer or null
  KelPicInsertLayer = 7,   // a: index, b: layer (reference taken over)
  KelPicRemoveLayer = 8,   // a: index; the layer, reference to the caller
  KelPicSelectLayer = 11,  // a: index or -1
  KelPicGetFlag = 12,
  KelPicSetFlag = 13,       // a: value
  KelPicSetAttribute = 14,  // a: const KelPropertyBlock*
  KelPicGetAttribute = 15,  // a: KelPropertyBlock*; non-zero = found
  KelPicSetBitDepth = 18,   // a: bits
  KelPicSetUndoDepth = 20,  // a: steps
  KelPicEnableUndo = 26,    // a: 0 or 1
  KelPicIsUndoEnabled = 27,
  KelPicClearUndo = 32,
  KelPicUndo = 33,  // >= 0 = done
  KelPicRedo = 34,  // >= 0 = done
  KelPicDraw = 35,  // b: const KelDrawBlock*
  KelPicSelectedLayer = 36,
  KelPicUndoEntries = 38,  // a: 0 undo list, 1 redo list; b: KelUndoEntry*
  KelPicFileKind = 40,
  KelPicSetTurnedSize = 41,  // a: const KelSize*
  KelPicSetExif = 48,        // a: const KelPropertyBlock*
  KelPicGetExif = 49,        // a: KelPropertyBlock*; non-zero = found
};

// Layer operations (interface 105).
enum : int {
  KelLaySetRect = 0,   // a: const KelRect*
  KelLaySetName = 1,   // a: byte length, b: const WCHAR*
  KelLayGetName = 2,   // a: buffer bytes, b: WCHAR*
  KelLayMoveRect = 5,  // a: const KelRect*
  KelLayGetRect = 6,   // a: KelRect*
  KelLaySetAttr8 = 8,
  KelLayGetAttr8 = 9,
  KelLaySetAttr10 = 10,
  KelLayGetAttr10 = 11,
  KelLaySetAttr14 = 14,
  KelLayGetAttr14 = 15,
  KelLaySetBitDepth = 16,  // a: bits
  KelLaySetAttr18 = 18,
  KelLayGetAttr18 = 19,
  KelLaySetPixels = 21,  // b: const KelPixelBlock*
  KelLayLinked = 27,     // borrowed layer or null
  KelLayResample = 34,   // b: const KelResampleBlock*; new layer
  KelLayCrop = 38,       // b: const KelCropBlock*; new layer
  KelLayRotate = 41,     // b: const KelRotateBlock*; new layer
  KelLayFlip = 46,       // a: 0 upside down, 1 left-right; new layer
};

// Correction, tool list and undo action operations.
enum : int {
  KelCorBindPicture = 8,   // a: picture
  KelCorAttachTools = 18,  // a: tool list (not retained)
  KelCorApply = 22,        // a: tool id; non-zero = done
  KelListAppendTo = 11,    // on the object to append; a: list, b: -1
  KelActBind = 0,          // a: picture, b: const KelUndoBinding*
  KelActJoinStep = 1,      // a: KelUndoStep*
  KelActPushStep = 2,      // a: picture
};

// Load modes of KelLoadBlock.
enum : int32_t { KelLoadWhole = 1, KelLoadFitted = 2, KelLoadProperties = 3 };

// Results of KelPicLoad other than 0 (done).
enum : int {
  KelLoadBadArguments = 1,
  KelLoadUnreadable = 2,   // the file cannot be opened or read
  KelLoadUndecodable = 3,  // no picture the platform reads, or its data broken
  KelLoadTooLarge = 4,     // more pixels (or decoding work) than the platform takes
};

// File kinds of operation 104/40.
enum : int {
  KelKindUnknown = 0,
  KelKindJpeg = 1,
  KelKindBmp = 2,
  KelKindTiff = 3,
  KelKindGif = 4,
  KelKindPng = 15,
  KelKindWebp = 51,
};

// EXIF property ids of KelPicGetExif/KelPicSetExif and the property tables,
// named after their EXIF tags.
enum KelExifId : int32_t {
  KelExifMake = 11007,
  KelExifModel = 11008,
  KelExifOrientation = 11010,
  KelExifXResolution = 11014,
  KelExifYResolution = 11015,
  KelExifResolutionUnit = 11017,
  KelExifSoftware = 11019,
  KelExifDateTime = 11020,
  KelExifArtist = 11021,
  KelExifYCbCrPositioning = 11028,
  KelExifExposureTime = 11501,
  KelExifFNumber = 11502,
  KelExifExposureProgram = 11503,
  KelExifISOSpeedRatings = 11505,
  KelExifVersion = 11507,
  KelExifDateTimeOriginal = 11508,
  KelExifDateTimeDigitized = 11509,
  KelExifComponentsConfiguration = 11510,
  KelExifCompressedBitsPerPixel = 11511,
  KelExifShutterSpeedValue = 11512,
  KelExifApertureValue = 11513,
  KelExifBrightnessValue = 11514,
  KelExifExposureBiasValue = 11515,
  KelExifMaxApertureValue = 11516,
  KelExifSubjectDistance = 11517,
  KelExifMeteringMode = 11518,
  KelExifLightSource = 11519,
  KelExifFlash = 11520,
  KelExifFocalLength = 11521,
  KelExifUserComment = 11523,
  KelExifFlashpixVersion = 11527,
  KelExifColorSpace = 11528,
  KelExifPixelXDimension = 11529,
  KelExifPixelYDimension = 11530,
  KelExifFocalPlaneXResolution = 11533,
  KelExifExposureIndex = 11539,
  KelExifSensingMethod = 11540,
  KelExifFileSource = 11541,
  KelExifSceneType = 11542,
  KelExifFocalPlaneResolutionUnit = 11544,
  KelExifCustomRendered = 11545,
  KelExifExposureMode = 11546,
  KelExifWhiteBalance = 11547,
  KelExifDigitalZoomRatio = 11548,
  KelExifSceneCaptureType = 11550,
  KelExifGainControl = 11551,
  KelExifContrast = 11552,
  KelExifSaturation = 11553,
  KelExifSharpness = 11554,
  KelExifDeviceSettingDescription = 11555,
  KelExifSubjectDistanceRange = 11556,
  KelExifImageUniqueID = 11557,
  KelExifGPSVersionID = 11701,
  KelExifGPSLatitudeRef = 11702,
  KelExifGPSLatitude = 11703,
  KelExifGPSLongitudeRef = 11704,
  KelExifGPSLongitude = 11705,
  KelExifGPSAltitudeRef = 11706,
  KelExifGPSAltitude = 11707,
  KelExifImageDescription = 11901,
  KelExifCopyright = 11902,
  KelExifDocumentName = 11903,
  KelExifPageName = 11904,
  KelExifHostComputer = 11905,
  KelExifTargetPrinter = 11906,
  KelExifSpectralSensitivity = 11907,
  KelExifCameraOwnerName = 11908,
  KelExifBodySerialNumber = 11909,
  KelExifLensMake = 11921,
  KelExifLensModel = 11933,
  KelExifLensSerialNumber = 11946,
  KelExifSubSecTimeOriginal = 11949,
  KelExifRelatedSoundFile = 11958,
};

// Attribute and property ids beside the EXIF ids.
enum : int32_t {
  KelAttrJpegQuality = 101,      // 32-bit, 1-100
  KelAttrSaveOption = 104,       // 32-bit
  KelAttrHasExif = 10000,        // 32-bit, read only: the file carried EXIF data
  KelAttrAudioFile = 10002,      // UTF-16 path of an extracted companion sound
  KelAttrExifThumbnail = 10003,  // 32-bit heap handle of a KelThumbnailDescriptor
};

// Undo callback operations.
enum : int { KelUndoDiscard = 0, KelUndoUndo = 1, KelUndoRedo = 2 };

struct KelSize {
  int32_t width;
  int32_t height;
};
typedef _KELRECT KelRect;

// A signed rational, the platform's form of EXIF rationals.
struct _KELDIV {
  int32_t numerator;
  int32_t denominator;
};
static_assert(sizeof(_KELDIV) == 8, "_KELDIV is two 32-bit words");

struct KelLoadBlock {
  int32_t size;  // 68
  int32_t reserved0;
  int32_t flags;  // 512 for pictures, 0x00FFFFFF for properties
  int32_t one;
  int32_t reserved1;
  int32_t mode;   // KelLoadWhole, KelLoadFitted, KelLoadProperties
  int32_t width;  // fitted box
  int32_t height;
  int32_t fit;  // 1 in the fitted mode
  int32_t reserved[8];
};
static_assert(sizeof(KelLoadBlock) == 68, "load block is 68 bytes");

struct KelSaveBlock {
  int32_t size;  // 40
  int32_t reserved0;
  int32_t one;
  int32_t option;
  int32_t reserved[6];
};
static_assert(sizeof(KelSaveBlock) == 40, "save block is 40 bytes");

// Draws the whole picture, scaled to width x height, as 24-bit BGR rows.
struct KelDrawBlock {
  int32_t mode;
  uint8_t* firstRow;
  int32_t reserved0[2];
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;  // 24
  int32_t rowStep;       // bytes between rows; negative walks down in memory
  int32_t reserved1[3];
};

// Copies pixels (1, 4, 8, 16, 24 or 32 bits, DIB byte order) into a layer.
// Indexed pixels use palette (RGBQUAD entries); without one they are grey.
struct KelPixelBlock {
  int32_t mode;  // 2
  const uint8_t* firstRow;
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t bitsPerPixel;
  int32_t rowStep;
  const uint8_t* palette;
  int32_t paletteCount;
  int32_t reserved;
};

struct KelResampleBlock {
  int32_t hNumerator;
  int32_t hDenominator;
  int32_t vNumerator;
  int32_t vDenominator;
  int32_t mode;
};

// Positive angles turn counter-clockwise.
struct KelRotateBlock {
  int32_t angle;
  int32_t width;
  int32_t height;
  int32_t reserved[2];
  int32_t centreX;
  int32_t centreY;
  int32_t hasCentre;
};

struct KelCropBlock {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t one[2];
  int32_t reserved[3];
};

// {id, value, length in bytes}; reads copy at most length bytes.
struct KelPropertyBlock {
  int32_t id;
  void* value;
  int32_t length;
};

// The last entry of an undo or redo list.
struct KelUndoEntry {
  int32_t actions;  // actions in the step
  int32_t reserved[2];
  int32_t flag;       // the flag given when the action was bound
  KelUndoStep* step;  // null when the list is empty
};

// Called by the history with KelUndoUndo, KelUndoRedo or KelUndoDiscard.
// A discarded action is not touched by the history again: the callback
// releases it.
typedef int (*KelUndoCallback)(KelAction* action, uint32_t data, int operation);

struct KelUndoBinding {
  uint32_t data;
  int32_t flag;
  KelUndoCallback callback;
  int32_t id;
};

// Descriptor of an EXIF thumbnail given as attribute 10003.
struct KelThumbnailDescriptor {
  int32_t kind;          // 2
  int32_t bitsPerPixel;  // 24
  int32_t width;
  int32_t height;
  int32_t rowBytes;
  uint8_t* pixels;  // first byte of the bottom row
};

extern "C" {

// Start-up and shut-down of the platform (counted; results 0).
int Kel0ConfigEngine(int option, void* value);
int Kel0InitCore();
int Kel0InitImage();
int Kel0InitEngine();
int Kel0InitInter();
int Kel0UninitInter();
int Kel0UninitEngine();
int Kel0UninitImage();
int Kel0UninitCore();

KelObj* Kel0CreateObj(uint32_t tag);
// Returns the references left.
int Kel0Release(KelObj* object);
int Kel0Retain(KelObj* object);
KelObj* Kel0CopyObject(KelObj* object);
uint32_t Kel0GetType(KelObj* object);
intptr_t Kel0Inter(KelObj* object, int interface, int operation, intptr_t a, intptr_t b);

// Objects alive in the process (for leak checks in tests).
int Kel0LiveObjects();

}  // extern "C"

// Typed shorthands for callers that pass addresses.
template <typename A = intptr_t, typename B = intptr_t>
inline intptr_t Kel0Call(KelObj* object, int interface, int operation, A a = 0, B b = 0) {
  auto word = [](auto v) -> intptr_t {
    if constexpr (std::is_null_pointer_v<decltype(v)>)
      return 0;
    else if constexpr (std::is_pointer_v<decltype(v)>)
      return reinterpret_cast<intptr_t>(v);
    else
      return static_cast<intptr_t>(v);
  };
  return Kel0Inter(object, interface, operation, word(a), word(b));
}
