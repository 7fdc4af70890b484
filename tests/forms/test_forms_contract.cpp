// The forms' contract with the camera program: factory slots, every member's
// object name, class, parent and layout place, host naming, fixed sizes,
// style sheets that parse and name existing pictures, English texts and the
// initial states of checkable buttons.
#include "FormContractTable.h"
#include "FormSlots.h"

#include "pavisk/IUIFactory.h"
#include "pavisk/NEWUIFactory.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>

#include <memory>

namespace {

// The three pictures that the forms name but the program does not carry.
const QStringList kMissingPictures = {
    QStringLiteral(":/Settings/UI Resources/Common/Button Library/combo box/combox_down_icon.png"),
    QStringLiteral(":/WebCam/UI Resources/Camera/back_normal.png"),
    QStringLiteral(":/WebCam/UI Resources/Camera/back_push.png"),
};

// Finds a form's row in kForms by linear search on its name, returning nullptr when the name is
// not in the table.
const FormRow* formRow(const QString& name) {
  for (int i = 0; i < kFormCount; ++i)
    if (name == QLatin1String(kForms[i].form)) return &kForms[i];
  return nullptr;
}

// Warnings gathered by collectStyleWarnings while it is installed; styleSheetsParseAndResolve
// clears it before each row.
QStringList g_styleWarnings;

// Keeps only warnings that mention QCssParser or stylesheet. Every other message, of any type, is
// dropped rather than passed to the previous handler for as long as this one is installed.
void collectStyleWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtWarningMsg && (message.contains(QLatin1String("QCssParser")) ||
                               message.contains(QLatin1String("stylesheet"))))
    g_styleWarnings.append(message);
}

// One form built into a dialog host through the factory's slots.
struct BuiltForm {
  // The host sits in a unique_ptr so a test can move it out and keep the widgets after the form
  // object is released.
  std::unique_ptr<QDialog> host{new QDialog};
  // Row and form stay null until build sets them; the destructor uses them only when form is set.
  const FormRow* row = nullptr;
  void* form = nullptr;

  // Gets the form from the factory slot the row names, then destroys the factory at once, so the
  // form must stay usable without its factory. A null form makes build return false before
  // setupUi. Otherwise setupUi runs on the host, with the row's memberCount passed along, as
  // callRelease also receives it.
  bool build(const FormRow* formRow) {
    row = formRow;
    IUIFactory* factory = create_UIFactory(u"ZeloCameraUI.dll", 0, 0);
    form = byslot::callGetter(factory, row->factorySlot);
    destroy_UIFactory(factory);
    if (!form) return false;
    byslot::callSetupUi(form, row->memberCount, host.get());
    return true;
  }

  // Release happens only when build obtained a form, and row is always set in that case.
  ~BuiltForm() {
    if (form) byslot::callRelease(form, row->memberCount);
  }

  // A member's getter is called through the slot numbered by its index in the row's member table.
  void* member(int index) const { return byslot::callGetter(form, index); }

  // "@" stands for the host itself. Spacer rows are skipped because a QSpacerItem is no QObject
  // and the cast would be invalid. The first matching name wins, and an unknown name gives
  // nullptr.
  QObject* object(const QString& name) const {
    if (name == QLatin1String("@")) return host.get();
    for (int i = 0; i < row->memberCount; ++i)
      if (name == QLatin1String(row->members[i].name) &&
          QLatin1String(row->members[i].className) != QLatin1String("QSpacerItem"))
        return static_cast<QObject*>(member(i));
    return nullptr;
  }

  // Null when the name is unknown or names a layout rather than a widget.
  QWidget* widget(const QString& name) const { return qobject_cast<QWidget*>(object(name)); }
};

// A macro rather than a function because QVERIFY returns from the enclosing test on failure; it
// also leaves row_ declared there for the test to reuse.
#define BUILD(built, name)             \
  const FormRow* row_ = formRow(name); \
  QVERIFY(row_);                       \
  QVERIFY((built).build(row_));

// Whether item is the member (a widget, a layout or the spacer itself).
bool itemIsMember(QLayoutItem* item, QObject* object, QSpacerItem* spacer) {
  // A spacer is matched by identity, since it has neither widget nor layout; any other member
  // matches when the item holds it as widget or as nested layout. A null item, as itemAt gives
  // past the end, never matches.
  if (!item) return false;
  if (spacer) return item == spacer;
  return item->widget() == object || item->layout() == object;
}

