// Faces of a photo, persons and their faces.
#include <QtTest>

#include "COrvImageFaceInfo.h"
#include "DatabaseService.h"
#include "ModelTestSupport.h"
#include "OrvPeoples.h"

using namespace modeltest;

namespace {

const QString kFaceDb = photoDb("ImageFaceInfo.db");
const QString kMediaDb = photoDb("MediaInfo.db");

// The rectangle spans left to left + 10 and top 2 to bottom 20. fileID 12 and peopleGUID "{g}" are
// set so that loadFacesOfPhoto can show the loaded rows come back without them: fileID 0 and an
// empty GUID.
DBImageFaceInfo face(const QString& path, int left, const QString& name = QString()) {
  DBImageFaceInfo f;
  f.fullPath = path;
  f.fileID = 12;
  f.peopleGUID = "{g}";
  f.left = left;
  f.top = 2;
  f.right = left + 10;
  f.bottom = 20;
  f.name = name;
  f.FaceThumbnail = QByteArray("thumb");
  return f;
}

// A face is told apart by its path and rectangle, here left to left + 5 and 1 to 9;
// personFacesFollowName reuses path and left to hit the same row.
PEOPLE_FACE personFace(const QString& path, int left, const QString& name) {
  PEOPLE_FACE f;
  f.fullPath = path;
  f.left = left;
  f.top = 1;
  f.right = left + 5;
  f.bottom = 9;
  f.name = name;
  return f;
}

PEOPLE_INFO person(const QString& name, int id = 0) {
  PEOPLE_INFO info;
  info.id = id;
  info.name = name;
  info.email = name + "@example.invalid";
  info.peopleGUID = "{" + name + "}";
  return info;
}

}  // namespace

class TestFacesPeople : public QObject {
  Q_OBJECT

 private slots:
  // Only the side opened with true is used here; init clears its tables so each row count below
  // starts from zero.
  void initTestCase() { getDatabaseService()->Initialize(true); }
  void cleanupTestCase() { getDatabaseService()->UnInitialize(); }
  void init() { clearPhotoTables(); }

  void loadFacesOfPhoto() {
    COrvImageFaceInfo faces;
    faces.loadImageFaceInfo("/p/none.jpg");
    QCOMPARE(faces.getFaceCount(), 0);
    QVERIFY(!faces.getFaceInfo(0));

    // a and b are two faces of one photo at left 1 and 50; c, in another photo, shares Ann's name
    // for the search by name.
    DBImageFaceInfo a = face("/p/a.jpg", 1, "Ann"), b = face("/p/a.jpg", 50),
                    c = face("/p/c.jpg", 1, "Ann");
    faces.AddImageFaceInfo("ignored", &a);
    faces.AddImageFaceInfo("ignored", &b);
    faces.AddImageFaceInfo("ignored", &c);
    QCOMPARE(faces.getFaceCount(), 0);  // writes do not touch the list
    faces.loadImageFaceInfo("/p/a.jpg");
    QCOMPARE(faces.getFaceCount(), 2);
    DBImageFaceInfo* first = faces.getFaceInfo(0);
    QCOMPARE(first->left, 1);
    QCOMPARE(first->name, QString("Ann"));
    QCOMPARE(first->FaceThumbnail, QByteArray("thumb"));
    QCOMPARE(first->fileID, 0);
    QVERIFY(first->peopleGUID.isEmpty());
    // The list keeps the two faces of /p/a.jpg.
    faces.loadImageFaceInfo(QString());  // empty path keeps the list
    QCOMPARE(faces.getFaceCount(), 2);
    // By name, faces of both photos are found: a first, then c at index 1.
    faces.loadImageFaceInfoByName("Ann");
    QCOMPARE(faces.getFaceCount(), 2);
    QCOMPARE(faces.getFaceInfo(1)->fullPath, QString("/p/c.jpg"));
  }

  void updateAndDeleteTouchFirstMatchOnly() {
    COrvImageFaceInfo faces;
    // Two rows with the same path and rectangle: the update and the delete each reach only the one
    // with the smallest id, and the update writes that id back into change.
    DBImageFaceInfo a = face("/p/a.jpg", 1), twin = face("/p/a.jpg", 1);
    faces.AddImageFaceInfo("", &a);
    faces.AddImageFaceInfo("", &twin);
    const int firstId = scalar(kFaceDb, "select min(id) from ImageFaceInfo").toInt();
    DBImageFaceInfo change = face("/p/a.jpg", 1, "Bob");
    faces.UpdateImageFaceInfo("/p/a.jpg", &change, ImageFaceInfoDB::UpdateName);
    QCOMPARE(change.id, firstId);
    QCOMPARE(scalar(kFaceDb, "select count(*) from ImageFaceInfo where name='Bob'").toInt(), 1);

    faces.deleteImageFaceInfo("/p/a.jpg", &change);
    QCOMPARE(scalar(kFaceDb, "select count(*) from ImageFaceInfo").toInt(), 1);
    QCOMPARE(scalar(kFaceDb, "select count(*) from ImageFaceInfo where id=?", {firstId}).toInt(),
             0);
  }

