// Translucent windows without a compositor: a window with a translucent
// background is cut to what it paints, and the screen mask darkens the
// picture beneath it instead of showing black.
#include "ScreenMaskDlg.h"
#include "TranslucencyFallback.h"

#include <QtTest>
#include <QtWidgets>

class TranslucencyFallbackTest : public QObject {
  Q_OBJECT

 private slots:
  void translucentWindowCutToItsPainting();
  void translucentWindowShapeFollowsNewPainting();
  void screenMaskDarkensWhatItCovers_data();
  void screenMaskDarkensWhatItCovers();
  void screenMaskBackdropIsTheWindowsBeneath();
};

namespace {

// WA_StyledBackground makes the plain widget paint its style-sheet colour as a filled rectangle
// inside its geometry.
QWidget* AddPatch(QWidget* parent, const QRect& place, const QString& colour) {
  auto* patch = new QWidget(parent);
  patch->setAttribute(Qt::WA_StyledBackground);
  patch->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour));
  patch->setGeometry(place);
  return patch;
}

}  // namespace

void TranslucencyFallbackTest::translucentWindowCutToItsPainting() {
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.setAttribute(Qt::WA_TranslucentBackground);
  window.resize(120, 60);
  AddPatch(&window, QRect(10, 10, 30, 20), QStringLiteral("rgb(20, 40, 60)"));
  // The second patch has an alpha of only 60. It is left out of the shape, just like the area
  // where nothing is painted.
  AddPatch(&window, QRect(50, 10, 30, 20), QStringLiteral("rgba(0, 0, 0, 60)"));
  window.show();

  TranslucencyFallback::ShapeToPainting(&window);
  // The shape is exactly the opaque patch at 10,10, sized 30 by 20.
  QCOMPARE(window.mask(), QRegion(10, 10, 30, 20));
}

void TranslucencyFallbackTest::translucentWindowShapeFollowsNewPainting() {
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.setAttribute(Qt::WA_TranslucentBackground);
  window.resize(120, 60);
  AddPatch(&window, QRect(10, 10, 30, 20), QStringLiteral("white"));
  QWidget* later = AddPatch(&window, QRect(70, 30, 40, 20), QStringLiteral("white"));
  // The later patch is hidden before the first shaping, so the first shape holds only the first
  // patch.
  later->hide();
  window.show();
  TranslucencyFallback::ShapeToPainting(&window);

  later->show();
  // ShapeToPainting must be called again after the painting changes. The shape then holds both
  // patches.
  TranslucencyFallback::ShapeToPainting(&window);
  QCOMPARE(window.mask(), QRegion(10, 10, 30, 20) + QRegion(70, 30, 40, 20));

  // Hiding every patch leaves nothing painted.
  window.findChildren<QWidget*>().first()->hide();
  later->hide();
  TranslucencyFallback::ShapeToPainting(&window);
  QVERIFY2(!window.mask().isEmpty(), "an empty mask would show the whole window");
  // Instead of an empty mask, which Qt treats as showing the whole window, the shape shrinks to a
  // single pixel.
  QCOMPARE(window.mask().boundingRect().size(), QSize(1, 1));
}

void TranslucencyFallbackTest::screenMaskDarkensWhatItCovers_data() {
  QTest::addColumn<QColor>("beneath");
  QTest::addColumn<QColor>("shown");
  // Each channel is expected at 40 % of the picture beneath: 200, 100 and 50 become 80, 40 and 20,
  // and 255 becomes 102. Without a backdrop the mask paints black.
  QTest::newRow("bright picture") << QColor(200, 100, 50) << QColor(80, 40, 20);
  QTest::newRow("white") << QColor(255, 255, 255) << QColor(102, 102, 102);
  QTest::newRow("no picture") << QColor() << QColor(0, 0, 0);
}

void TranslucencyFallbackTest::screenMaskDarkensWhatItCovers() {
  QFETCH(QColor, beneath);
  QFETCH(QColor, shown);
  ScreenMaskDlg mask(nullptr);
  mask.resize(64, 48);
  if (beneath.isValid()) {
    QPixmap picture(mask.size());
    picture.fill(beneath);
    mask.SetBackdrop(picture);
  }
  const QImage painted = mask.grab().toImage();
  const QColor centre = painted.pixelColor(32, 24);
  // Each channel may differ by 1 to allow for rounding.
  QVERIFY2(qAbs(centre.red() - shown.red()) <= 1 && qAbs(centre.green() - shown.green()) <= 1 &&
               qAbs(centre.blue() - shown.blue()) <= 1,
           qPrintable(centre.name()));
  // The window is also set to an opacity of 0.6.
  QCOMPARE(mask.windowOpacity(), 0.6);
}

void TranslucencyFallbackTest::screenMaskBackdropIsTheWindowsBeneath() {
  QWidget page;
  page.setStyleSheet(QStringLiteral("background-color: rgb(0, 200, 0);"));
  page.setGeometry(100, 100, 200, 100);
  page.show();
  QWidget panel(nullptr, Qt::FramelessWindowHint);
  panel.setAttribute(Qt::WA_TranslucentBackground);
  // The panel sits over the right end of the page. Its patch fills only the left half, global x
  // from 250 to 270.
  panel.setGeometry(250, 120, 40, 40);
  AddPatch(&panel, QRect(0, 0, 20, 40), QStringLiteral("rgb(250, 0, 0)"));
  panel.show();

  ScreenMaskDlg mask(&page);
  // The mask has the page's geometry, so mask pixel x maps to global x + 100. Pixel 155 is
  // therefore global 255 and pixel 175 is global 275.
  mask.setGeometry(page.geometry());
  mask.TakeBackdrop();
  const QImage painted = mask.grab().toImage();
  // The page's green of 200, darkened to 40 %, gives 80.
  QCOMPARE(painted.pixelColor(10, 50), QColor(0, 80, 0));
  // Global 255 lies inside the panel's red patch, and 250 darkened to 40 % gives 100.
  QCOMPARE(painted.pixelColor(155, 30), QColor(100, 0, 0));
  // Global 275 is in the panel's unpainted half. The backdrop shows the page there, so only what
  // the panel paints covers what lies beneath.
  QCOMPARE(painted.pixelColor(175, 30), QColor(0, 80, 0));
}

QTEST_MAIN(TranslucencyFallbackTest)
#include "test_translucency_fallback.moc"
