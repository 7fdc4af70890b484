/*
 * Holds one open picture and its undo history for a photo editor. Init reads a file into m_picture
 * and sets up a 20-step history. Each edit (turn, crop, auto enhance, auto fix) changes the
 * picture, pushes an undo action through CUndoManager's single instance and renders the result
 * into a QPixmap through KelPicture2Pixmap. Undo, redo and cancel first select the layer their
 * step was made on, then restore the previous selection. DoDone saves a JPEG copy, makes it the
 * current path and starts a fresh history. The remaining helpers convert pictures between the
 * platform type, BMP bytes and QPixmap.
 */
#include "edit/PhotoEditTools.h"

#include "CommonFunc.h"
#include "edit/PhotoEditEngine.h"
#include "edit/UndoManager.h"
#include "core/KelCalls.h"
#include "imaging/RoruriDuzade.h"
#include "imaging/SupportMediaTypes.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace kelcall;

namespace {

// Passed to CUndoManager::Init as the history depth of every picture opened or reloaded here.
constexpr int kHistoryDepth = 20;
// Longest saved path SaveFile accepts, counted in QString::size units. A longer name falls back to
// a timestamp name, and if that is still too long the save is refused.
constexpr int kMaxSavedPathLength = 250;
// Picture attribute set to 1 after a successful correction. The undo action pushed just before it
// saves its earlier value, which lies in the 500 to 502 range the undo manager accepts.
constexpr int kEnhancedAttribute = 500;
constexpr int kFixedAttribute = 501;

// Undo flags of steps made on the paint-brush layer; StepWithLayerRule selects that layer before
// stepping such a step.
bool isPaintBrushFlag(int flag) { return flag == 521 || flag == 532 || flag == 535; }

// The returned temporary lives only until the end of the full expression, so its c_str() is valid
// only inside the call it is passed to.
std::u16string wide(const QString& s) { return s.toStdU16String(); }

}  // namespace

// Creates the owned RoruriDuzade used for every read and conversion. No picture is open until Init
// succeeds.
CPhotoEditTools::CPhotoEditTools(QObject* parent) : QObject(parent), m_roruri(new RoruriDuzade) {}

CPhotoEditTools::~CPhotoEditTools() {
  ReleasePicture();
  delete m_roruri;
  m_path.clear();
}

void CPhotoEditTools::ReleasePicture() {
  // Drops the one reference held on m_picture and nulls it, so a second call does nothing.
  if (m_picture) Kel0Release(m_picture);
  m_picture = nullptr;
}

void CPhotoEditTools::SetUpHistory() {
  // Applies the depth and enables undo on the picture's own history. It runs after Init, after
  // DoRotatePicture switches files, and after DoDone clears the history.
  CUndoManager::Instance()->Init(m_picture, kHistoryDepth, 1);
}

bool CPhotoEditTools::Init(QString path) {
  // Any open picture is released first, so a failed Init leaves no picture open. m_path is updated
  // only on success.
  ReleasePicture();
  if (!QFileInfo::exists(path)) return false;
  m_picture = m_roruri->ReadPicture(wide(path).c_str(), true);
  if (!m_picture) return false;
  m_path = path;
  SetUpHistory();
  return true;
}

bool CPhotoEditTools::DeInit() {
  ReleasePicture();
  m_path.clear();
  return true;
}

bool CPhotoEditTools::GetPhotoPixmap(QString path, QPixmap& pixmap) {
  // Renders only the open picture: the path must equal m_path ignoring case, otherwise false is
  // returned and pixmap is left untouched.
  if (!m_picture || path.compare(m_path, Qt::CaseInsensitive) != 0) return false;
  return KelPicture2Pixmap(m_picture, pixmap);
}

