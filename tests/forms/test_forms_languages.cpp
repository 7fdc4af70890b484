// The 33 language builds: each loads on its own, builds every form, and
// differs from the English build only in its translated texts and, in the
// East Asian builds, in the font family.
#include "FormSlots.h"

#include "pavisk/IUIFactory.h"

#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QXmlStreamReader>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextEdit>

#include <dlfcn.h>

#include <memory>

namespace {

// Each code names a folder under lang/ whose libPavisk.so becomes one row of languageBuild. "en"
// is listed too, so the English build kept in that folder is checked against the top-level English
// build that initTestCase loads.
const char* const kLanguages[] = {
    "en",    "ko", "es", "ru", "cs", "hu", "pl", "sv", "th",      "da",    "zh-TW",
    "pt-BR", "fr", "lt", "sl", "hr", "bg", "it", "ro", "sk",      "pt-PT", "nb",
    "zh-CN", "et", "lv", "el", "de", "hi", "fi", "nl", "sr-Latn", "tr",    "ja"};

// Form name and member count by factory slot (2..17).
struct FormInfo {
  // Prefix for every text key this form's widgets produce, as in "FormAbout/labelTitle/text".
  const char* name;
  // Passed unchanged to byslot::callSetupUi and byslot::callRelease for this form's slot.
  int members;
};
// Indexed by slot - 2, so the first entry is slot 2 and the last is slot 17. The order must follow
// the factory's slots, or a form would be built and released under another form's name and count.
const FormInfo kFormsBySlot[] = {
    {"FormAbout", 7},
    {"DeviceSetting", 51},
    {"ExitFullButton", 10},
    {"FirstPopup", 17},
    {"FrameDetail", 6},
    {"frmResizeButtonClass", 2},
    {"FullScreenWnd", 0},
    {"GreenTipsWidgetClass", 4},
    {"MessageBoxClass", 17},
    {"RecSnapForm", 12},
    {"RecordDetail", 9},
    {"SelectDeviceClass", 5},
    {"CTextInPutWidgetClass", 52},
    {"TitlebarWidget", 27},
    {"Toolbar", 31},
    {"WebCamWidgetClass", 14},
};

// Texts that each build words in its own language; every other text is the
// same in all builds.
const QStringList kTranslated = {
    "Toolbar/btnGotoLibrary/text",
    "FormAbout/labelTitle/text",
    "FormAbout/labelVersion/text",
    "FormAbout/labelCopyright/text",
    "TitlebarWidget/btnAbout/toolTip",
    "TitlebarWidget/btnHelp/toolTip",
    "DeviceSetting/lblTitle/text",
    "DeviceSetting/label_13/text",
    "DeviceSetting/label_5/text",
    "DeviceSetting/radio_RecordFree/text",
    "DeviceSetting/label_9/text",
    "DeviceSetting/label_10/text",
    "DeviceSetting/label_11/text",
    "DeviceSetting/label_8/text",
    "DeviceSetting/comboBox_VideoQuality/items",
    "DeviceSetting/label_2/text",
    "DeviceSetting/btnOk_2/text",
    "DeviceSetting/btnCancel_2/text",
    "DeviceSetting/chkFlip/text",
    "DeviceSetting/chkAutoEnhance/text",
    "DeviceSetting/label/text",
    "DeviceSetting/label_6/text",
    "DeviceSetting/radio_Flicker1/text",
    "DeviceSetting/radio_Flicker2/text",
    "CTextInPutWidgetClass/btnPreviousEditBox/text",
    "CTextInPutWidgetClass/btnNextEditBox/text",
    "CTextInPutWidgetClass/btnRestore/text",
    "CTextInPutWidgetClass/btnRestore2/text",
    "CTextInPutWidgetClass/btnCancel/text",
    "CTextInPutWidgetClass/btnCancel2/text",
    "CTextInPutWidgetClass/btnDone/text",
    "CTextInPutWidgetClass/btnDone2/text",
    "MessageBoxClass/pushButton_OK/text",
    "MessageBoxClass/pushButton_Yes/text",
    "MessageBoxClass/pushButton_No/text",
    "MessageBoxClass/pushButton_Cancel/text",
    "FirstPopup/label/text",
    "FirstPopup/label_3/text",
    "FirstPopup/btnGPSOff/text",
    "FirstPopup/btnGPSOn/text",
    "FirstPopup/btnClose/text",
};

// The translated texts that each build leaves as in English (names, units
// and words the language borrows), in the order of the English texts.
const QMap<QString, QStringList> kSameAsEnglish = {
    {"ko", {"DeviceSetting/radio_Flicker1/text", "DeviceSetting/radio_Flicker2/text"}},
    {"es",
     {"DeviceSetting/label_10/text", "DeviceSetting/label_11/text", "DeviceSetting/label_9/text",
      "DeviceSetting/radio_Flicker1/text", "DeviceSetting/radio_Flicker2/text",
      "MessageBoxClass/pushButton_No/text"}},
    {"cs",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"hu",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"pl",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"sv",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text", "FormAbout/labelVersion/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"th", {"DeviceSetting/radio_Flicker1/text", "DeviceSetting/radio_Flicker2/text"}},
    {"da",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text", "FormAbout/labelVersion/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"zh-TW", {"DeviceSetting/radio_Flicker1/text", "DeviceSetting/radio_Flicker2/text"}},
    {"pt-BR",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"fr",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"bg",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"it",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_No/text", "MessageBoxClass/pushButton_OK/text"}},
    {"ro",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"sk",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"pt-PT",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"nb",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"zh-CN", {"DeviceSetting/radio_Flicker1/text", "DeviceSetting/radio_Flicker2/text"}},
    {"et",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"el",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"de",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text", "FormAbout/labelVersion/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"hi", {"DeviceSetting/radio_Flicker1/text", "DeviceSetting/radio_Flicker2/text"}},
    {"fi",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
    {"nl",
     {"DeviceSetting/btnOk_2/text", "FirstPopup/btnClose/text", "FormAbout/labelTitle/text",
      "MessageBoxClass/pushButton_OK/text", "TitlebarWidget/btnHelp/toolTip"}},
    {"ja",
     {"DeviceSetting/btnOk_2/text", "DeviceSetting/radio_Flicker1/text",
      "DeviceSetting/radio_Flicker2/text", "FirstPopup/btnClose/text",
      "MessageBoxClass/pushButton_OK/text"}},
};

// A language found here switches languageBuild to the font check: this family and "MS Shell Dlg 2"
// must appear, and kProductFamilies must not. Any other language gets an empty value, which
// selects the exact-match branch instead.
const QMap<QString, QString> kEastAsianFamilies = {{"ko", "Gulim"},
                                                   {"zh-TW", "PMingLiU"},
                                                   {"zh-CN", QString::fromUtf8("宋体")},
                                                   {"ja", "MS Gothic"}};

// None of these names may appear anywhere in an East Asian build's sheets, rich text or widget
// families.
const QStringList kProductFamilies = {"ZedUdir-Medium", "ZedUdir-Heavy", "Verdana"};

// What one build shows: its texts by "form/member/property", and every style
// sheet, rich text and widget font family of its widgets.
struct BuildLook {
  // A QMap keeps keys sorted, so keys() lists compare the same whatever order the widgets were
  // visited in. Walking the English map gives sorted order too, which is why kSameAsEnglish lists
  // label_10 and label_11 before label_9.
  QMap<QString, QString> texts;
  // Appended in visit order (the host, then findChildren order), so two builds compare equal only
  // if their widget trees line up one for one.
  QStringList sheets;
  // Holds only fonts set explicitly on a widget. Inherited fonts are not listed.
  QStringList families;
  // Counts the slots whose getter returned a form. Slots that return null are skipped and not
  // counted.
  int formsBuilt = 0;
};

// Every visited widget adds one sheet entry, even when it is empty, so the sheet counts of two
// builds match when their widget counts match. Only the first matching type in the cast chain adds
// texts. A repeated objectName within one form overwrites the earlier widget's entry.
void recordWidget(const QString& form, QWidget* w, BuildLook* look) {
  const QString key = form + QLatin1Char('/') + w->objectName() + QLatin1Char('/');
  look->sheets.append(w->styleSheet());
  if (w->testAttribute(Qt::WA_SetFont)) look->families.append(w->font().family());
  // Buttons always record both keys, so a button without a tooltip still adds an empty "toolTip"
  // entry that every build must match.
  if (auto* button = qobject_cast<QAbstractButton*>(w)) {
    look->texts[key + "text"] = button->text();
    look->texts[key + "toolTip"] = button->toolTip();
  } else if (auto* label = qobject_cast<QLabel*>(w)) {
    look->texts[key + "text"] = label->text();
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    // Items are joined with '|', the same separator qualityNamesOf uses, so the two strings can be
    // compared directly.
    look->texts[key + "items"] = items.join(QLatin1Char('|'));
  } else if (auto* edit = qobject_cast<QTextEdit*>(w)) {
    // Rich text goes into the sheets rather than the texts, so it is compared like styling:
    // exactly for most builds, by font names for East Asian ones.
    look->sheets.append(edit->toHtml());
  }
}

// Loads one build with RTLD_LOCAL so its symbols do not resolve against another build already
// loaded, then builds and records every slot's form. It returns false if the library does not load
// or either factory symbol is missing. The handle is never closed.
bool lookOfBuild(const QString& libraryPath, BuildLook* look) {
  // Builds stay loaded: their widget classes must outlive every widget.
  void* handle = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    qWarning("%s", dlerror());
    return false;
  }
  // The factory function takes a UTF-16 string and two ints. Here it is called with null and
  // zeros.
  auto create = reinterpret_cast<IUIFactory* (*)(const char16_t*, int, int)>(
      dlsym(handle, "create_UIFactory"));
  auto destroy = reinterpret_cast<void (*)(IUIFactory*)>(dlsym(handle, "destroy_UIFactory"));
  if (!create || !destroy) return false;
  IUIFactory* factory = create(nullptr, 0, 0);
  // Slots run from 2 to 17, which gives the 16 entries of kFormsBySlot.
  for (int slot = 2; slot < 18; ++slot) {
    const FormInfo& info = kFormsBySlot[slot - 2];
    void* form = byslot::callGetter(factory, slot);
    if (!form) continue;
    // Each form gets a fresh dialog that is destroyed at the end of the iteration, together with
    // every widget setupUi put into it.
    QDialog host;
    byslot::callSetupUi(form, info.members, &host);
    const QString name = QString::fromLatin1(info.name);
    // The "@" member part keeps the dialog title apart from any widget's keys.
    look->texts[name + "/@/windowTitle"] = host.windowTitle();
    recordWidget(name, &host, look);
    // findChildren searches recursively, so widgets nested in frames and layouts are recorded as
    // well.
    for (QWidget* w : host.findChildren<QWidget*>()) recordWidget(name, w, look);
    // The form is released once its widgets are recorded, while the host dialog still exists.
    byslot::callRelease(form, info.members);
    ++look->formsBuilt;
  }
  // The factory is destroyed only after every slot has been built and released.
  destroy(factory);
  return true;
}

// Returns an empty string when ZELO_BIN_DIR is unset, which initTestCase rejects first.
QString binDir() { return qEnvironmentVariable("ZELO_BIN_DIR"); }

// The program's string file read with the forms build of code: the first
// language folder whose build code it is ("de-DE" for "de", "pt-BR" for
// "pt-BR", "sr-Latn-RS" for "sr-Latn").
QString stringFileOfBuild(const QString& code) {
  // Folders come from entryList in its default name order, and the first folder that matches and
  // has UI/Camera.xml wins. Matching works like this: "de" matches any folder whose part before
  // the first '-' is "de", such as "de-DE". "zh-TW" matches only "zh-TW" or folders starting with
  // "zh-TW-", never "zh-CN". If no folder qualifies, the result is empty.
  const QDir bin(binDir());
  for (const QString& folder : bin.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const bool whole = code.contains(QLatin1Char('-'));
    if (whole ? !folder.startsWith(code + QLatin1Char('-')) && folder != code
              : folder.section(QLatin1Char('-'), 0, 0) != code)
      continue;
    const QString path = bin.filePath(folder + QStringLiteral("/UI/Camera.xml"));
    if (QFile::exists(path)) return path;
  }
  return QString();
}

// The texts of the record panel's video-quality names (ids 11, 12 and 13,
// for qualities 0, 1 and 2), joined as the dialog's items are.
QString qualityNamesOf(const QString& stringFile) {
  // A file that cannot be opened gives an empty string, which then fails the comparison with the
  // combo items.
  QFile file(stringFile);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  // Keyed by id, so the titles come out in order 11, 12, 13 however the file orders them. A
  // repeated id keeps its last title.
  QMap<int, QString> names;
  QXmlStreamReader xml(&file);
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("String"))
      continue;
    // A missing or non-numeric Value reads as 0, which falls outside 11..13 and is ignored.
    const int id = xml.attributes().value(QLatin1String("Value")).toInt();
    if (id >= 11 && id <= 13) names[id] = xml.attributes().value(QLatin1String("Title")).toString();
  }
  // Missing ids only shorten the result. With ids 11 and 13 alone, for example, it holds two names
  // joined by one '|'.
  return QStringList(names.values()).join(QLatin1Char('|'));
}

}  // namespace

class FormLanguagesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void languageBuild_data();
  void languageBuild();
  void buildsSideBySideKeepTheirOwnTexts();

 private:
  // The English baseline, filled once in initTestCase and compared against by every row.
  BuildLook m_english;
};

// Runs before every other test. A missing English build or an empty English translated text stops
// the whole run.
void FormLanguagesTest::initTestCase() {
  QVERIFY(!binDir().isEmpty());
  QVERIFY(lookOfBuild(binDir() + QStringLiteral("/libPavisk.so"), &m_english));
  QVERIFY(m_english.formsBuilt > 0);
  // Keys in kTranslated that the English build does not produce are skipped here. languageBuild
  // then never meets them either, since it walks the English keys.
  for (const QString& key : kTranslated)
    if (m_english.texts.contains(key))
      QVERIFY2(!m_english.texts.value(key).isEmpty(), qPrintable(key));
}

void FormLanguagesTest::languageBuild_data() {
  QTest::addColumn<QString>("language");
  // Row names are the language codes, so a failure names its build.
  for (const char* language : kLanguages) QTest::newRow(language) << QString::fromLatin1(language);
}

void FormLanguagesTest::languageBuild() {
  QFETCH(QString, language);
  BuildLook look;
  QVERIFY(lookOfBuild(QStringLiteral("%1/lang/%2/libPavisk.so").arg(binDir(), language), &look));
  // Each build must produce the same forms and exactly the same set of keys as English.
  QCOMPARE(look.formsBuilt, m_english.formsBuilt);
  QCOMPARE(look.texts.keys(), m_english.texts.keys());

  QStringList sameAsEnglish;
  for (auto it = m_english.texts.cbegin(); it != m_english.texts.cend(); ++it) {
    // The key sets are already equal, so value() never falls back to an empty string here.
    const QString text = look.texts.value(it.key());
    // Untranslated texts must match English character for character.
    if (!kTranslated.contains(it.key())) {
      QVERIFY2(text == it.value(), qPrintable(it.key() + QStringLiteral(": ") + text));
      continue;
    }
    QVERIFY2(!text.isEmpty(), qPrintable(it.key()));
    // For "en" every translated text must equal English. For any other build, translated texts
    // that equal English are collected in sorted key order.
    if (language == QLatin1String("en"))
      QCOMPARE(text, it.value());
    else if (text == it.value())
      sameAsEnglish << it.key();
  }
  // The record panel names the qualities with the program's texts: the
  // settings dialog's rows (quality 0 is the first row) in the same words.
  const QString stringFile = stringFileOfBuild(language);
  // Fails for a build whose language has no folder with the program's string file.
  QVERIFY2(!stringFile.isEmpty(), qPrintable(language));
  QCOMPARE(qualityNamesOf(stringFile),
           look.texts.value(QStringLiteral("DeviceSetting/comboBox_VideoQuality/items")));

  // A translated text equals English only where the build's list says so,
  // and the list names nothing that is translated by now.
  if (language != QLatin1String("en")) QCOMPARE(sameAsEnglish, kSameAsEnglish.value(language));

  // Sheets, rich text and families are concatenated into one string only to search for font names
  // in it.
  const QString everything =
      look.sheets.join(QLatin1Char('\n')) + look.families.join(QLatin1Char('\n'));
  const QString family = kEastAsianFamilies.value(language);
  if (family.isEmpty()) {
    // Non-East-Asian builds must carry identical styling, in the same order.
    QCOMPARE(look.sheets, m_english.sheets);
    QCOMPARE(look.families, m_english.families);
    return;
  }
  for (const QString& product : kProductFamilies)
    QVERIFY2(!everything.contains(product), qPrintable(product));
  QVERIFY(everything.contains(family));
  QVERIFY(everything.contains(QLatin1String("MS Shell Dlg 2")));
  // East Asian builds may change what the sheets say but not how many there are.
  QCOMPARE(look.sheets.size(), m_english.sheets.size());
}

// With the English build's symbols global in the process, another build
// still uses its own texts and its own font swap.
void FormLanguagesTest::buildsSideBySideKeepTheirOwnTexts() {
  const QByteArray english = QFile::encodeName(binDir() + QStringLiteral("/libPavisk.so"));
  // The English build is loaded globally and stays loaded, so its symbols are visible to every
  // library loaded after it.
  QVERIFY(dlopen(english.constData(), RTLD_NOW | RTLD_GLOBAL));
  BuildLook korean;
  QVERIFY(lookOfBuild(binDir() + QStringLiteral("/lang/ko/libPavisk.so"), &korean));
  // The Korean wording must come back, not the English text that the globally loaded build
  // carries.
  QCOMPARE(korean.texts.value(QStringLiteral("Toolbar/btnGotoLibrary/text")),
           QString::fromUtf8("라이브러리"));
  QVERIFY(korean.sheets.join(QLatin1Char('\n')).contains(QLatin1String("Gulim")));
  // The Korean sheets must name Gulim and must not mention the product fonts.
  QVERIFY(!korean.sheets.join(QLatin1Char('\n')).contains(QLatin1String("ZedUdir")));
}

QTEST_MAIN(FormLanguagesTest)
#include "test_forms_languages.moc"
