// The photo edit tools: edit sequences undone, redone and cancelled back to
// the exact pixels, crops that are refused, saving into
// "MyPicturesModified" with its naming rules, and edited copies that show as
// their originals show, whatever the originals' EXIF orientation.
#include "EnvironmentScope.h"
#include "TestPictures.h"
#include "dib_util.h"
#include "kel_test_util.h"
#include "photo_tools.h"

#include "CommonFunc.h"
#include "edit/PhotoEditTools.h"
#include "core/KelCalls.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kelcall;

namespace {

// The edits a data row can chain together; apply() turns each one into a single CPhotoEditTools
// call.
enum Step { Rotate90, Rotate270, Crop, Enhance, Fix };

// Converting to RGB32 lets two pixmaps be compared pixel by pixel with QImage's ==, whatever
// format each pixmap holds.
QImage imageOf(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// A photo with texture, so that every edit changes pixels.
QImage texture(int width, int height) {
  // The channels depend on x, y and x*y, so a turn, crop or colour change always alters pixels.
  // For example, pixel (0,0) is qRgb(60, 70, 80), and the moduli keep every channel at or below
  // 168.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(60 + x % 97, 70 + (x * y) % 83, 80 + y % 89));
  return image;
}

// The picture file as a viewer shows it, its EXIF orientation applied
// (ImageMagick), then changed by ImageMagick's options.
QImage shownByViewer(const QString& path, const QStringList& options = {}) {
  // The oriented copy is written as PNG beside the file. When convert fails, a null QImage comes
  // back and each caller checks it with isNull().
  const QString shown = path + ".shown.png";
  if (!phototools::run("convert", QStringList{path, "-auto-orient"} << options << shown))
    return QImage();
  return QImage(shown);
}

// The colour at the middle of each quadrant: a picture shown turned or
// mirrored against another has them in another order.
QVector<QRgb> quadrantColours(const QImage& image) {
  // The samples sit at the quarter and three-quarter points, in row order: top-left, top-right,
  // bottom-left, bottom-right. For a 96x64 image these are (24,16), (72,16), (24,48) and (72,48).
  QVector<QRgb> colours;
  for (int y : {image.height() / 4, image.height() * 3 / 4})
    for (int x : {image.width() / 4, image.width() * 3 / 4}) colours << image.pixel(x, y);
  return colours;
}

bool sameColours(const QVector<QRgb>& a, const QVector<QRgb>& b) {
  // Each channel may differ by up to 48, which leaves room for JPEG loss but not for a swapped
  // quadrant. The sizes must also match.
  for (int i = 0; i < a.size(); ++i)
    if (qAbs(qRed(a[i]) - qRed(b[i])) > 48 || qAbs(qGreen(a[i]) - qGreen(b[i])) > 48 ||
        qAbs(qBlue(a[i]) - qBlue(b[i])) > 48)
      return false;
  return a.size() == b.size();
}

// Alpha is masked off and each colour is written as hex for the failure message, so 0xff102030
// becomes "102030".
QString coloursText(const QVector<QRgb>& colours) {
  QStringList texts;
  for (QRgb colour : colours) texts << QString::number(colour & 0xffffff, 16);
  return texts.join(' ');
}

}  // namespace

// Registering the type lets QTest::addColumn and QFETCH carry a QVector<Step>.
Q_DECLARE_METATYPE(QVector<Step>)

class TestPhotoEditTools : public QObject {
  Q_OBJECT

 private slots:
  // The 120x80 textured photo is shared by most tests. s_photo holds the same path so that the
  // static currentPath() can reach it.
  void initTestCase() {
    Kel0InitCore();
    QVERIFY(m_dir.isValid());
    m_photo = m_dir.filePath("Beach.Day.png");
    s_photo = m_photo;
    QVERIFY(texture(120, 80).save(m_photo));
  }

  // Emptying MyPicturesModified lets a first save get the plain name. The live object count is
  // recorded so cleanup() can check for leaks.
  void init() {
    QDir(GetMyPicturesPath() + "/MyPicturesModified").removeRecursively();
    m_live = Kel0LiveObjects();
  }

  // Every test must release all the Kel objects it created, so the count has to return to its
  // value from init().
  void cleanup() { QCOMPARE(Kel0LiveObjects(), m_live); }