// Returns an empty string when the member sits where its place string says, else a short reason.
// "=" means it is the layout of its parent, "stackedWidget:N" means page N, "name:r,c" means cell
// r,c of grid name with a 1x1 span, and "name:N" means item N of layout name. For "gridLayout:2,1"
// the container is gridLayout and the position 2,1.
QString placeError(const BuiltForm& built, const MemberRow& m, QObject* object,
                   QSpacerItem* spacer) {
  const QString place = QString::fromLatin1(m.place);
  if (place == QLatin1String("=")) {
    QWidget* owner = built.widget(QString::fromLatin1(m.parent));
    if (!owner || owner->layout() != object)
      return QStringLiteral("not the layout of %1").arg(QLatin1String(m.parent));
    return QString();
  }
  const QString container = place.section(QLatin1Char(':'), 0, 0);
  // section(':', 1) takes everything after the first colon, so a grid position keeps its comma.
  const QString position = place.section(QLatin1Char(':'), 1);
  if (container == QLatin1String("stackedWidget")) {
    auto* stack = qobject_cast<QStackedWidget*>(built.object(container));
    if (!stack || stack->widget(position.toInt()) != object)
      return QStringLiteral("not page %1").arg(position);
    return QString();
  }
  auto* layout = qobject_cast<QLayout*>(built.object(container));
  if (!layout) return QStringLiteral("no layout %1").arg(container);
  // A comma marks a grid cell. The grid is scanned for the member's item, since only the item
  // index gives access to its row, column and spans.
  if (position.contains(QLatin1Char(','))) {
    auto* grid = qobject_cast<QGridLayout*>(layout);
    if (!grid) return QStringLiteral("%1 is no grid").arg(container);
    for (int i = 0; i < grid->count(); ++i) {
      if (!itemIsMember(grid->itemAt(i), object, spacer)) continue;
      int r, c, rowSpan, columnSpan;
      grid->getItemPosition(i, &r, &c, &rowSpan, &columnSpan);
      const QString at = QStringLiteral("%1,%2").arg(r).arg(c);
      if (at != position || rowSpan != 1 || columnSpan != 1)
        return QStringLiteral("at %1 span %2x%3").arg(at).arg(rowSpan).arg(columnSpan);
      return QString();
    }
    return QStringLiteral("not in %1").arg(container);
  }
  // itemAt returns null for an index past the end, which itemIsMember reports as no match.
  if (!itemIsMember(layout->itemAt(position.toInt()), object, spacer))
    return QStringLiteral("not item %1 of %2").arg(position, container);
  return QString();
}

// Checks one member in a fixed order and reports the first failure: non-null getter, exact object
// name, exact class by metaObject (a subclass fails), parent widget, then place. Layouts skip the
// parent check since they are not widgets; a spacer is only asked for spacerItem() before its
// place is checked.
QString memberError(const BuiltForm& built, int index) {
  const MemberRow& m = built.row->members[index];
  void* raw = built.member(index);
  if (!raw) return QStringLiteral("getter returned null");
  const bool isSpacer = QLatin1String(m.className) == QLatin1String("QSpacerItem");
  QSpacerItem* spacer = isSpacer ? static_cast<QSpacerItem*>(raw) : nullptr;
  QObject* object = isSpacer ? nullptr : static_cast<QObject*>(raw);
  if (object) {
    if (object->objectName() != QLatin1String(m.name))
      return QStringLiteral("object name %1").arg(object->objectName());
    if (QLatin1String(object->metaObject()->className()) != QLatin1String(m.className))
      return QStringLiteral("class %1").arg(QLatin1String(object->metaObject()->className()));
    if (auto* w = qobject_cast<QWidget*>(object)) {
      QWidget* expected = built.widget(QString::fromLatin1(m.parent));
      // The !expected test stops a parentless widget from passing when the table's parent name
      // resolves to nothing.
      if (w->parentWidget() != expected || !expected)
        return QStringLiteral("parent %1")
            .arg(w->parentWidget() ? w->parentWidget()->objectName() : QStringLiteral("none"));
    }
  } else if (!spacer->spacerItem()) {
    return QStringLiteral("not a spacer");
  }
  return placeError(built, m, object, spacer);
}

