/*
 * Works on layered pictures through the kelcall wrappers. RotateAllLayers turns each layer and
 * places the turned copy with turnedPlace; for quarter turns it swaps the picture size, then
 * reselects the paint-brush layer. SavePictureWithFormat, which SavePictureFile calls, drops an
 * earlier EXIF thumbnail, sets a save option for GIF, and writes EXIF data and a new thumbnail for
 * JPEG and TIFF. It then saves and clears the thumbnail attribute.
 */
#include "edit/PhotoEditEngine.h"

#include "exif/ExifPropertyWriter.h"
#include "core/KelCalls.h"

#include <QFile>
#include <QString>

#include <cmath>

using namespace kelcall;

namespace {

constexpr int kBadArgument = -22;

// Only these angles swap width and height. Callers pass angle % 360, which keeps the sign, so 450
// arrives as 90 and -630 as -270.
bool quarterTurn(int angle) { return angle == 90 || angle == 270 || angle == -90 || angle == -270; }

// The path's extension, lower case, when it fits the seven characters the
// save handling looks at; empty otherwise.
QString shortExtension(const WCHAR* path) {
  const WCHAR* extension = KelPathFindExtension(path);
  const QString text = extension ? QString::fromUtf16(extension) : QString();
  // A null or longer extension gives empty text, which matches none of the save cases.
  return text.size() <= 7 ? text.toLower() : QString();
}

// Where a layer lies after the picture turned by angle (counter-clockwise)
// about its centre: the layer's centre turns with the picture and the
// turned layer, of turnedSize, sits centred on it. For quarter turns the
// result is exact: (x, y) goes to (y, W - x) for 90 degrees.
KelRect turnedPlace(const KelRect& rect, const KelSize& turnedSize, int angle,
                    const KelSize& before, const KelSize& after) {
  const double radians = angle * M_PI / 180.0;
  // Rounding to twelve places makes cos 90 exactly 0 rather than about 6e-17, so quarter turns
  // land on whole pixels.
  const double c = std::round(std::cos(radians) * 1e12) / 1e12;
  const double s = std::round(std::sin(radians) * 1e12) / 1e12;
  const double dx = (rect.left + rect.right) / 2.0 - before.width / 2.0;
  const double dy = (rect.top + rect.bottom) / 2.0 - before.height / 2.0;
  // Example: before 100x50, after 50x100, angle 90 (c 0, s 1), layer (0,0,20,10). Then dx is -40
  // and dy is -20, the centre is (5, 90), and the 10x20 turned layer goes to (0,80,10,100).
  const double centreX = after.width / 2.0 + c * dx + s * dy;
  const double centreY = after.height / 2.0 - s * dx + c * dy;
  const int left = int(std::lround(centreX - turnedSize.width / 2.0));
  const int top = int(std::lround(centreY - turnedSize.height / 2.0));
  return KelRect{left, top, left + turnedSize.width, top + turnedSize.height};
}

// Gives back the thumbnail blocks an earlier save left on the picture.
void dropOldThumbnail(KelPicture* picture) {
  KELHANDLE old = 0;
  // The thumbnail attribute is cleared before the handle is freed, so the picture is not left
  // holding it.
  if (getProperty(picture, KelPicGetAttribute, KelAttrExifThumbnail, &old, 4) && old) {
    const KELHANDLE none = 0;
    setProperty(picture, KelPicSetAttribute, KelAttrExifThumbnail, &none, 4);
    kelHeapFree(0, old);
  }
}

}  // namespace

int RotateAllLayers(KelPicture* picture, int angle) {
  if (!picture || layerCount(picture) <= 0) return 0;
  const KelSize size = pictureSize(picture);
  const int turn = angle % 360;
  const KelSize turnedSize = quarterTurn(turn) ? KelSize{size.height, size.width} : size;
  for (int i = 1; i <= layerCount(picture); ++i) {
    KelObj* current = layerAt(picture, i);
    if (!current) continue;
    const KelRect rect = layerRect(current);
    // The block carries the turn and the layer's width and height; its other fields stay zero.
    KelRotateBlock block{turn, rect.right - rect.left, rect.bottom - rect.top, {0, 0}, 0, 0, 0};
    KelObj* turned = asObject(layer(current, KelLayRotate, nullptr, &block));
    if (!turned) continue;
    const KelRect own = layerRect(turned);
    const KelSize ownSize{own.right - own.left, own.bottom - own.top};
    // Placement uses the turned layer's own size, whatever the layer call made it, not the swapped
    // rectangle.
    const KelRect placed = turnedPlace(rect, ownSize, turn, size, turnedSize);
    layer(turned, KelLayMoveRect, &placed);
    replaceLayer(picture, i, turned);
  }
  if (quarterTurn(turn)) kelcall::picture(picture, KelPicSetTurnedSize, &turnedSize);
  // Reselects the paint-brush layer, or passes -1 when there is none.
  kelcall::picture(picture, KelPicSelectLayer, FindPaintBrushLayer(picture));
  return 1;
}

