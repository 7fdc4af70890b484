/*
 * A picture answers each call operation of its interface from its own fields or from a helper.
 * Loading goes through kelLoadFile and saving through kelSaveFile, which is given the composed
 * image, the EXIF contents and a thumbnail. Layers sit in a 1-based list, and the picture holds
 * one reference to each. Attributes are kept by id in two maps: EXIF property ids go to
 * m_exif.properties, where a save finds them, and all other ids go to m_attributes. The undo
 * history is cleared on every successful load and before the layers are released.
 */
#include "KelPictureObj.h"

#include "KelCodec.h"
#include "KelLayerObj.h"
#include "KelPixels.h"
#include "KelThumbnail.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstring>

namespace {

// Copies value into the caller's block, at most its length; found = 1.
intptr_t answer(KelPropertyBlock* block, const QByteArray& value) {
  // Even with no buffer the property counts as found. A longer value is cut to the buffer's
  // length; with a shorter value, the rest of the buffer is left as it was.
  if (!block->value || block->length <= 0) return 1;
  const int count = std::min(block->length, int(value.size()));
  std::memcpy(block->value, value.constData(), size_t(count));
  return 1;
}

// The callers have already checked the length and the value pointer; a length of 0 gives an empty
// value.
QByteArray blockBytes(const KelPropertyBlock* block) {
  return QByteArray(static_cast<const char*>(block->value), block->length);
}

}  // namespace

KelPictureObj::KelPictureObj() : KelObj(KelTagPicture) {}

KelPictureObj::~KelPictureObj() {
  m_history.clear();  // actions may still hold layers of this picture
  clearLayers();
}

// Each layer loses this picture's reference; a layer that is still referenced elsewhere lives on.
void KelPictureObj::clearLayers() {
  for (KelLayerObj* layer : m_layers) layer->release();
  m_layers.clear();
  m_selected = -1;
}

KelLayerObj* KelPictureObj::layerAt(int index) const {
  // An index of 0, or one past the count, gives null.
  if (index < 1 || index > m_layers.size()) return nullptr;
  return m_layers[index - 1];
}

intptr_t KelPictureObj::call(int interface, int operation, intptr_t a, intptr_t b) {
  if (interface != KelIfPicture) return -1;
  switch (operation) {
    case KelPicSetSize:
    // Both set the size only; the layers stay as they are.
    case KelPicSetTurnedSize:
      return setSize(kelPointer<const KelSize>(a));
    case KelPicLoad:
      return load(kelPointer<const KelLoadBlock>(a), kelPointer<const WCHAR>(b));
    case KelPicSave:
      return save(kelPointer<const KelSaveBlock>(a), kelPointer<const WCHAR>(b));
    case KelPicGetSize:
      // A null a gives -1.
      if (!a) return -1;
      *kelPointer<KelSize>(a) = KelSize{m_width, m_height};
      return 0;
    case KelPicLayerCount:
      return m_layers.size();
    case KelPicLayerAt:
      // The pointer is borrowed: no reference is added, and 0 is answered when the index is out of
      // range.
      return reinterpret_cast<intptr_t>(static_cast<KelObj*>(layerAt(int(a))));
    case KelPicInsertLayer:
      return insertLayer(a, kelPointer<KelObj>(b));
    case KelPicRemoveLayer:
      return removeLayer(a);
    case KelPicSelectLayer:
      // An index that names no layer clears the selection to -1.
      m_selected = layerAt(int(a)) ? int(a) : -1;
      return 0;
    case KelPicSelectedLayer:
      return m_selected;
    case KelPicGetFlag:
      return m_flag;
    case KelPicSetFlag:
      m_flag = int(a);
      return 0;
    case KelPicSetAttribute:
      return setAttribute(kelPointer<const KelPropertyBlock>(a));
    case KelPicGetAttribute:
      return getAttribute(kelPointer<KelPropertyBlock>(a));
    case KelPicSetExif:
      return setExif(kelPointer<const KelPropertyBlock>(a));
    case KelPicGetExif:
      return getExif(kelPointer<KelPropertyBlock>(a));
    case KelPicSetBitDepth:
      m_bitDepth = int(a);
      return 0;
    case KelPicSetUndoDepth:
      m_history.setDepth(int(a));
      return 0;
    case KelPicEnableUndo:
      m_history.setEnabled(a != 0);
      return 0;
    case KelPicIsUndoEnabled:
      return m_history.isEnabled() ? 1 : 0;
    case KelPicClearUndo:
      m_history.clear();
      return 0;
    case KelPicUndo:
      return m_history.undo();
    case KelPicRedo:
      return m_history.redo();
    case KelPicUndoEntries:
      return m_history.lastEntry(int(a), kelPointer<KelUndoEntry>(b));
    case KelPicDraw:
      return draw(kelPointer<const KelDrawBlock>(b));
    case KelPicFileKind:
      // The kind found by the last successful load; KelKindUnknown before any load.
      return m_kind;
    default:
      return -1;
  }
}