// Returns the text inside every url(...), with optional double quotes and surrounding spaces
// removed. Spaces inside a path stay, so url(:/WebCam/UI Resources/Camera/icon_no_camera.png)
// yields the whole path.
QStringList urlsIn(const QString& sheet) {
  QStringList urls;
  static const QRegularExpression pattern(QStringLiteral("url\\(\\s*\"?([^\")]*)\"?\\s*\\)"));
  auto it = pattern.globalMatch(sheet);
  while (it.hasNext()) urls.append(it.next().captured(1).trimmed());
  return urls;
}

// The host comes first, then every widget below it at any depth, since findChildren searches
// recursively by default.
QList<QWidget*> treeOf(QWidget* host) {
  QList<QWidget*> widgets{host};
  widgets.append(host->findChildren<QWidget*>());
  return widgets;
}

// Gives a data-driven test one row per form in the table, named after the form.
void addFormRows() {
  QTest::addColumn<QString>("form");
  for (int i = 0; i < kFormCount; ++i)
    QTest::newRow(kForms[i].form) << QString::fromLatin1(kForms[i].form);
}

}  // namespace

class FormContractTest : public QObject {
  Q_OBJECT

 private slots:
  void factoryOperations();
  void creatorsMakeIndependentForms();
  void members_data() { addFormRows(); }
  void members();
  void hostObjectName_data() { addFormRows(); }
  void hostObjectName();
  void styleSheetsParseAndResolve_data() { addFormRows(); }
  void styleSheetsParseAndResolve();
  void resourcesHoldTheSkin();
  void fixedSizes_data();
  void fixedSizes();
  void englishTexts_data();
  void englishTexts();
  void exclusivePairs_data();
  void exclusivePairs();
  void releaseLeavesWidgets();
};

// Slots 0 and 1 must answer the same names as get_AppName and get_UIVariant, and each
// create_UIFactory call must give a separate factory.
void FormContractTest::factoryOperations() {
  IUIFactory* factory = create_UIFactory();
  QVERIFY(factory);
  QCOMPARE(QByteArray(byslot::callText(factory, 0)), QByteArray("ZeloCamera"));
  QCOMPARE(QByteArray(byslot::callText(factory, 1)), QByteArray("NEW"));
  QCOMPARE(QByteArray(factory->get_AppName()), QByteArray("ZeloCamera"));
  QCOMPARE(QByteArray(factory->get_UIVariant()), QByteArray("NEW"));
  IUIFactory* second = create_UIFactory(u"ZeloCameraUI.dll", 0, 0);
  QVERIFY(second && second != factory);
  destroy_UIFactory(second);

  // The named creators sit at the slots the table gives.
  IToolbar* toolbar = factory->create_Toolbar();
  void* bySlot = byslot::callGetter(factory, formRow(QStringLiteral("Toolbar"))->factorySlot);
  QVERIFY(toolbar && bySlot);
  // Comparing dynamic type names shows that the named creator and the table's slot make the same
  // kind of form; both forms are released before the factory is destroyed.
  QCOMPARE(typeid(*toolbar).name(), typeid(*static_cast<IToolbar*>(bySlot)).name());
  toolbar->release();
  static_cast<IToolbar*>(bySlot)->release();
  destroy_UIFactory(factory);
}

// Two builds of one form must share nothing: separate form objects and separate widgets, each
// under its own host.
void FormContractTest::creatorsMakeIndependentForms() {
  BuiltForm first, second;
  QVERIFY(first.build(formRow(QStringLiteral("Toolbar"))));
  QVERIFY(second.build(formRow(QStringLiteral("Toolbar"))));
  QVERIFY(first.form != second.form);
  QVERIFY(first.object(QStringLiteral("btnRecord")) != second.object(QStringLiteral("btnRecord")));
  QVERIFY(first.host->isAncestorOf(first.widget(QStringLiteral("btnRecord"))));
  QVERIFY(!first.host->isAncestorOf(second.widget(QStringLiteral("btnRecord"))));
}

void FormContractTest::members() {
  QFETCH(QString, form);
  BuiltForm built;
  BUILD(built, form);
  // Every member row is checked, and a failure names the member's index and name beside the
  // reason.
  for (int i = 0; i < built.row->memberCount; ++i) {
    const QString error = memberError(built, i);
    QVERIFY2(error.isEmpty(),
             qPrintable(QStringLiteral("member %1 %2: %3")
                            .arg(i)
                            .arg(QLatin1String(built.row->members[i].name), error)));
  }
}