// Undo and redo run with the layer their step was made on selected: the
// paint-brush layer for paint steps, layer 1 for everything else.
bool CPhotoEditTools::StepWithLayerRule(bool undo, QPixmap& pixmap) {
  if (!m_picture) return false;
  // Kept so the selection can be put back after the step, whatever layer the step needed.
  const int selected = int(picture(m_picture, KelPicSelectedLayer));
  int flag = 0;
  // which 1 reads the undo-list entry and 0 the redo-list entry, so flag belongs to the step about
  // to run. It is 0 when the history gives nothing.
  CUndoManager::Instance()->GetLastUndoFlag(m_picture, &flag, undo ? 1 : 0);
  if (isPaintBrushFlag(flag)) {
    const int brush = FindPaintBrushLayer(m_picture);
    // When no paint-brush layer is found (a result not above 0), the selection stays as it was.
    if (brush > 0) picture(m_picture, KelPicSelectLayer, brush);
  } else {
    picture(m_picture, KelPicSelectLayer, 1);
  }
  const bool ok = undo ? CUndoManager::Instance()->OnUndo(m_picture)
                       : CUndoManager::Instance()->OnRedo(m_picture);
  // Restored whether or not the step succeeded.
  picture(m_picture, KelPicSelectLayer, selected);
  // pixmap is written only when the step succeeded.
  if (ok) KelPicture2Pixmap(m_picture, pixmap);
  return ok;
}

bool CPhotoEditTools::DoUndo(QPixmap& pixmap) { return StepWithLayerRule(true, pixmap); }

bool CPhotoEditTools::DoRedo(QPixmap& pixmap) { return StepWithLayerRule(false, pixmap); }

bool CPhotoEditTools::DoCancel(QPixmap& pixmap) {
  if (!m_picture) return false;
  QPixmap ignored;
  // Undoes one step at a time until the history is empty. The first failing step returns false and
  // leaves the steps already undone undone. Each step's render goes to a throwaway pixmap.
  while (CanUndo()) {
    if (!StepWithLayerRule(true, ignored)) return false;
  }
  // Rendered once at the end, even when there was nothing to undo.
  KelPicture2Pixmap(m_picture, pixmap);
  return true;
}

bool CPhotoEditTools::DoDone(QString& newPath, QPixmap& pixmap) {
  QString saved;
  if (!SaveFile(saved)) return false;
  newPath = saved;
  // The saved copy becomes the current file, so later GetPhotoPixmap and DoRotatePicture calls
  // compare against the new path.
  m_path = saved;
  // Clearing makes the saved state the new baseline, so NeedSave turns false. SetUpHistory then
  // reapplies the depth and enable.
  picture(m_picture, KelPicClearUndo);
  SetUpHistory();
  KelPicture2Pixmap(m_picture, pixmap);
  return true;
}

bool CPhotoEditTools::DoReset(const QString& path, QPixmap& pixmap) {
  // Needs a picture already open. Init rereads the file, dropping all edits and history, and
  // GetPhotoPixmap then renders it because path now equals m_path.
  if (!m_picture || !Init(path)) return false;
  return GetPhotoPixmap(path, pixmap);
}

bool CPhotoEditTools::CanUndo() {
  return m_picture && CUndoManager::Instance()->CanUndo(m_picture);
}

bool CPhotoEditTools::CanRedo() {
  return m_picture && CUndoManager::Instance()->CanRedo(m_picture);
}

// Unsaved changes count as exactly the steps left to undo. After undoing back to the start nothing
// needs saving, even while redo steps remain.
bool CPhotoEditTools::NeedSave() { return CanUndo(); }

bool CPhotoEditTools::SaveFile(QString& out) {
  if (!m_picture) return false;
  const QString folder = GetMyPicturesPath();
  const QString modified = folder + "/MyPicturesModified";
  // mkpath also succeeds when the folder already exists.
  if (folder.isEmpty() || !QDir().mkpath(modified)) return false;
  // baseName keeps only the text before the first dot, so "a.b.png" is saved as "a.jpg".
  QString name = modified + "/" + QFileInfo(m_path).baseName() + "." + "jpg";
  // A name that already exists or is too long is replaced by a local timestamp with milliseconds.
  // The timestamp name is not checked for existence.
  if (QFileInfo::exists(name) || name.size() > kMaxSavedPathLength)
    name = modified + "/" + QDateTime::currentDateTime().toString("yyyy_MM_dd_HH_mm_ss_zzz") + "." +
           "jpg";
  // Reached only when even the timestamp name is too long, that is, when the folder path itself is
  // long.
  if (name.size() > kMaxSavedPathLength) return false;
  // out is set before saving, so it holds the name even when the save fails.
  out = name;
  return SavePictureFile(m_picture, wide(name).c_str()) != 0;
}

