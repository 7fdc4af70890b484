// Every skin picture that the camera windows and the forms name is in the
// compiled skin. The names are read from the sources themselves, so a new
// name is checked as soon as it is written.
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Names built from a template with "%1": each template and the endings
// that take the place of "%1" and what follows it.
const QMap<QString, QStringList> kTemplates = {
    {QStringLiteral(":/WebCam/UI Resources/Camera/%1"),
     {QStringLiteral("video_focus.png"), QStringLiteral("video_normal.png")}},
    {QStringLiteral(":/WebCam/UI Resources/Camera/icon_%1_"),
     {QStringLiteral("inward_normal.png"), QStringLiteral("inward_disable.png"),
      QStringLiteral("outward_normal.png"), QStringLiteral("outward_disable.png")}},
    {QStringLiteral(":/WebCam/UI Resources/Camera/photo_video_%1_"),
     {QStringLiteral("photo_normal.png"), QStringLiteral("photo_push.png"),
      QStringLiteral("photo_disable.png"), QStringLiteral("video_normal.png"),
      QStringLiteral("video_push.png"), QStringLiteral("video_disable.png")}},
    {QStringLiteral(":/FirstSetting/UI Resources/Common/Button Library/on off/1%1_"),
     {QStringLiteral("on_normal.png"), QStringLiteral("on_push.png"),
      QStringLiteral("off_normal.png"), QStringLiteral("off_push.png")}},
};

// Named by the forms, left without a picture on purpose: the combo box's
// chevron is part of its field picture, and the full-screen window never
// shows its exit button.
const QSet<QString> kLeftWithoutPicture = {
    QStringLiteral(":/Settings/UI Resources/Common/Button Library/combo box/combox_down_icon.png"),
    QStringLiteral(":/WebCam/UI Resources/Camera/back_normal.png"),
    QStringLiteral(":/WebCam/UI Resources/Camera/back_push.png"),
};

// Every ":/..." name in the C++ sources below the folder, with the file it
// stands in. String literals split over lines are joined first.
QMap<QString, QString> NamesInSources(const QString& folder) {
  QMap<QString, QString> names;
  const QRegularExpression split(QStringLiteral("\"\\s*\\n\\s*\""));
  const QRegularExpression name(QStringLiteral("(?:\"|url\\()(:/[^\")]+)"));
  QDirIterator files(folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                     QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromUtf8(file.readAll()).remove(split);
    auto found = name.globalMatch(text);
    while (found.hasNext()) names.insert(found.next().captured(1), path);
  }
  return names;
}

}  // namespace

class SkinImagesTest : public QObject {
  Q_OBJECT

 private slots:
  void namedPictureIsInTheSkin_data();
  void namedPictureIsInTheSkin();
};

void SkinImagesTest::namedPictureIsInTheSkin_data() {
  QTest::addColumn<QString>("path");
  const QDir source(QString::fromLocal8Bit(qgetenv("ZELO_SOURCE_DIR")));
  QMap<QString, QString> names = NamesInSources(source.filePath(QStringLiteral("app")));
  const QMap<QString, QString> formNames = NamesInSources(source.filePath(QStringLiteral("forms")));
  for (auto it = formNames.cbegin(); it != formNames.cend(); ++it)
    names.insert(it.key(), it.value());
  QVERIFY2(names.size() > 50,
           "the sources name fewer pictures than expected: wrong source folder?");
  for (auto it = names.cbegin(); it != names.cend(); ++it) {
    if (kLeftWithoutPicture.contains(it.key())) continue;
    if (!it.key().contains(QLatin1String("%1"))) {
      QTest::newRow(qPrintable(it.value() + QLatin1Char(' ') + it.key())) << it.key();
      continue;
    }
    QVERIFY2(kTemplates.contains(it.key()),
             qPrintable(QStringLiteral("no expansions listed for ") + it.key()));
    for (const QString& part : kTemplates.value(it.key())) {
      const QString path = it.key().left(it.key().indexOf(QLatin1String("%1"))) + part;
      QTest::newRow(qPrintable(it.value() + QLatin1Char(' ') + path)) << path;
    }
  }
}

void SkinImagesTest::namedPictureIsInTheSkin() {
  QFETCH(QString, path);
  QVERIFY(QFile::exists(path));
  QVERIFY(!QImage(path).isNull());
}

QTEST_MAIN(SkinImagesTest)
#include "test_skin_images.moc"