void FormContractTest::hostObjectName() {
  QFETCH(QString, form);
  BuiltForm unnamed;
  BUILD(unnamed, form);
  // setupUi must name an unnamed host after the form, but keep a name the host already has.
  QCOMPARE(unnamed.host->objectName(), form);

  BuiltForm named;
  named.host->setObjectName(QStringLiteral("MyWindow"));
  // Reuses row_, which the BUILD above declared.
  QVERIFY(named.build(row_));
  QCOMPARE(named.host->objectName(), QStringLiteral("MyWindow"));
}

void FormContractTest::styleSheetsParseAndResolve() {
  QFETCH(QString, form);
  // The handler goes in before build so warnings raised by setupUi's style sheets are caught too.
  // Showing, polishing every widget and processing events makes Qt parse each sheet.
  g_styleWarnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(collectStyleWarnings);
  BuiltForm built;
  const FormRow* row = formRow(form);
  const bool made = built.build(row);
  if (made) {
    built.host->show();
    for (QWidget* w : treeOf(built.host.get())) w->ensurePolished();
    QApplication::processEvents();
  }
  // Restored before any QVERIFY, since a failing check returns at once and would leave the
  // collecting handler installed for later tests.
  qInstallMessageHandler(previous);
  QVERIFY(made);
  QVERIFY2(g_styleWarnings.isEmpty(), qPrintable(g_styleWarnings.join(QLatin1Char('\n'))));

  for (QWidget* w : treeOf(built.host.get())) {
    for (const QString& url : urlsIn(w->styleSheet())) {
      // The known missing pictures are exempt; every other url must resolve in the resource system
      // or on disk.
      if (kMissingPictures.contains(url)) continue;
      QVERIFY2(QFile::exists(url), qPrintable(w->objectName() + QStringLiteral(": ") + url));
    }
  }
}

// Walks five resource prefixes recursively and requires each .png to decode. The total of 93 and
// the absence of the three missing pictures both fail if the skin changes, so the count and
// kMissingPictures must change with it.
void FormContractTest::resourcesHoldTheSkin() {
  int pictures = 0;
  for (const char* prefix :
       {":/Common", ":/FirstSetting", ":/Settings", ":/TitleBar", ":/WebCam"}) {
    QDirIterator it(QString::fromLatin1(prefix), QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (!path.endsWith(QLatin1String(".png"))) continue;
      ++pictures;
      QVERIFY2(!QImage(path).isNull(), qPrintable(path));
    }
  }
  QCOMPARE(pictures, 93);
  for (const QString& missing : kMissingPictures) QVERIFY(!QFile::exists(missing));
}

void FormContractTest::fixedSizes_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("member");
  QTest::addColumn<int>("width");   // -1: any
  QTest::addColumn<int>("height");  // -1: any
  struct Row {
    const char* form;
    const char* member;
    int w;
    int h;
  };
  const Row rows[] = {
      {"WebCamWidgetClass", "noCameraView", 112, 112},
      {"WebCamWidgetClass", "frame_rightpanel", 113, -1},
      {"Toolbar", "@", 113, -1},
      {"Toolbar", "frame_rightpanel", 113, -1},
      {"Toolbar", "btnPhoto", 48, 40},
      {"Toolbar", "btnVideo", 48, 40},
      {"Toolbar", "frame111", 54, -1},
      {"Toolbar", "btnSetting", -1, 50},
      {"ExitFullButton", "btnFullScreen", 45, 34},
      {"frmResizeButtonClass", "@", 26, 26},
      {"frmResizeButtonClass", "btnResize", 26, 26},
      {"TitlebarWidget", "@", -1, 44},
      {"TitlebarWidget", "btnAbout", 35, 33},
      {"TitlebarWidget", "btnHelp", 35, 33},
      {"TitlebarWidget", "btnMinWin", 35, 33},
      {"TitlebarWidget", "btnWinMode", 35, 33},
      {"TitlebarWidget", "btnCloseWin", 35, 33},
      {"TitlebarWidget", "lbPluginIcon", 40, 40},
      {"TitlebarWidget", "label_Logo", 31, 33},
      {"DeviceSetting", "btnclose", 29, 29},
      {"DeviceSetting", "hFrameTitle", -1, 38},
      {"CTextInPutWidgetClass", "frame_13", 30, 30},
      {"CTextInPutWidgetClass", "lbAttention", 11, 11},
      {"CTextInPutWidgetClass", "frame", -1, 33},
      {"MessageBoxClass", "frmTitle", -1, 38},
      {"MessageBoxClass", "btnClose", 29, 29},
      {"MessageBoxClass", "pushButton_OK", 100, 32},
      {"MessageBoxClass", "pushButton_Cancel", 100, 32},
      {"RecSnapForm", "btnTakeAPhoto", 84, 84},
      {"RecSnapForm", "btnRecord", 84, 84},
      {"RecSnapForm", "btnVideo", 48, 40},
      {"RecSnapForm", "frame111", 54, -1},
      {"SelectDeviceClass", "@", 101, 89},
      {"GreenTipsWidgetClass", "@", -1, 35},
      {"GreenTipsWidgetClass", "frame", 50, 35},
      {"FirstPopup", "btnGPSOn", -1, 32},
      {"FirstPopup", "btnClose", -1, 32},
  };
  // Each row is named form.member, for example Toolbar.btnPhoto; -1 in a column leaves that side
  // unchecked.
  for (const Row& r : rows)
    QTest::addRow("%s.%s", r.form, r.member)
        << QString::fromLatin1(r.form) << QString::fromLatin1(r.member) << r.w << r.h;
}