bool CPhotoEditTools::DoRotatePicture(QString path, int angle, QPixmap& pixmap) {
  if (!m_picture) return false;
  // A different path (compared ignoring case) replaces the open picture with a fresh read of that
  // file and a new history, dropping the old edits. m_path is set before the read, so a failed
  // read leaves m_path on the new file with no picture open.
  if (path.compare(m_path, Qt::CaseInsensitive) != 0) {
    m_path = path;
    ReleasePicture();
    m_picture = m_roruri->ReadPicture(wide(path).c_str(), true);
    if (!m_picture) return false;
    SetUpHistory();
  }
  const bool ok = RotateAllLayers(m_picture, angle) != 0;
  if (!ok) return false;  // nothing turned, nothing to undo
  KelPicture2Pixmap(m_picture, pixmap);
  // A turn action (type 15) starting a new step, with argumentA holding the angle. Its undo turns
  // by 360 minus the angle and stores that value, so the next redo turns by the original angle
  // again.
  _UndoParam param{15, 1, 0, angle, 0, {0, 0, 0}};
  CUndoManager::Instance()->PushUndo(m_picture, &param, -1);
  return true;
}

bool CPhotoEditTools::DoCrop(QRect rect, QPixmap& pixmap) {
  if (!m_picture) return false;
  SIZE size{0, 0};
  GetImageSize(&size);
  // A rectangle equal to the whole picture, as compared here, changes nothing and is refused with
  // false.
  if (rect.left() == 0 && rect.top() == 0 && rect.right() == size.cx && rect.bottom() == size.cy)
    return false;
  // right() and bottom() pass straight through as the right and bottom edges of the platform
  // rectangle.
  const _KELRECT kelRect{rect.left(), rect.top(), rect.right(), rect.bottom()};
  if (!DoCrop(kelRect, 0)) return false;
  KelPicture2Pixmap(m_picture, pixmap);
  return true;
}

// Crops every layer to rect in picture coordinates and records all layer changes as one undo step.
// Returns 1 on success, or 0 with no picture open or a rectangle missing the picture.
int CPhotoEditTools::DoCrop(_KELRECT rect, int) {
  if (!m_picture) return 0;
  const KelSize size = pictureSize(m_picture);
  // A rectangle that misses the picture would leave it empty: refused.
  const _KELRECT picture{0, 0, size.width, size.height};
  // Example: picture 0,0,800,600 and rect 900,10,950,50 give max(900,0)=900 >= min(950,800)=800,
  // so 0 is returned.
  if (std::max(rect.left, picture.left) >= std::min(rect.right, picture.right) ||
      std::max(rect.top, picture.top) >= std::min(rect.bottom, picture.bottom))
    return 0;
  _KELRECT united{0, 0, 0, 0};
  // Only the first pushed action starts a new step and the rest join it, so a single undo restores
  // every layer.
  bool firstPush = true;
  auto push = [&](int type, int index, KelObj* old) {
    // For a replace (type 5), argumentB hands the removed original to the action, which owns it
    // from then on. For a removal (type 4), the action retains the layer still at index, which is
    // why push runs before the layer is taken out.
    _UndoParam param{type, firstPush ? 1 : 0, 0, index, reinterpret_cast<intptr_t>(old), {0, 0, 0}};
    CUndoManager::Instance()->PushUndo(m_picture, &param, -1);
    firstPush = false;
  };
  // layerCount is read on every pass because removals shrink it. index advances only for a kept
  // layer, since a removal shifts the next layer into the same index.
  for (int index = 1; index <= layerCount(m_picture);) {
    KelObj* current = layerAt(m_picture, index);
    const KelRect at = layerRect(current);
    // The crop rectangle is moved into the layer's own coordinates by subtracting the layer's
    // offset.
    KelObj* cropped = CropLayer(current, rect.left - at.left, rect.top - at.top,
                                rect.right - at.left, rect.bottom - at.top);
    if (!cropped) {
      // The layer lies outside the crop: its removal is recorded too.
      push(4, index, nullptr);
      // The undo action holds its own reference to the removed layer, so the reference returned by
      // the removal is dropped here.
      Kel0Release(asObject(kelcall::picture(m_picture, KelPicRemoveLayer, index)));
      continue;
    }
    KelObj* old = asObject(kelcall::picture(m_picture, KelPicRemoveLayer, index));
    push(5, index, old);
    const KelRect got = layerRect(cropped);
    // united grows from 0,0,0,0 into the bounding box of all cropped layers.
    kelRectUnion(&united, &united, &got);
    kelcall::picture(m_picture, KelPicInsertLayer, index, cropped);
    ++index;
  }
  // The new picture size is the union's right and bottom edges, so it is measured from 0,0 even if
  // no layer starts there.
  KelSize cropped{united.right, united.bottom};
  kelcall::picture(m_picture, KelPicSetTurnedSize, &cropped);
  return 1;
}