  void deleteOfUnknownRectangleAdds() {
    COrvImageFaceInfo faces;
    DBImageFaceInfo a = face("/p/a.jpg", 1);
    // The rectangle is not stored yet, and afterwards the table holds one row.
    faces.deleteImageFaceInfo("/p/a.jpg", &a);
    QCOMPARE(scalar(kFaceDb, "select count(*) from ImageFaceInfo").toInt(), 1);
    DBImageFaceInfo other = face("/p/a.jpg", 70);
    // Left 70 matches no stored rectangle, so change's id stays 0.
    faces.UpdateImageFaceInfo("/p/a.jpg", &other, ImageFaceInfoDB::UpdateName);
    QCOMPARE(other.id, 0);  // no match: nothing written
  }

  void personFacesFollowName() {
    OrvPeople ann;
    PEOPLE_FACE f1 = personFace("/p/1.jpg", 1, "Ann"), f2 = personFace("/p/2.jpg", 1, "Ann"),
                other = personFace("/p/1.jpg", 40, "Bob");
    ann.AddPeopleFace(f1.fullPath, &f1);
    ann.AddPeopleFace(f2.fullPath, &f2);
    ann.AddPeopleFace(other.fullPath, &other);
    PEOPLE_FACE renamed = personFace("/p/2.jpg", 1, "Bob");
    // This rectangle equals f2's, so f2's row takes the name Bob and the table keeps 3 rows; only
    // /p/1.jpg is then left under Ann.
    ann.AddPeopleFace(renamed.fullPath, &renamed);  // same rectangle: renamed
    QCOMPARE(scalar(kMediaDb, "select count(*) from PeopleFace").toInt(), 3);
    ann.loadPeopleFaceByPeopleName("Ann");
    QCOMPARE(ann.GetPeopleFaceCount(), 1);
    QCOMPARE(ann.getPeopleFace(0)->fullPath, QString("/p/1.jpg"));
    QVERIFY(!ann.getPeopleFace(1));
    ann.deletePeopleFace("/p/1.jpg", &f1);
    QCOMPARE(scalar(kMediaDb, "select count(*) from PeopleFace").toInt(), 2);
    // The delete removes the row but not the loaded face, which stays until the next load.
    QCOMPARE(ann.GetPeopleFaceCount(), 1);
  }

  void peoplesListAndRows() {
    OrvPeople writer;
    PEOPLE_FACE f1 = personFace("/p/1.jpg", 1, "Ann"), f2 = personFace("/p/2.jpg", 1, "Cy");
    writer.AddPeopleFace(f1.fullPath, &f1);
    writer.AddPeopleFace(f2.fullPath, &f2);

    OrvPeoples peoples;
    PEOPLE_INFO ann = person("Ann", 41), cy = person("Cy");
    peoples.addPeople(&ann);
    peoples.addPeople(&cy);
    QCOMPARE(peoples.peoplesCount(), 2);
    PEOPLE_INFO seen;
    peoples.getPeople(0)->GetBasicPeopleInfo(seen);
    QCOMPARE(seen.id, 41);
    QCOMPARE(seen.email, QString("Ann@example.invalid"));
    // The face count comes from the faces stored by name through writer.
    QCOMPARE(peoples.getPeople(0)->GetPeopleFaceCount(), 1);

    PEOPLE_INFO again = person("Ann");
    again.email = "changed";
    // A second Ann, with a changed email, adds neither a list entry nor a row, and the first email
    // stays.
    peoples.addPeople(&again);
    QCOMPARE(peoples.peoplesCount(), 2);
    QCOMPARE(scalar(kMediaDb, "select count(*) from PeopleInfo").toInt(), 2);
    QCOMPARE(scalar(kMediaDb, "select email from PeopleInfo where name='Ann'").toString(),
             QString("Ann@example.invalid"));

    peoples.deletePeople("Ann");
    QCOMPARE(scalar(kMediaDb, "select count(*) from PeopleInfo").toInt(), 1);
    // Deleting removes the row only; the list still holds 2 until loadPeopleInfoFromDB reads it
    // again.
    QCOMPARE(peoples.peoplesCount(), 2);
    peoples.loadPeopleInfoFromDB();
    QCOMPARE(peoples.peoplesCount(), 1);
    QVERIFY(!peoples.getPeople(1));
    OrvPeople* loaded = peoples.getPeople(0);
    loaded->GetBasicPeopleInfo(seen);
    QCOMPARE(seen.name, QString("Cy"));
    QCOMPARE(seen.peopleGUID, QString("{Cy}"));
    QCOMPARE(loaded->GetPeopleFaceCount(), 1);
    QCOMPARE(loaded->getPeopleFace(0)->fullPath, QString("/p/2.jpg"));
  }
};

QTEST_MAIN(TestFacesPeople)
#include "test_faces_people.moc"