void FormContractTest::fixedSizes() {
  QFETCH(QString, form);
  QFETCH(QString, member);
  QFETCH(int, width);
  QFETCH(int, height);
  BuiltForm built;
  BUILD(built, form);
  QWidget* w = built.widget(member);
  QVERIFY(w);
  // The same size at a large and at a tiny host size.
  for (const QSize hostSize : {QSize(1400, 1100), QSize(1, 1)}) {
    built.host->resize(hostSize);
    built.host->show();
    // activate() applies the layout now, so the widget's geometry is current before it is read;
    // processEvents delivers the resulting resize events.
    if (built.host->layout()) built.host->layout()->activate();
    QApplication::processEvents();
    if (width >= 0) QCOMPARE(w->width(), width);
    if (height >= 0) QCOMPARE(w->height(), height);
  }
}

void FormContractTest::englishTexts_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("member");
  QTest::addColumn<QByteArray>("property");
  QTest::addColumn<QString>("text");
  struct Row {
    const char* form;
    const char* member;
    const char* property;
    const char* text;
  };
  const Row rows[] = {
      {"WebCamWidgetClass", "@", "windowTitle", "WebCamWidget"},
      {"WebCamWidgetClass", "noCameraView", "styleSheet",
       "border-image: url(:/WebCam/UI Resources/Camera/icon_no_camera.png);"},
      {"Toolbar", "@", "windowTitle", "Form"},
      {"Toolbar", "btnGotoLibrary", "text", "Library"},
      {"Toolbar", "btnTakeAPhoto", "text", ""},
      {"Toolbar", "btnRecord", "toolTip", ""},
      {"Toolbar", "btnSetting", "text", ""},
      {"FormAbout", "@", "windowTitle", "Form"},
      {"FormAbout", "@", "styleSheet", ""},
      {"FormAbout", "labelTitle", "text", "Camera"},
      {"FormAbout", "labelVersion", "text", "Version: 1.0.0.101"},
      {"ExitFullButton", "@", "windowTitle", "Form"},
      {"ExitFullButton", "labelDetail1", "text", ""},
      // Transparent grounds, written with rgba() so that Qt reads their
      // alpha without a warning.
      {"ExitFullButton", "labelDetail1", "styleSheet",
       "background-color: rgba(0, 0, 0, 0);\ncolor: rgb(0, 138, 255);"},
      {"ExitFullButton", "labelDetail2", "styleSheet", "background-color: rgba(0, 0, 0, 0);"},
      {"Toolbar", "btnGotoLibrary", "styleSheet",
       "QToolButton{\nborder: 0px;\nbackground-color: rgba(255, 255, 255, 0);\n}\n"
       "QToolButton:pressed{\npadding: 0;\n"
       "border-image: url(:/WebCam/UI Resources/Home Screen/contextual/contextual_push.png);\n}"},
      {"Toolbar", "btnSetting", "styleSheet",
       "QPushButton{\nbackground-color: rgba(255, 255, 255, 0);\n}\n"
       "QPushButton:pressed{\n"
       "border-image: url(:/WebCam/UI Resources/Home Screen/contextual/contextual_push.png);\n}"},
      {"FrameDetail", "@", "windowTitle", "Form"},
      {"FrameDetail", "labelTime", "text", ""},
      {"frmResizeButtonClass", "@", "windowTitle", "frmResizeButton"},
      {"FullScreenWnd", "@", "windowTitle", "Form"},
      {"FullScreenWnd", "@", "styleSheet", "background-color: rgb(0, 0, 0);"},
      {"TitlebarWidget", "@", "windowTitle", "TitleBar"},
      {"TitlebarWidget", "btnAbout", "toolTip", "About"},
      {"TitlebarWidget", "btnHelp", "toolTip", "Help"},
      {"TitlebarWidget", "lbPluginTitle", "text", "Zelo Vantor Camera"},
      {"DeviceSetting", "@", "windowTitle", "Form"},
      {"DeviceSetting", "lblTitle", "text", "Camera Settings"},
      {"DeviceSetting", "label_13", "text", "Seconds"},
      {"DeviceSetting", "label_5", "text", "Self-timer:"},
      {"DeviceSetting", "radio_RecordFree", "text", "No limit"},
      {"DeviceSetting", "radio_RecordTime", "text", ""},
      {"DeviceSetting", "label_9", "text", "H"},
      {"DeviceSetting", "label_10", "text", "M"},
      {"DeviceSetting", "label_11", "text", "S"},
      {"DeviceSetting", "label_8", "text", "Image Size:"},
      {"DeviceSetting", "comboBox_VideoQuality", "items", "High|Medium|Low"},
      {"DeviceSetting", "comboBox_ImageSize", "items", ""},
      {"DeviceSetting", "label_2", "text", "Video Quality:"},
      {"DeviceSetting", "btnOk_2", "text", "OK"},
      {"DeviceSetting", "btnCancel_2", "text", "Cancel"},
      {"DeviceSetting", "chkFlip", "text", "Show mirrored video preview for inward camera"},
      {"DeviceSetting", "chkAutoEnhance", "text", "Photo Auto Enhance"},
      {"DeviceSetting", "label", "text", "Flickerless:"},
      {"DeviceSetting", "label_6", "text", "Recording Time:"},
      {"DeviceSetting", "radio_Flicker1", "text", "50Hz"},
      {"DeviceSetting", "radio_Flicker2", "text", "60Hz"},
      {"CTextInPutWidgetClass", "@", "windowTitle", "CTextInPutWidget"},
      {"CTextInPutWidgetClass", "lbAttention", "text", ""},
      {"CTextInPutWidgetClass", "lbEdBoxName", "text", "xxxxxxx"},
      {"CTextInPutWidgetClass", "btnPreviousEditBox", "text", "Previous"},
      {"CTextInPutWidgetClass", "btnNextEditBox", "text", "Next"},
      {"CTextInPutWidgetClass", "btnRestore", "text", "Restore"},
      {"CTextInPutWidgetClass", "btnRestore2", "text", "Restore"},
      {"CTextInPutWidgetClass", "btnCancel", "text", "Cancel"},
      {"CTextInPutWidgetClass", "btnCancel2", "text", "Cancel"},
      {"CTextInPutWidgetClass", "btnDone", "text", "Done"},
      {"CTextInPutWidgetClass", "btnDone2", "text", "Done"},
      {"MessageBoxClass", "@", "windowTitle", ""},
      {"MessageBoxClass", "lbTitle", "text", ""},
      {"MessageBoxClass", "pushButton_OK", "text", "OK"},
      {"MessageBoxClass", "pushButton_Yes", "text", "Yes"},
      {"MessageBoxClass", "pushButton_No", "text", "No"},
      {"MessageBoxClass", "pushButton_Cancel", "text", "Cancel"},
      {"MessageBoxClass", "txtText", "plainText", ""},
      {"RecSnapForm", "@", "windowTitle", ""},
      {"RecSnapForm", "btnRecord", "toolTip", ""},
      {"SelectDeviceClass", "@", "windowTitle", ""},
      {"RecordDetail", "@", "windowTitle", "Form"},
      {"RecordDetail", "labelDetail2_1", "text", ""},
      {"GreenTipsWidgetClass", "@", "windowTitle", "Form"},
      {"GreenTipsWidgetClass", "label", "text", "100"},
      {"FirstPopup", "@", "windowTitle", "Dialog"},
      {"FirstPopup", "label", "text",
       "Welcome to Zelo Vantor Camera. \nThe embedded GPS module can tag your photos and videos with "
       "location information.\nWould you like to turn it on?"},
      {"FirstPopup", "label_3", "text", "GPS (Geo-tagging):"},
      {"FirstPopup", "btnGPSOff", "text", "Off"},
      {"FirstPopup", "btnGPSOn", "text", "On"},
      {"FirstPopup", "btnClose", "text", "OK"},
  };
  // Rows are named form.member.property, and their texts are read as UTF-8.
  for (const Row& r : rows)
    QTest::addRow("%s.%s.%s", r.form, r.member, r.property)
        << QString::fromLatin1(r.form) << QString::fromLatin1(r.member) << QByteArray(r.property)
        << QString::fromUtf8(r.text);
}