// Runs one correction tool on the picture through a temporary correction object and tool list,
// both released before returning. A non-zero result is recorded as a picture attribute change.
int CPhotoEditTools::ApplyCorrection(int toolId, int32_t attribute) {
  if (!m_picture) return 0;
  KelObj* correction = Kel0CreateObj(KelTagCorrection);
  KelObj* tools = Kel0CreateObj(KelTagToolList);
  int result = 0;
  if (correction && tools) {
    Kel0Call(correction, KelIfCorrection, KelCorBindPicture, m_picture);
    AddCorrectionTool(tools, toolId);
    Kel0Call(correction, KelIfCorrection, KelCorAttachTools, tools);
    Kel0Call(correction, KelIfToolList, KelListAppendTo, tools, -1);
    result = int(Kel0Call(correction, KelIfCorrection, KelCorApply, toolId, 0));
    if (result) {
      // Pushed before the attribute is set, so the action saves the attribute's earlier value.
      // newStep 0 joins the step of the last undo entry, or starts a step when there is none.
      _UndoParam param{1, 0, 0, attribute, 0, {0, 0, 0}};
      CUndoManager::Instance()->PushUndo(m_picture, &param, -1);
      const int32_t applied = 1;
      // Writes 4 bytes, the size of applied.
      SetPictureAttribute(m_picture, attribute, const_cast<int32_t*>(&applied), 4);
    }
  }
  if (correction) Kel0Release(correction);
  if (tools) Kel0Release(tools);
  return result;
}

int CPhotoEditTools::DoAutoEnhance() {
  return ApplyCorrection(KelToolAutoEnhance, kEnhancedAttribute);
}

int CPhotoEditTools::DoAutoFix() { return ApplyCorrection(KelToolAutoFix, kFixedAttribute); }

bool CPhotoEditTools::DoAutoEnhance(QPixmap& pixmap) {
  if (!DoAutoEnhance()) return false;
  KelPicture2Pixmap(m_picture, pixmap);
  return true;
}

bool CPhotoEditTools::DoAutoFix(QPixmap& pixmap) {
  if (!DoAutoFix()) return false;
  KelPicture2Pixmap(m_picture, pixmap);
  return true;
}

bool CPhotoEditTools::DoRotateBtnUIUpdate_BtnStackPage() {
  if (!m_picture) return false;
  int flag = 0;
  // which 0 reads the flag of the redo-list entry; the result is true only when that flag is 792.
  CUndoManager::Instance()->GetLastUndoFlag(m_picture, &flag, 0);
  return flag == 792;
}

bool CPhotoEditTools::DoCropBtnUIUpdate_BtnStackPage() {
  // Answers the same question as the rotate button.
  return DoRotateBtnUIUpdate_BtnStackPage();
}