int FindPaintBrushLayer(KelPicture* picture) {
  const int count = picture ? layerCount(picture) : 0;
  // A picture of one layer returns -1 even if that layer bears the name.
  if (count < 2) return -1;
  for (int i = 1; i <= count; ++i) {
    WCHAR name[260] = {};
    if (KelObj* candidate = layerAt(picture, i)) layer(candidate, KelLayGetName, sizeof name, name);
    if (QString::fromUtf16(name) == QLatin1String("MyPaintBrushLayer")) return i;
  }
  return -1;
}

KelObj* CropLayer(KelObj* source, int left, int top, int right, int bottom) {
  if (!source) return nullptr;
  const KelRect r = layerRect(source);
  const KelRect bounds{0, 0, r.right - r.left, r.bottom - r.top};
  // Example: a 100x80 layer and a request of (-10, 20, 50, 200) give a cut of (0, 20, 50, 80).
  const KelRect cut{std::max(left, bounds.left), std::max(top, bounds.top),
                    std::min(right, bounds.right), std::min(bottom, bounds.bottom)};
  if (cut.right <= cut.left || cut.bottom <= cut.top) return nullptr;
  KelCropBlock block{cut.left, cut.top, cut.right, cut.bottom, {1, 1}, {0, 0, 0}};
  KelObj* cropped = asObject(layer(source, KelLayCrop, 0, &block));
  if (!cropped) return nullptr;
  KelRect moved = layerRect(cropped);
  // The shift uses the requested left and top, not the clamped ones, so a request starting at -10
  // moves the result 10 to the right.
  moved.left -= left;
  moved.right -= left;
  moved.top -= top;
  moved.bottom -= top;
  layer(cropped, KelLayMoveRect, &moved);
  return cropped;
}

void AddCorrectionTool(KelObj* toolList, int toolId) {
  KelObj* tool = Kel0CreateObj(uint32_t(toolId));
  if (!tool) return;
  Kel0Call(tool, KelIfToolList, KelListAppendTo, toolList, -1);
  Kel0Release(tool);
}

int SetPictureAttribute(KelPicture* picture, int id, void* value, int length) {
  return int(setProperty(picture, KelPicSetAttribute, id, value, length));
}

int GetPictureAttribute(KelPicture* picture, int id, void* value, int length) {
  return int(getProperty(picture, KelPicGetAttribute, id, value, length));
}

int SavePictureFile(KelPicture* picture, const WCHAR* path) {
  if (!picture || !path) return 0;
  KelSaveBlock block{};
  block.size = sizeof block;
  block.one = 1;
  const int result = SavePictureWithFormat(picture, path, &block);
  // Returns 1 only when the result is 0 and the file is on disk.
  return result == 0 && QFile::exists(QString::fromUtf16(path)) ? 1 : 0;
}

int SavePictureWithFormat(KelPicture* picture, const WCHAR* path, KelSaveBlock* saveBlock) {
  WCHAR copied[MAX_PATH];
  // A path copyPath cannot fit into MAX_PATH gives -22.
  if (!picture || !path || !saveBlock || !copyPath(path, copied)) return kBadArgument;
  dropOldThumbnail(picture);
  const QString extension = shortExtension(copied);
  if (extension == ".gif" || extension == "gif") {
    saveBlock->option = 0;
    const int32_t paletted = 8;
    setProperty(picture, KelPicSetAttribute, KelAttrSaveOption, &paletted, 4);
  }
  CExifPropertyWriter writer;
  if (extension == ".jpg" || extension == ".jpeg" || extension == ".tif" || extension == ".tiff") {
    CExifPropertyWriter::SetExifTime(picture);
    CExifPropertyWriter::SetNormalExifInfo(picture);
    CExifPropertyWriter::SetExifOrientation(picture, 0);
    if (KelPicture* thumbnail = writer.CreateThumbnailImage(picture, 160, 160)) {
      writer.SetExifThumbnailImage(picture, thumbnail);
      Kel0Release(thumbnail);
    }
  }
  const int result = int(kelcall::picture(picture, KelPicSave, saveBlock, copied));
  // The thumbnail has been written (or not); its blocks are given back now.
  if (writer.DescriptorHandle()) {
    const KELHANDLE none = 0;
    setProperty(picture, KelPicSetAttribute, KelAttrExifThumbnail, &none, 4);
  }
  writer.FreeCache();
  return result;
}