  void editsUndoRedoAndCancelRestoreThePixels_data() {
    QTest::addColumn<QVector<Step>>("steps");
    QTest::newRow("rotate") << QVector<Step>{Rotate90};
    QTest::newRow("rotate twice") << QVector<Step>{Rotate90, Rotate270};
    QTest::newRow("crop") << QVector<Step>{Crop};
    QTest::newRow("enhance first") << QVector<Step>{Enhance};
    QTest::newRow("fix first") << QVector<Step>{Fix};
    QTest::newRow("rotate crop enhance fix") << QVector<Step>{Rotate90, Crop, Enhance, Fix};
    QTest::newRow("enhance then rotate") << QVector<Step>{Enhance, Rotate90, Crop};
  }
  // states[0] holds the original and states[i] the result after step i. Undo walks from the last
  // step back to states[0], redo walks forward again, and cancel returns to states[0] with nothing
  // left to save. Requiring each step to change the pixels stops a no-op edit from passing undo
  // trivially.
  void editsUndoRedoAndCancelRestoreThePixels() {
    QFETCH(QVector<Step>, steps);
    CPhotoEditTools tools;
    QVERIFY(tools.Init(m_photo));
    QPixmap pixmap;
    QVERIFY(tools.GetPhotoPixmap(m_photo, pixmap));
    QVector<QImage> states{imageOf(pixmap)};
    for (Step step : steps) {
      QVERIFY(apply(&tools, step, &pixmap));
      states << imageOf(pixmap);
      QVERIFY(states.last() != states[states.size() - 2]);
    }
    QVERIFY(tools.NeedSave());
    for (int i = steps.size() - 1; i >= 0; --i) {
      QVERIFY(tools.DoUndo(pixmap));
      QCOMPARE(imageOf(pixmap), states[i]);
    }
    QVERIFY(!tools.CanUndo());
    for (int i = 1; i <= steps.size(); ++i) {
      QVERIFY(tools.DoRedo(pixmap));
      QCOMPARE(imageOf(pixmap), states[i]);
    }
    QVERIFY(!tools.CanRedo());
    QVERIFY(tools.DoCancel(pixmap));
    QCOMPARE(imageOf(pixmap), states.first());
    QVERIFY(!tools.NeedSave());
  }

  // Cancel fails before Init. After Init it succeeds with no edits and hands back the whole 120x80
  // photo.
  void cancelWithoutEditsSucceeds() {
    CPhotoEditTools tools;
    QPixmap pixmap;
    QVERIFY(!tools.DoCancel(pixmap));  // no photo
    QVERIFY(tools.Init(m_photo));
    QVERIFY(tools.DoCancel(pixmap));
    QCOMPARE(pixmap.size(), QSize(120, 80));
  }

  // A first enhance used to be left out of the history.
  void firstEnhanceIsUndoable() {
    // After the undo, the pixels match the photo as loaded, and picture attribute 500 reads 0.
    CPhotoEditTools tools;
    QVERIFY(tools.Init(m_photo));
    QPixmap before, after;
    tools.GetPhotoPixmap(m_photo, before);
    QVERIFY(tools.DoAutoEnhance(after));
    QVERIFY(tools.NeedSave());
    QVERIFY(tools.DoUndo(after));
    QCOMPARE(imageOf(after), imageOf(before));
    int32_t enhanced = -1;
    QVERIFY(GetPictureAttributeOf(tools, 500, &enhanced));
    QCOMPARE(enhanced, 0);
  }

  // A turn that failed used to leave an undo step behind.
  void failedTurnRecordsNoUndo() {
    // Rotating a path that does not exist must fail and leave the history empty.
    CPhotoEditTools tools;
    QVERIFY(tools.Init(m_photo));
    QPixmap pixmap;
    QVERIFY(!tools.DoRotatePicture(m_dir.filePath("missing.png"), 90, pixmap));
    QVERIFY(!tools.NeedSave());
    QVERIFY(!tools.CanUndo());
  }

  // A rectangle outside the photo used to empty it.
  void cropMissingThePictureIsRefused() {
    // The rectangle at (500,500) lies wholly outside the 120x80 photo, so the crop is refused and
    // the width stays 120.
    CPhotoEditTools tools;
    QVERIFY(tools.Init(m_photo));
    QPixmap pixmap;
    QVERIFY(!tools.DoCrop(QRect(500, 500, 20, 20), pixmap));
    QVERIFY(!tools.NeedSave());
    SIZE size{0, 0};
    tools.GetImageSize(&size);
    QCOMPARE(int(size.cx), 120);
  }

