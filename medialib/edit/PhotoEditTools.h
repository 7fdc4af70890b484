// Edits one photo at a time for a host's photo editor: loads it upright,
// turns, crops, enhances and fixes it with undo and redo through the
// picture's history, hands the result over as a QPixmap after every change
// and saves it as a new JPEG in "MyPicturesModified" of the Pictures folder.
// Not thread-safe: one host thread drives one object.
#pragma once

#include <KelCore.h>
#include <windows.h>

#include <QByteArray>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

class RoruriDuzade;

class CPhotoEditTools : public QObject {
  Q_OBJECT

 public:
  explicit CPhotoEditTools(QObject* parent = nullptr);
  ~CPhotoEditTools() override;

  bool Init(QString path);
  bool DeInit();
  bool GetPhotoPixmap(QString path, QPixmap& pixmap);
  bool DoUndo(QPixmap& pixmap);
  bool DoRedo(QPixmap& pixmap);
  bool DoCancel(QPixmap& pixmap);
  bool DoDone(QString& newPath, QPixmap& pixmap);
  bool DoReset(const QString& path, QPixmap& pixmap);
  bool CanUndo();
  bool CanRedo();
  bool NeedSave();
  bool SaveFile(QString& out);
  bool DoRotatePicture(QString path, int angle, QPixmap& pixmap);
  bool DoCrop(QRect rect, QPixmap& pixmap);
  int DoCrop(_KELRECT rect, int unused);
  bool DoAutoEnhance(QPixmap& pixmap);
  bool DoAutoFix(QPixmap& pixmap);
  int DoAutoEnhance();
  int DoAutoFix();
  bool DoRotateBtnUIUpdate_BtnStackPage();
  bool DoCropBtnUIUpdate_BtnStackPage();

  // Conversions (exported for hosts).
  KelPicture* GetPhotoKelPicture(QString path);
  KelPicture* GetPhotoKelPicture(QString path, int width, int height);
  bool KelPicture2Pixmap(KelPicture* picture, QPixmap& pixmap);
  QByteArray KelPicture2ByteArray(KelPicture* picture);
  void FlipKelPicture(KelPicture* picture);
  QByteArray Pixmap2ByteArray(QPixmap pixmap);
  QPixmap ByteArray2Pixmap(QByteArray bytes);
  unsigned char* GetDIB(QByteArray& bmp, int width, int height);
  KelPicture* Pixmap2KelPicture(QPixmap pixmap);
  KelPicture* CreateSingleLayerKelPicture(int width, int height);
  void GetImageSize(SIZE* size);
  // The open picture (borrowed; null when none), for hosts that add layers
  // of their own such as the paint-brush layer.
  KelPicture* GetCurrentKelPicture() const { return m_picture; }

 private:
  bool IsRawFile(QString& path);
  bool StepWithLayerRule(bool undo, QPixmap& pixmap);
  int ApplyCorrection(int toolId, int32_t attribute);
  void ReleasePicture();
  void SetUpHistory();

  RoruriDuzade* m_roruri;           // owned
  KelPicture* m_picture = nullptr;  // one reference, null when no photo is open
  QString m_path;
};
