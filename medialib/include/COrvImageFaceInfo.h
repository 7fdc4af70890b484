// The face rectangles of one photo (or of one person name) from ImageFaceInfo.
#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

#include "DBImageFaceInfo.h"

// A face is keyed by its photo's fullPath and its rectangle. The writes do
// not change the loaded list. One lock guards the list and serialises the
// object's database work, which runs on the calling thread's connection.
class COrvImageFaceInfo : public QObject {
  Q_OBJECT

 public:
  explicit COrvImageFaceInfo(QObject* parent = nullptr);
  ~COrvImageFaceInfo() override;

  // Replaces the list with the photo's faces (fileID and peopleGUID are not
  // read); an empty path changes nothing.
  void loadImageFaceInfo(QString fullPath);
  // Replaces the list with the faces named name in any photo.
  void loadImageFaceInfoByName(QString name);
  void AddImageFaceInfo(QString fullPath, DBImageFaceInfo* face);
  // Writes the stored row id into face, then the columns chosen by flags
  // (ImageFaceInfoDB::UpdateFlag) into the first stored face of the photo
  // with face's rectangle.
  void UpdateImageFaceInfo(QString fullPath, DBImageFaceInfo* face, int flags);
  // Removes the first stored face of the photo with face's rectangle; adds
  // face as a new row when there is none.
  void deleteImageFaceInfo(QString fullPath, DBImageFaceInfo* face);
  int getFaceCount();
  // Owned by this object; valid until the next load or destruction.
  DBImageFaceInfo* getFaceInfo(int n);

 private:
  void clearImageFaceInfo();
  // The whole ImageFaceInfo rows that where (the clause after the table,
  // one placeholder bound to key) picks.
  void load(const char* where, const QString& key, const QString* fullPath);
  // Row id of the first stored face of the photo with face's rectangle, or 0.
  int storedFaceId(const QString& fullPath, const DBImageFaceInfo& face);

  QVector<DBImageFaceInfo*> m_faces;  // guarded by m_lock
  QMutex m_lock;
};