  void cropOfTheWholePictureIsRefused() {
    CPhotoEditTools tools;
    QVERIFY(tools.Init(m_photo));
    QPixmap pixmap;
    // right() and bottom() stand for the picture's width and height.
    QVERIFY(!tools.DoCrop(QRect(QPoint(0, 0), QPoint(120, 80)), pixmap));
    QVERIFY(!tools.NeedSave());
  }

  // Layers outside a crop used to vanish for good.
  void removedLayersComeBackOnUndo() {
    // The 10x10 layer is inserted at index 2. Cropping to the corner leaves a single layer, undo
    // restores both layers and the original pixels, and redo drops the extra layer again. As in
    // the whole-picture case, the corner points act as edges, which gives 50x40.
    CPhotoEditTools tools;
    QVERIFY(tools.Init(m_photo));
    KelPicture* picture = tools.GetCurrentKelPicture();
    kelcall::picture(picture, KelPicInsertLayer, 2, kt::layerOf(texture(10, 10), 100, 60));
    QPixmap before, after;
    tools.GetPhotoPixmap(m_photo, before);
    QVERIFY(tools.DoCrop(QRect(QPoint(0, 0), QPoint(50, 40)), after));
    QCOMPARE(layerCount(picture), 1);
    QCOMPARE(after.size(), QSize(50, 40));
    QVERIFY(tools.DoUndo(after));
    QCOMPARE(layerCount(picture), 2);
    QCOMPARE(imageOf(after), imageOf(before));
    QVERIFY(tools.DoRedo(after));
    QCOMPARE(layerCount(picture), 1);
  }

  // The first save takes the photo's name up to its first dot plus .jpg, so Beach.Day.png becomes
  // Beach.jpg. The 80x120 size shows the quarter turn was saved. Once that name is taken, the next
  // save is named by digit groups of 4, 2, 2, 2, 2, 2 and 3 digits. The source photo stays in
  // place.
  void savesIntoMyPicturesModified() {
    CPhotoEditTools tools;
    QVERIFY(tools.Init(m_photo));
    QPixmap pixmap;
    tools.DoRotatePicture(m_photo, 90, pixmap);
    const QString folder = GetMyPicturesPath() + "/MyPicturesModified";
    QString first, second;
    QVERIFY(tools.SaveFile(first));
    QCOMPARE(first, folder + "/Beach.jpg");
    QCOMPARE(QImage(first).size(), QSize(80, 120));
    QVERIFY(tools.SaveFile(second));
    QVERIFY(QRegularExpression("/\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d{3}\\.jpg$")
                .match(second)
                .hasMatch());
    QVERIFY(QFile::exists(second));
    QVERIFY(QFile::exists(m_photo));  // never written over
  }

  // DoDone saves and clears the need to save. The tools then follow the saved file: they accept
  // its path in upper case and refuse the original's path.
  void doneSavesAndStartsAFreshHistory() {
    CPhotoEditTools tools;
    QVERIFY(tools.Init(m_photo));
    QPixmap pixmap;
    QVERIFY(tools.DoRotatePicture(m_photo, 90, pixmap));
    QVERIFY(tools.NeedSave());
    QString saved;
    QVERIFY(tools.DoDone(saved, pixmap));
    QVERIFY(!tools.NeedSave());
    QVERIFY(tools.GetPhotoPixmap(saved.toUpper(), pixmap));  // paths compare without case
    QVERIFY(!tools.GetPhotoPixmap(m_photo, pixmap));
  }