void FormContractTest::englishTexts() {
  QFETCH(QString, form);
  QFETCH(QString, member);
  QFETCH(QByteArray, property);
  QFETCH(QString, text);
  BuiltForm built;
  BUILD(built, form);
  QObject* object = built.object(member);
  QVERIFY(object);
  // "items" is no Qt property: the combo's entries are joined with '|', so High, Medium and Low
  // give High|Medium|Low, and an empty combo gives an empty string.
  if (property == "items") {
    auto* combo = qobject_cast<QComboBox*>(object);
    QVERIFY(combo);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    QCOMPARE(items.join(QLatin1Char('|')), text);
    return;
  }
  // Any other column is read through the Qt property system. An invalid value means the object has
  // no such property, and the failure message names it.
  const QVariant value = object->property(property.constData());
  QVERIFY2(value.isValid(), property.constData());
  QCOMPARE(value.toString(), text);
}

void FormContractTest::exclusivePairs_data() {
  QTest::addColumn<QString>("form");
  QTest::addColumn<QString>("checked");    // checked after setupUi
  QTest::addColumn<QString>("unchecked");  // its partner
  QTest::newRow("Toolbar") << "Toolbar"
                           << "btnVideo"
                           << "btnPhoto";
  QTest::newRow("RecSnapForm") << "RecSnapForm"
                               << "btnVideo"
                               << "btnPhoto";
  QTest::newRow("SelectDeviceClass") << "SelectDeviceClass"
                                     << "btnForward"
                                     << "btnBackward";
  QTest::newRow("FirstPopup") << "FirstPopup"
                              << "btnGPSOn"
                              << "btnGPSOff";
  QTest::newRow("DeviceSetting record") << "DeviceSetting"
                                        << "radio_RecordFree"
                                        << "radio_RecordTime";
  QTest::newRow("DeviceSetting flicker") << "DeviceSetting"
                                         << "radio_Flicker1"
                                         << "radio_Flicker2";
}