intptr_t KelPictureObj::setSize(const KelSize* size) {
  if (!size || size->width < 0 || size->height < 0 || size->width > kelMaxSide ||
      size->height > kelMaxSide)
    return -1;
  m_width = size->width;
  m_height = size->height;
  return 0;
}

// When kelLoadFile fails, its code is answered and the picture is left untouched. The history and
// layers are dropped only after the file has decoded, so a failed load keeps the old picture. A
// decode with no image sets the size alone and leaves no layers; otherwise a single 24-bit layer
// at 0,0 covers the whole picture.
intptr_t KelPictureObj::load(const KelLoadBlock* block, const WCHAR* path) {
  if (!block || !path) return KelLoadBadArguments;
  const QString filePath = win32::toQString(path);
  KelDecoded decoded;
  const int result = kelLoadFile(filePath, *block, &decoded);
  if (result != 0) return result;
  m_history.clear();
  clearLayers();
  m_path = filePath;
  m_kind = decoded.kind;
  m_exif = decoded.exif;
  if (decoded.image.isNull()) {
    m_width = decoded.size.width();
    m_height = decoded.size.height();
    return 0;
  }
  const QImage& image = decoded.image;
  m_width = image.width();
  m_height = image.height();
  m_layers.append(new KelLayerObj(image, KelRect{0, 0, m_width, m_height}, 24));
  return 0;
}

intptr_t KelPictureObj::save(const KelSaveBlock* block, const WCHAR* path) {
  if (!block || !path) return KelSaveBadArguments;
  KelEncodeRequest request;
  request.image = composed();
  // The quality attribute's first bytes, up to four, are copied raw into request.quality in native
  // byte order; a two-byte value overwrites only two of them.
  const auto quality = m_attributes.constFind(KelAttrJpegQuality);
  if (quality != m_attributes.constEnd())
    std::memcpy(&request.quality, quality->constData(),
                std::min<size_t>(4, size_t(quality->size())));
  request.exif = m_exif;
  request.thumbnailJpeg = thumbnailJpeg();
  return kelSaveFile(win32::toQString(path), request);
}

QByteArray KelPictureObj::thumbnailJpeg() const {
  const auto handle = m_attributes.constFind(KelAttrExifThumbnail);
  // The attribute holds a 32-bit thumbnail handle in its first four bytes. A missing or shorter
  // value, or a handle of 0, gives an empty thumbnail, which the saved EXIF data then leaves out.
  if (handle == m_attributes.constEnd() || handle->size() < 4) return QByteArray();
  uint32_t value = 0;
  std::memcpy(&value, handle->constData(), 4);
  return value ? kelEncodeThumbnail(kelThumbnailImage(value)) : QByteArray();
}

QImage KelPictureObj::composed() const {
  // A picture with a side of 0, or with no layers, composes to a null image, which the save and
  // draw paths receive.
  if (m_width <= 0 || m_height <= 0 || m_layers.isEmpty()) return QImage();
  const KelLayerObj* only = m_layers.size() == 1 ? m_layers.first() : nullptr;
  // A single layer that covers the picture exactly at 0,0 is answered as is, without a canvas.
  if (only && only->rect().left == 0 && only->rect().top == 0 &&
      only->image().size() == QSize(m_width, m_height))
    return only->image();
  QImage canvas(m_width, m_height, QImage::Format_RGB32);
  if (canvas.isNull()) return QImage();
  // Uncovered areas are white. Layers are drawn in list order, so a higher index lies over a lower
  // one.
  canvas.fill(Qt::white);
  for (const KelLayerObj* layer : m_layers)
    kelDrawOver(&canvas, layer->image(), QPoint(layer->rect().left, layer->rect().top));
  return canvas;
}

intptr_t KelPictureObj::draw(const KelDrawBlock* block) const {
  if (!block) return -1;
  // The composed picture is copied into the caller's block, which b carries.
  return kelCopyPixelsOut(composed(), *block) ? 0 : -1;
}