  // One row for each EXIF orientation value from 1 to 8.
  void editedCopyShowsAsTheOriginalShows_data() {
    QTest::addColumn<int>("orientation");
    for (int orientation = 1; orientation <= 8; ++orientation)
      QTest::addRow("orientation %d", orientation) << orientation;
  }
  // A photo stored with any of the EXIF orientations (set by exiftool),
  // turned by a half turn in the editor: the saved copy, shown as its own
  // tag says, is the original as a viewer shows it, half turned. The
  // mirrored orientations (2, 4, 5, 7) once came out mirrored.
  void editedCopyShowsAsTheOriginalShows() {
    QFETCH(int, orientation);
    const QString original = m_dir.filePath(QString("oriented-%1.jpg").arg(orientation));
    // The 96x64 quadrants picture gets its orientation tag written by exiftool. The expected image
    // is that picture as a viewer shows it, auto-oriented and then turned 180 degrees.
    QVERIFY(testsupport::quadrants(96, 64).save(original, "JPEG", 95));
    QVERIFY(phototools::run("exiftool", {"-q", "-overwrite_original", "-n",
                                         QString("-Orientation=%1").arg(orientation), original}));
    const QImage expected = shownByViewer(original, {"-rotate", "180"});
    QVERIFY(!expected.isNull());

    CPhotoEditTools tools;
    QVERIFY(tools.Init(original));
    QPixmap pixmap;
    QVERIFY(tools.DoRotatePicture(original, 180, pixmap));
    QString saved;
    QVERIFY(tools.DoDone(saved, pixmap));
    const QImage copy = shownByViewer(saved);
    QVERIFY(!copy.isNull());

    // Comparing the size catches a stray quarter turn, and comparing the quadrant order catches a
    // mirrored copy.
    QCOMPARE(copy.size(), expected.size());
    QVERIFY2(sameColours(quadrantColours(copy), quadrantColours(expected)),
             qPrintable(coloursText(quadrantColours(copy)) + " against " +
                        coloursText(quadrantColours(expected))));
  }

  // HOME is pointed at a directory path grown in 30-character segments until it passes 240
  // characters. Loading the photo works, but the save under HOME fails and must leave no file in
  // Pictures/MyPicturesModified. The inner block bounds the EnvironmentScope and the tools'
  // lifetime.
  void tooLongNamesWriteNothing() {
    QString deep = m_dir.filePath("h");
    while (deep.size() < 240) deep += "/" + QString(30, 'd');
    QVERIFY(QDir().mkpath(deep));
    bool loaded = false, saved = false;
    {
      testsupport::EnvironmentScope environment;
      environment.set("HOME", deep);
      CPhotoEditTools tools;
      loaded = tools.Init(m_photo);
      QString out;
      saved = tools.SaveFile(out);
    }
    QVERIFY(loaded);
    QVERIFY(!saved);
    const QDir modified(deep + "/Pictures/MyPicturesModified");
    QVERIFY(!modified.exists() || modified.entryList(QDir::Files).isEmpty());
  }

 private:
  // Crop trims 5 pixels left and 7 top, and since the corners act as edges, 11 right and 3 bottom.
  // A 120x80 picture becomes (5,7) to (109,77), that is 104x70; after a quarter turn, 80x120
  // becomes 64x110.
  static bool apply(CPhotoEditTools* tools, Step step, QPixmap* pixmap) {
    switch (step) {
      case Rotate90:
        return tools->DoRotatePicture(currentPath(tools), 90, *pixmap);
      case Rotate270:
        return tools->DoRotatePicture(currentPath(tools), 270, *pixmap);
      case Crop: {
        SIZE size{0, 0};
        tools->GetImageSize(&size);
        return tools->DoCrop(QRect(QPoint(5, 7), QPoint(size.cx - 11, size.cy - 3)), *pixmap);
      }
      case Enhance:
        return tools->DoAutoEnhance(*pixmap);
      case Fix:
        return tools->DoAutoFix(*pixmap);
    }
    return false;
  }

  // The tools argument is ignored, so every rotation in apply() names the photo from initTestCase.
  static QString currentPath(CPhotoEditTools*) { return s_photo; }

  // Reads a 4-byte attribute of the current picture; a nonzero return counts as read.
  static bool GetPictureAttributeOf(CPhotoEditTools& tools, int id, int32_t* value) {
    return getProperty(tools.GetCurrentKelPicture(), KelPicGetAttribute, id, value, 4) != 0;
  }

  QTemporaryDir m_dir;
  QString m_photo;
  // The Kel0LiveObjects count taken in init() and checked again in cleanup().
  int m_live = 0;

 public:
  static QString s_photo;
};

QString TestPhotoEditTools::s_photo;

QTEST_MAIN(TestPhotoEditTools)

#include "test_photo_edit_tools.moc"
