// Supported media types: lists from the settings files beside the running
// program, substring membership, filters, caching, and the shipped files.
#include "imaging/RoruriDuzade.h"
#include "imaging/SupportMediaTypes.h"

#include "photo_tools.h"

#include <win32/module.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

class TestSupportMediaTypes : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { Kel0InitCore(); }
  void cleanupTestCase() { Kel0UninitCore(); }
  // Each test gets a fresh temporary folder, and the program path is pointed at a "ZeloCamera"
  // file inside it, so the settings files are looked up in that folder. Resetting the pointer
  // deletes the previous test's folder.
  void init() {
    m_dir.reset(new QTemporaryDir);
    win32::setProgramPathOverride(m_dir->filePath("ZeloCamera"));
  }
  // An empty path clears the override, so the next test does not see this test's folder.
  void cleanup() { win32::setProgramPathOverride(QString()); }

  // Membership is a case-insensitive substring test against the whole list text, not a per-pattern
  // match. "g|*" spans the boundary between "*.jpg" and "*.png", and the empty string is a
  // substring of any list, so both rows count as supported.
  void membershipIsASubstringTestIgnoringCase_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("supported");
    QTest::newRow(".jpg") << "*.jpg|*.png"
                          << ".jpg" << true;
    QTest::newRow("JPG upper case") << "*.jpg|*.png"
                                    << "JPG" << true;
    QTest::newRow("across patterns") << "*.jpg|*.png"
                                     << "g|*" << true;
    QTest::newRow("empty text") << "*.jpg|*.png"
                                << "" << true;
    QTest::newRow(".gif missing") << "*.jpg|*.png"
                                  << ".gif" << false;
  }
  void membershipIsASubstringTestIgnoringCase() {
    QFETCH(QString, list);
    QFETCH(QString, extension);
    QFETCH(bool, supported);
    // The list sits in quotes under the ImageFileType key of the [SupportMediaTypes] group in
    // orv.conf.
    writeConf("orv.conf", "[SupportMediaTypes]\nImageFileType=\"" + list + "\"\n");
    SupportMediaTypes types;
    QCOMPARE(types.isSupportedImageFile(extension), supported);
  }

  void videoListComesFromItsOwnFile() {
    // Video types come from the type key of the [UPnP] group in orvVideo.conf. ".MP4" still
    // matches "*.mp4" because case is ignored.
    writeConf("orvVideo.conf", "[UPnP]\ntype=\"*.mp4\"\n");
    SupportMediaTypes types;
    QString extension = ".MP4";
    QVERIFY(types.isSupportedVideoFile(extension));
    QCOMPARE(types.getSupportedVideoFileType(), QString("*.mp4"));
  }

  void filtersDropEmptyParts() {
    // The list is split on '|' and empty pieces are dropped: "*.jpg||*.bmp|" becomes {"*.jpg",
    // "*.bmp"}.
    writeConf("orv.conf", "[SupportMediaTypes]\nImageFileType=\"*.jpg||*.bmp|\"\n");
    SupportMediaTypes types;
    QCOMPARE(types.getSupportedImageFilters(), (QStringList{"*.jpg", "*.bmp"}));
  }

  void orvFiltersKeepTheirOrder() {
    writeConf("orv.conf", "[SupportMediaTypes]\nImageFileType=\"*.jpg\"\n");
    writeConf("orvVideo.conf", "[UPnP]\ntype=\"*.mp4|*.wmv\"\n");
    SupportMediaTypes types;
    // The combined filters are the image patterns followed by the video patterns, each in file
    // order. No music settings were written here, so the music filters stay empty.
    QCOMPARE(types.getOrvFilters(), (QStringList{"*.jpg", "*.mp4", "*.wmv"}));
    QVERIFY(types.getSupportedMusicFilters().isEmpty());
  }

  void missingFileIsReadAgainLater() {
    SupportMediaTypes types;
    QString extension = ".jpg";
    // With no orv.conf yet, the lookup fails, and that failure is not kept: writing the file
    // afterwards makes the same object find ".jpg".
    QVERIFY(!types.isSupportedImageFile(extension));
    writeConf("orv.conf", "[SupportMediaTypes]\nImageFileType=\"*.jpg\"\n");
    QVERIFY(types.isSupportedImageFile(extension));
    // Cached once read: a later change is not seen.
    writeConf("orv.conf", "[SupportMediaTypes]\nImageFileType=\"*.png|*.gif\"\n");
    QVERIFY(types.isSupportedImageFile(extension));
    QCOMPARE(types.getSupportedImageFileType(), QString("*.png|*.gif"));
  }

  void settingsFileIsBesideTheProgram() {
    SupportMediaTypes types;
    QCOMPARE(types.getApplicationSettingsFile(), m_dir->filePath("orv.conf"));
  }

  void shippedFilesCoverWhatALinuxUserHas_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("extension");
    for (const char* e : {".jpg", ".jpeg", ".png", ".bmp", ".gif", ".tif", ".tiff", ".webp"})
      QTest::newRow(e) << "image" << e;
    for (const char* e : {".mp4", ".mov", ".mkv", ".avi", ".wmv", ".mpg", ".webm"})
      QTest::newRow(e) << "video" << e;
    for (const char* e : {".mp3", ".flac", ".ogg", ".wav", ".m4a"})
      QTest::newRow(e) << "music" << e;
  }
  void shippedFilesCoverWhatALinuxUserHas() {
    QFETCH(QString, kind);
    QFETCH(QString, extension);
    // This test reads the settings files that ship in the build's program folder, named by
    // ZELO_BIN_DIR, instead of the temporary folder.
    win32::setProgramPathOverride(qEnvironmentVariable("ZELO_BIN_DIR") + "/ZeloCamera");
    SupportMediaTypes types;
    const bool supported = kind == "image"   ? types.isSupportedImageFile(extension)
                           : kind == "video" ? types.isSupportedVideoFile(extension)
                                             : types.isSupportedMusicFile(extension);
    QVERIFY(supported);
    // The raw list is static and does not depend on any settings file.
    QVERIFY(SupportMediaTypes::RawFileTypes().contains("*.dng"));
  }

  // Every picture type of the shipped list opens: a file of each kind, made
  // by ImageMagick, loads through the imaging platform.
  void shippedImageTypesOpen_data() {
    QTest::addColumn<QString>("pattern");
    // A _data function runs outside init() and cleanup(), so it sets the shipped folder itself and
    // clears it again before returning.
    win32::setProgramPathOverride(qEnvironmentVariable("ZELO_BIN_DIR") + "/ZeloCamera");
    SupportMediaTypes types;
    for (const QString& pattern : types.getSupportedImageFilters())
      QTest::newRow(qPrintable(pattern)) << pattern;
    win32::setProgramPathOverride(QString());
  }
  void shippedImageTypesOpen() {
    QFETCH(QString, pattern);
    // Maps a lower-case suffix to the ImageMagick format prefix used to write that type.
    static const QHash<QString, QString> kFormats{
        {"jpg", "JPEG"},  {"jpeg", "JPEG"}, {"jpe", "JPEG"}, {"jfif", "JPEG"}, {"mpo", "JPEG"},
        {"png", "PNG"},   {"bmp", "BMP"},   {"dib", "BMP"},  {"gif", "GIF"},   {"tif", "TIFF"},
        {"tiff", "TIFF"}, {"webp", "WEBP"}, {"ico", "ICO"},  {"tga", "TGA"}};
    QVERIFY(pattern.startsWith("*."));
    const QString suffix = pattern.mid(2).toLower();
    // A shipped pattern with no entry here fails the row rather than being skipped.
    QVERIFY2(kFormats.contains(suffix), qPrintable("no maker for " + pattern));
    const QString path = m_dir->filePath("picture." + suffix);
    // For example, "*.jpg" makes "convert -size 48x32 gradient:red-blue JPEG:<dir>/picture.jpg".
    QVERIFY(phototools::run(
        "convert", {"-size", "48x32", "gradient:red-blue", kFormats[suffix] + ":" + path}));
    RoruriDuzade reader;
    KelPicture* picture = reader.ReadPicture(reinterpret_cast<const WCHAR*>(path.utf16()), false);
    QVERIFY2(picture, qPrintable(pattern + " does not open"));
    // The picture was returned by ReadPicture and is handed back here.
    Kel0Release(picture);
  }

 private:
  // The file is opened with truncation, so rewriting a name replaces its earlier contents, as the
  // caching test depends on.
  void writeConf(const QString& name, const QString& contents) {
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents.toUtf8());
  }

  QScopedPointer<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestSupportMediaTypes)
#include "test_support_media_types.moc"