// Takes the caller's reference in every case; a refused layer is released.
intptr_t KelPictureObj::insertLayer(intptr_t index, KelObj* object) {
  auto* layer = dynamic_cast<KelLayerObj*>(object);
  if (!layer) {
    if (object) object->release();
    return -1;
  }
  // An index below 1 is refused, as is a layer the list already holds: it would be listed twice on
  // a single reference.
  if (index < 1 || m_layers.contains(layer)) {
    layer->release();
    return -1;
  }
  // An index past the end appends: with 3 layers, index 9 gives position 3, that is index 4.
  const int at = int(std::min<intptr_t>(index, m_layers.size() + 1)) - 1;
  m_layers.insert(at, layer);
  // The selection follows its layer: with layer 2 selected, an insert at index 2 moves the
  // selection to 3.
  if (m_selected >= at + 1) ++m_selected;
  return 0;
}

// The list's reference goes to the caller with the returned pointer; nothing is released here. An
// index that names no layer answers 0. Removing the selected layer clears the selection, and a
// selection further on moves down by one.
intptr_t KelPictureObj::removeLayer(intptr_t index) {
  KelLayerObj* layer = layerAt(int(index));
  if (!layer) return 0;
  m_layers.remove(int(index) - 1);
  if (m_selected == index)
    m_selected = -1;
  else if (m_selected > index)
    --m_selected;
  return reinterpret_cast<intptr_t>(static_cast<KelObj*>(layer));
}

intptr_t KelPictureObj::setAttribute(const KelPropertyBlock* block) {
  // A negative length, or a null value with a positive length, is refused; a length of 0 stores an
  // empty value.
  if (!block || block->length < 0 || (!block->value && block->length > 0)) return -1;
  const QByteArray value = blockBytes(block);
  if (kelIsExifProperty(block->id))
    m_exif.properties.insert(block->id, value);
  else
    m_attributes.insert(block->id, value);
  return 0;
}

intptr_t KelPictureObj::getAttribute(KelPropertyBlock* block) {
  if (!block) return 0;
  // Whether the file had EXIF data is answered as four bytes holding 1 or 0 in native byte order.
  if (block->id == KelAttrHasExif) {
    const uint32_t present = m_exif.present ? 1 : 0;
    return answer(block, QByteArray(reinterpret_cast<const char*>(&present), 4));
  }
  if (block->id == KelAttrAudioFile) return soundFile(block);
  // Plain attributes are looked up first, then EXIF properties; 0 when neither map holds the id.
  const auto it = m_attributes.constFind(block->id);
  if (it != m_attributes.constEnd()) return answer(block, *it);
  return getExif(block);
}

intptr_t KelPictureObj::setExif(const KelPropertyBlock* block) {
  // Only ids of the EXIF property table are taken here, unlike setAttribute, which takes any id.
  if (!block || !kelIsExifProperty(block->id) || block->length < 0 ||
      (!block->value && block->length > 0))
    return -1;
  m_exif.properties.insert(block->id, blockBytes(block));
  return 0;
}

intptr_t KelPictureObj::getExif(KelPropertyBlock* block) const {
  if (!block) return 0;
  const auto it = m_exif.properties.constFind(block->id);
  // 0 means the property is not set; a found one answers 1.
  if (it == m_exif.properties.constEnd()) return 0;
  return answer(block, *it);
}

// The sound file that the picture's EXIF data names, beside the picture, is
// copied to a private temporary file whose path is answered; the caller
// owns that copy.
intptr_t KelPictureObj::soundFile(KelPropertyBlock* block) {
  // Nothing is answered when the EXIF data names no sound file or the picture was not loaded from
  // a file.
  if (m_exif.soundFile.isEmpty() || m_path.isEmpty()) return 0;
  const QString source = QFileInfo(m_path).dir().filePath(m_exif.soundFile);
  // A name holding '/' is refused, and so is a source that is not a regular file.
  if (m_exif.soundFile.contains('/') || !QFileInfo(source).isFile()) return 0;
  // QTemporaryFile fills in the XXXXXX, and the source's suffix is kept.
  QTemporaryFile copy(QDir::temp().filePath("kel-sound-XXXXXX." + QFileInfo(source).suffix()));
  QFile in(source);
  // On a failed or short copy, the temporary file is still set to remove itself when copy goes out
  // of scope.
  if (!copy.open() || !in.open(QIODevice::ReadOnly) || copy.write(in.readAll()) != in.size())
    return 0;
  // From here on, the file outlives copy; the caller deletes it.
  copy.setAutoRemove(false);
  const QString path = copy.fileName();
  // The path is answered in the platform's text form: UTF-16 units with a two-byte terminator.
  QByteArray wide(reinterpret_cast<const char*>(path.utf16()), path.size() * 2);
  wide.append(2, '\0');
  return answer(block, wide);
}