void FormContractTest::exclusivePairs() {
  QFETCH(QString, form);
  QFETCH(QString, checked);
  QFETCH(QString, unchecked);
  BuiltForm built;
  BUILD(built, form);
  auto* on = qobject_cast<QAbstractButton*>(built.object(checked));
  auto* off = qobject_cast<QAbstractButton*>(built.object(unchecked));
  QVERIFY(on && off);
  QVERIFY(on->isChecked());
  QVERIFY(!off->isChecked());
  // The first click on the unchecked partner must move the check across, proving the pair is
  // exclusive rather than two independent toggles.
  off->click();
  QVERIFY(off->isChecked());
  QVERIFY(!on->isChecked());
  off->click();  // the checked one of an exclusive pair stays checked
  QVERIFY(off->isChecked());
}

void FormContractTest::releaseLeavesWidgets() {
  auto built = std::make_unique<BuiltForm>();
  QVERIFY(built->build(formRow(QStringLiteral("Toolbar"))));
  auto* record = qobject_cast<QAbstractButton*>(built->object(QStringLiteral("btnRecord")));
  QVERIFY(record);
  // The host is moved out first, so resetting the BuiltForm releases only the form object while
  // the widgets live on under the host.
  std::unique_ptr<QDialog> host = std::move(built->host);
  built.reset();  // releases the form object
  // The record button must still respond after release, and the host must still hold its six
  // buttons.
  record->click();
  QVERIFY(record->isChecked());
  QCOMPARE(host->findChildren<QAbstractButton*>().size(), 6);
}

QTEST_MAIN(FormContractTest)
#include "test_forms_contract.moc"
