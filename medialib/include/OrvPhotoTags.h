// Tag words used on the library's photos, with a use count per tag in TagList.
#pragma once

#include <QObject>
#include <QStringList>

class TagListDB;

// No lock: used from one thread at a time, which must have opened its
// TagList connection. The writes do not touch the member list.
class OrvPhotoTags : public QObject {
  Q_OBJECT

 public:
  explicit OrvPhotoTags(QObject* parent = nullptr);
  ~OrvPhotoTags() override;

  // Refills the member list from the table, in locale-aware order.
  QStringList& getAllPhotoFilesTagList();
  // Raises the tag's count, adding the tag with count 1 when it is new.
  // False when a statement failed (another writer kept the catalogue).
  bool addPhotoTagToDB(QString& tag);
  bool updatePhotoTagToDB(QString& tag);
  // Lowers the tag's count; the row goes when the count reaches 0.
  bool deletePhotoTagToDB(QString& tag);
  // Lowers the count of every tag of a photo's comma-joined tag text; false
  // at the first statement that failed.
  bool deletePhotoTagsOf(const QString& mediaTag);

 private:
  static bool caseInsensitiveLessThan(const QString& a, const QString& b);
  bool raiseCount(QString& tag, bool selectAfterInsert);
  // One use of tag less; false when a statement failed.
  static bool lowerCount(TagListDB* table, const QString& tag);

  QStringList m_tags;
};