bool CPhotoEditTools::IsRawFile(QString& path) {
  // Compares the extension, ignoring case, against the list from
  // SupportMediaTypes::RawFileTypes().
  return SupportMediaTypes::RawFileTypes().contains(GetFileExtension(path), Qt::CaseInsensitive);
}

KelPicture* CPhotoEditTools::GetPhotoKelPicture(QString path) {
  // The returned picture is the caller's and is not stored in m_picture.
  return m_roruri->ReadPicture(wide(path).c_str(), true);
}

KelPicture* CPhotoEditTools::GetPhotoKelPicture(QString path, int width, int height) {
  return m_roruri->ReadKelPictureThumbnail(wide(path).c_str(), width, height);
}

bool CPhotoEditTools::KelPicture2Pixmap(KelPicture* picture, QPixmap& pixmap) {
  if (!picture) return false;
  const QByteArray bmp = m_roruri->KelPicture2Bitmap(picture, nullptr, nullptr);
  FlipKelPicture(picture);  // layer 1 back as it was
  // loadFromData returns false when the bytes are empty or not a BMP.
  return pixmap.loadFromData(bmp, "BMP");
}

QByteArray CPhotoEditTools::KelPicture2ByteArray(KelPicture* picture) {
  return m_roruri->KelPicture2Bitmap(picture, nullptr, nullptr);
}

void CPhotoEditTools::FlipKelPicture(KelPicture* picture) {
  KelObj* first = picture ? layerAt(picture, 1) : nullptr;
  // Does nothing without a picture, without layer 1, or when layer 1's rectangle is empty. If the
  // flip yields no layer, layer 1 stays as it is.
  if (!first || emptyBothWays(layerRect(first))) return;
  if (KelObj* flipped = asObject(layer(first, KelLayFlip, 0, nullptr)))
    replaceLayer(picture, 1, flipped);
}

QByteArray CPhotoEditTools::Pixmap2ByteArray(QPixmap pixmap) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Writes a whole BMP file including its 14-byte file header, which GetDIB skips.
  pixmap.save(&buffer, "BMP");
  return bytes;
}

QPixmap CPhotoEditTools::ByteArray2Pixmap(QByteArray bytes) {
  QPixmap pixmap;
  pixmap.loadFromData(bytes, "BMP");
  return pixmap;
}

unsigned char* CPhotoEditTools::GetDIB(QByteArray& bmp, int, int) {
  // Requires at least the 14-byte file header plus a BITMAPINFOHEADER; width and height are
  // ignored. The pointer aims into bmp, so bmp must outlive its use.
  if (bmp.size() < 14 + int(sizeof(BITMAPINFOHEADER))) return nullptr;
  return reinterpret_cast<unsigned char*>(bmp.data()) + 14;
}

KelPicture* CPhotoEditTools::Pixmap2KelPicture(QPixmap pixmap) {
  QByteArray bmp = Pixmap2ByteArray(pixmap);
  unsigned char* dib = GetDIB(bmp, pixmap.width(), pixmap.height());
  // bmp lives until this function returns, so DibDataToPicture reads the DIB while it is still
  // valid.
  return dib ? m_roruri->DibDataToPicture(dib) : nullptr;
}

// Builds a picture of width by height with one 24-bit layer covering it at index 1. On failure
// nothing stays allocated and null is returned.
KelPicture* CPhotoEditTools::CreateSingleLayerKelPicture(int width, int height) {
  KelPicture* created = m_roruri->CreateKelPicture(width, height);
  KelObj* single = created ? Kel0CreateObj(KelTagLayer) : nullptr;
  if (!single) {
    if (created) Kel0Release(created);
    return nullptr;
  }
  const KelRect rect{0, 0, width, height};
  layer(single, KelLaySetBitDepth, 24);
  layer(single, KelLaySetRect, &rect);
  picture(created, KelPicInsertLayer, 1, single);
  return created;
}

void CPhotoEditTools::GetImageSize(SIZE* size) {
  if (!size) return;
  // Reports 0 by 0 when no picture is open; a null size pointer is ignored.
  const KelSize s = m_picture ? pictureSize(m_picture) : KelSize{0, 0};
  size->cx = s.width;
  size->cy = s.height;
}
