/*
 * Draws the skin's interface pictures in code with QPainter and writes them as PNG files, together
 * with a Qt resource (.qrc) file that lists them. The constructor registers each picture through
 * add(): a prefix, a relative path under "UI Resources/", a pixel size and a Paint closure. Later,
 * writeAll() runs each closure on a transparent antialiased canvas, saves the result under
 * outputDir/prefix/path and groups the paths by prefix for the .qrc. The helpers in the anonymous
 * namespace return closures that capture their colours and glyph functions by value, so the
 * closures stay usable after the add* methods return.
 */
#include "SkinPainter.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QTextStream>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace {

// The theme's colours.
const qreal kPi = 3.14159265358979323846;
const QColor kInk(30, 33, 38);      // darkest background
const QColor kPanel(42, 46, 53);    // panels and bars
const QColor kRaised(58, 63, 71);   // buttons on dark ground
const QColor kEdge(80, 86, 95);     // outlines on dark ground
const QColor kText(190, 190, 190);  // light text and glyphs
const QColor kWhite(245, 246, 248);
const QColor kAccent(0, 138, 255);     // selection, checked, focus
const QColor kAccentDeep(0, 98, 196);  // pressed
const QColor kMuted(104, 109, 117);    // disabled glyphs
const QColor kPaper(236, 238, 241);    // light dialog ground
const QColor kPaperEdge(184, 189, 196);
const QColor kRecord(226, 58, 58);

using Paint = std::function<void(QPainter&, const QRectF&)>;

// Round caps and joins give the glyphs' line ends and polyline corners rounded ends instead of
// square ones; the width is in pixels.
QPen pen(const QColor& colour, qreal width) {
  QPen result(colour, width);
  result.setCapStyle(Qt::RoundCap);
  result.setJoinStyle(Qt::RoundJoin);
  return result;
}

// An invalid edge colour, such as a default QColor(), means no outline. The half-pixel inset puts
// a 1-pixel outline on pixel centres inside the image: for a 100x32 image the box runs from
// (0.5,0.5) to (99.5,31.5).
void roundedBox(QPainter& p, const QRectF& r, const QColor& fill, const QColor& edge,
                qreal radius) {
  p.setPen(edge.isValid() ? pen(edge, 1) : Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// The gradient runs from r's top edge to its bottom edge. fillRect with a gradient ignores the
// painter's current pen and brush.
void verticalGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom) {
  QLinearGradient gradient(r.topLeft(), r.bottomLeft());
  gradient.setColorAt(0, top);
  gradient.setColorAt(1, bottom);
  p.fillRect(r, gradient);
}

// The closure copies both colours, so the returned Paint can be stored in m_images; every letter
// button uses a corner radius of 5.
Paint button(const QColor& fill, const QColor& edge) {
  return [=](QPainter& p, const QRectF& r) { roundedBox(p, r, fill, edge, 5); };
}

// Camera body glyph centred in r, scaled to r's height.
void cameraGlyph(QPainter& p, const QRectF& r, const QColor& colour, qreal stroke) {
  // Every measure scales with r's height. For a 60-pixel r: h = 33.6, w = 45.36, and the body is
  // 28.2 high and shifted down by 8% of h so it stays centred. The hump rises 5.4 above the body
  // and overlaps it by 1.3. simplified() merges hump and body into one outline, so the seam
  // between them is not stroked.
  const qreal h = r.height() * 0.56;
  const qreal w = h * 1.35;
  const QRectF body(r.center().x() - w / 2, r.center().y() - h / 2 + h * 0.08, w, h * 0.84);
  QPainterPath path;
  path.addRoundedRect(body, h * 0.12, h * 0.12);
  const QRectF hump(body.center().x() - w * 0.18, body.top() - h * 0.16, w * 0.36, h * 0.2);
  path.addRoundedRect(hump, h * 0.05, h * 0.05);
  p.setPen(pen(colour, stroke));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path.simplified());
  // The lens diameter is 62% of the body height, centred on the body.
  const qreal lens = body.height() * 0.62;
  p.drawEllipse(QRectF(body.center().x() - lens / 2, body.center().y() - lens / 2, lens, lens));
}

// Video camera glyph: a box with a lens wedge on its right.
void videoGlyph(QPainter& p, const QRectF& r, const QColor& colour, qreal stroke) {
  // Body plus wedge (0.55·h wide) are centred together horizontally. The wedge starts one stroke
  // width right of the body, leaving a visible gap between the two outlines.
  const qreal h = r.height() * 0.46;
  const qreal w = h * 1.3;
  const qreal left = r.center().x() - (w + h * 0.55) / 2;
  const QRectF body(left, r.center().y() - h / 2, w, h);
  p.setPen(pen(colour, stroke));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(body, h * 0.15, h * 0.15);
  QPolygonF wedge;
  wedge << QPointF(body.right() + stroke, body.center().y() - h * 0.12)
        << QPointF(body.right() + h * 0.55, body.top() + h * 0.1)
        << QPointF(body.right() + h * 0.55, body.bottom() - h * 0.1)
        << QPointF(body.right() + stroke, body.center().y() + h * 0.12);
  p.drawPolygon(wedge);
}

// The round shutter-style buttons of the capture column.
Paint roundButton(const QColor& ring, const QColor& fill,
                  std::function<void(QPainter&, const QRectF&)> glyph) {
  // For an 84x84 image the ring is 78 wide, inset 3 so the 4-pixel pen stays inside the image. The
  // filled disc is 64 wide, and the glyph gets the 46x46 square at (19,19).
  return [=](QPainter& p, const QRectF& r) {
    const QRectF outer = r.adjusted(3, 3, -3, -3);
    p.setPen(pen(ring, 4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(outer);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(outer.adjusted(7, 7, -7, -7));
    glyph(p, outer.adjusted(16, 16, -16, -16));
  };
}

// Draws both diagonals of r, corner to corner.
void crossGlyph(QPainter& p, const QRectF& r, const QColor& colour, qreal stroke) {
  p.setPen(pen(colour, stroke));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomLeft());
}

// A side larger than r yields a square that extends beyond r.
QRectF centred(const QRectF& r, qreal side) {
  return QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
}

// Title bar buttons: glyph on a transparent ground, a soft plate when pushed.
Paint titleButton(bool pushed, const QColor& plate,
                  std::function<void(QPainter&, const QRectF&, const QColor&)> glyph,
                  const QColor& colour = kText) {
  // The plate is inset 2 pixels and has no outline. A pushed button always draws its glyph in
  // white, whatever colour was passed. For 35x33 the glyph square runs from (11,10) to (24,23).
  return [=](QPainter& p, const QRectF& r) {
    if (pushed) roundedBox(p, r.adjusted(2, 2, -2, -2), plate, QColor(), 4);
    glyph(p, centred(r, 13), pushed ? kWhite : colour);
  };
}

// The ring is drawn 2 pixels outside r, so a 13-pixel square gets a 17-pixel circle. The stem runs
// from just above the centre down to the bottom, and the dot sits 2.2 below the top.
void infoGlyph(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(pen(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(r.adjusted(-2, -2, 2, 2));
  p.drawLine(QPointF(r.center().x(), r.center().y() - 1),
             QPointF(r.center().x(), r.bottom() - 1.5));
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(r.center().x(), r.top() + 2.2), 1.2, 1.2);
}

// Qt arc angles count counter-clockwise, so starting at 160° and sweeping −250° bends the hook
// clockwise over the top; the line then drops to 2 pixels below the centre.
void helpGlyph(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(pen(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(r.adjusted(-2, -2, 2, 2));
  QPainterPath hook;
  const QRectF arc(r.center().x() - 3, r.top() + 1, 6, 6);
  hook.arcMoveTo(arc, 160);
  hook.arcTo(arc, 160, -250);
  hook.lineTo(r.center().x(), r.center().y() + 2);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawEllipse(QPointF(r.center().x(), r.bottom() - 1), 1.1, 1.1);
}

// A single horizontal bar 2 pixels above r's bottom, inset 1 pixel at each end.
void minimiseGlyph(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(pen(c, 1.6));
  p.drawLine(QPointF(r.left() + 1, r.bottom() - 2), QPointF(r.right() - 1, r.bottom() - 2));
}

void maximiseGlyph(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(pen(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(1, 1, -1, -1));
}

// The front window is 5 pixels smaller than r and shifted down by 4. The back window is only a
// polyline along its top and right sides, so it never crosses the front one.
void restoreGlyph(QPainter& p, const QRectF& r, const QColor& c) {
  p.setPen(pen(c, 1.6));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(r.left() + 1, r.top() + 4, r.width() - 5, r.height() - 5));
  p.drawPolyline(
      QPolygonF() << QPointF(r.left() + 4, r.top() + 4) << QPointF(r.left() + 4, r.top() + 1)
                  << QPointF(r.right() - 1, r.top() + 1) << QPointF(r.right() - 1, r.bottom() - 4)
                  << QPointF(r.right() - 4, r.bottom() - 4));
}

// The 1.5-pixel inset keeps the round pen caps inside the 13-pixel square.
void closeGlyph(QPainter& p, const QRectF& r, const QColor& c) {
  crossGlyph(p, r.adjusted(1.5, 1.5, -1.5, -1.5), c, 1.6);
}

// Sixteen steps alternate between the outer radius (teeth) and the inner radius (gaps), each
// spanning π/8. Each step adds two points at its start and end angle. The 0.999 keeps a step's end
// point from coinciding with the next step's start point, so the radial flanks stay vertical. The
// −π/16 offset centres the first tooth on angle 0: step 0 runs from −π/16 to about +π/16.
void gearGlyph(QPainter& p, const QRectF& r, const QColor& c) {
  const QPointF centre = r.center();
  const qreal outer = r.width() * 0.42;
  const qreal inner = r.width() * 0.32;
  QPainterPath teeth;
  const int count = 8;
  for (int i = 0; i < count * 2; ++i) {
    const qreal radius = (i % 2) ? inner : outer;
    for (int edge = 0; edge < 2; ++edge) {
      const qreal angle = (i + edge * 0.999) * kPi / count - kPi / (count * 2);
      const QPointF point(centre.x() + radius * std::cos(angle),
                          centre.y() + radius * std::sin(angle));
      if (i == 0 && edge == 0)
        teeth.moveTo(point);
      else
        teeth.lineTo(point);
    }
  }
  teeth.closeSubpath();
  // With OddEvenFill, the centre circle (13% of the width) is left unpainted.
  teeth.addEllipse(centre, r.width() * 0.13, r.width() * 0.13);
  teeth.setFillRule(Qt::OddEvenFill);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPath(teeth);
}

// Four squares, each 36% of the width, with a 10% gap between them. The 2x2 block is 82% wide and
// centred on r.
void libraryGlyph(QPainter& p, const QRectF& r, const QColor& c) {
  const qreal cell = r.width() * 0.36;
  const qreal gap = r.width() * 0.1;
  const qreal left = r.center().x() - cell - gap / 2;
  const qreal top = r.center().y() - cell - gap / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 2; ++column)
      p.drawRoundedRect(QRectF(left + column * (cell + gap), top + row * (cell + gap), cell, cell),
                        2, 2);
}

// Camera with a small person (inward) or mountain (outward) inside.
Paint facingIcon(bool inward, const QColor& c) {
  // The 32x21 body has a fixed size and does not scale with r; it is centred in the 44x30 images.
  // The three lines form the bump on top of the body.
  return [=](QPainter& p, const QRectF& r) {
    const QRectF body(r.center().x() - 16, r.center().y() - 10, 32, 21);
    p.setPen(pen(c, 1.8));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 3, 3);
    p.drawLine(QPointF(body.center().x() - 5, body.top()),
               QPointF(body.center().x() - 3, body.top() - 3));
    p.drawLine(QPointF(body.center().x() - 3, body.top() - 3),
               QPointF(body.center().x() + 3, body.top() - 3));
    p.drawLine(QPointF(body.center().x() + 3, body.top() - 3),
               QPointF(body.center().x() + 5, body.top()));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // drawChord takes angles in sixteenths of a degree, so 0 to 180·16 paints the upper half of
    // the ellipse as shoulders below the head circle.
    if (inward) {
      p.drawEllipse(QPointF(body.center().x(), body.center().y() - 2.5), 3.2, 3.2);
      p.drawChord(QRectF(body.center().x() - 6, body.center().y() + 2, 12, 9), 0, 180 * 16);
    } else {
      QPolygonF hills;
      hills << QPointF(body.left() + 5, body.bottom() - 4)
            << QPointF(body.left() + 13, body.top() + 7)
            << QPointF(body.left() + 19, body.bottom() - 8)
            << QPointF(body.left() + 22, body.bottom() - 11)
            << QPointF(body.right() - 5, body.bottom() - 4);
      p.drawPolygon(hills);
    }
  };
}

// One half of a two-state switch; the rounded end lies on the outer side.
Paint switchHalf(bool leftHalf, const QColor& fill) {
  // The rounded box is united with a plain rectangle over its inner half, so only the outer
  // corners stay rounded. For 75x32 with leftHalf, the square covers x from 37.5 to 74.5 and
  // squares off the right end.
  return [=](QPainter& p, const QRectF& r) {
    QPainterPath path;
    const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
    path.addRoundedRect(box, 6, 6);
    QPainterPath square;
    square.addRect(leftHalf ? box.adjusted(box.width() / 2, 0, 0, 0)
                            : box.adjusted(0, 0, -box.width() / 2, 0));
    path = path.united(square);
    p.setPen(pen(kEdge, 1));
    p.setBrush(fill);
    p.drawPath(path);
  };
}

// A translucent dark panel with a faint white outline, and a 2-pixel accent strip 10 pixels in
// from each side and 3 below the top.
Paint overlayPanel(const QColor& accent) {
  return [=](QPainter& p, const QRectF& r) {
    roundedBox(p, r, QColor(20, 22, 26, 210), QColor(255, 255, 255, 40), 8);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(QRectF(r.left() + 10, r.top() + 3, r.width() - 20, 2), 1, 1);
  };
}

}  // namespace

// The order of these calls fixes the order of m_images, which is the order writeAll saves the
// files and lists paths within each prefix.
SkinPainter::SkinPainter() {
  addCommon();
  addFirstSetting();
  addSettings();
  addTitleBar();
  addCamera();
  addHomeScreen();
}

// The prefix stays separate from the path: it becomes both the output subdirectory and the qrc
// prefix. The path always gets "UI Resources/" in front.
void SkinPainter::add(const char* prefix, const char* path, int width, int height, Paint paint) {
  m_images.append({QString::fromUtf8(prefix),
                   QString::fromUtf8("UI Resources/") + QString::fromUtf8(path),
                   QSize(width, height), std::move(paint)});
}

// The helper lambdas build the full path as a temporary QByteArray. Its constData() stays valid
// until the full expression ends, so until add() has copied it into a QString.
void SkinPainter::addCommon() {
  const char* letters = "Common/Button Library/button letter/";
  auto letter = [&](const char* name, int w, int h, Paint paint) {
    add("Common", (QString::fromUtf8(letters) + QString::fromUtf8(name)).toUtf8().constData(), w, h,
        paint);
  };
  letter("button1_normal.png", 100, 32, button(kRaised, kEdge));
  letter("button1_push.png", 100, 32, button(kAccentDeep, kAccent));
  letter("button1_disable.png", 100, 32, button(kPanel, QColor(64, 69, 77)));
  letter("button2_normal.png", 100, 32, button(kWhite, kPaperEdge));
  letter("button2_push.png", 100, 32, button(QColor(185, 217, 255), kAccent));
  letter("button2_disable.png", 100, 32, button(QColor(214, 217, 221), QColor(196, 200, 206)));

  // The box is inset 5 pixels, and the tick uses fixed coordinates meant for the 32x32 images. An
  // invalid mark colour draws the box with no tick.
  const auto checkBox = [](const QColor& fill, const QColor& edge, const QColor& mark) {
    return [=](QPainter& p, const QRectF& r) {
      roundedBox(p, r.adjusted(5, 5, -5, -5), fill, edge, 4);
      if (mark.isValid()) {
        p.setPen(pen(mark, 2.6));
        p.drawPolyline(QPolygonF()
                       << QPointF(10.5, 16.5) << QPointF(14.5, 20.5) << QPointF(22, 12));
      }
    };
  };
  add("Common", "Common/Button Library/check box/check_box2_normal.png", 32, 32,
      checkBox(kWhite, kPaperEdge, QColor()));
  add("Common", "Common/Button Library/check box/check_box2_push.png", 32, 32,
      checkBox(kAccent, kAccentDeep, kWhite));
  add("Common", "Common/Button Library/check box/check_box2_disable.png", 32, 32,
      checkBox(QColor(200, 203, 208), QColor(180, 184, 190), QColor(240, 240, 240)));

  // A red dot with a 3-pixel white centre.
  add("Common", "Common/Button Library/text box/must fill.png", 11, 11,
      [](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(kRecord);
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
        p.setBrush(kWhite);
        p.drawEllipse(centred(r, 3));
      });
  // One closure serves both field heights, because the box follows r.
  const auto field = [](QPainter& p, const QRectF& r) { roundedBox(p, r, kWhite, kPaperEdge, 4); };
  add("Common", "Common/Button Library/text box/text_box1.png", 200, 32, field);
  add("Common", "Common/Button Library/text box/text_box2.png", 200, 57, field);
  // Gradient from panel to ink, with a 3-pixel accent strip along the top.
  add("Common", "Common/Button Library/text box/typing background.png", 592, 1024,
      [](QPainter& p, const QRectF& r) {
        verticalGradient(p, r, kPanel, kInk);
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 3), kAccent);
      });
  // Two rows: a dark 1-pixel line over a light one.
  add("Common", "Common/Dialogs and Settings/setting_background_line.png", 200, 2,
      [](QPainter& p, const QRectF& r) {
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), kPaperEdge);
        p.fillRect(QRectF(r.left(), r.top() + 1, r.width(), 1), kWhite);
      });
  // Corner masks of the settings dialog: black is kept, white is cut away,
  // rounding each corner of the dialog with the radius of the skin's boxes.
  const char* corners[4] = {"dialog_mask1.png", "dialog_mask2.png", "dialog_mask3.png",
                            "dialog_mask4.png"};
  // The disc's centre is the corner opposite the rounded one, and its radius is the full 8 pixels.
  // Index 0 centres at (8,8) and rounds the top-left corner, 1 at (0,8) the top-right, 2 at (8,0)
  // the bottom-left, 3 at (0,0) the bottom-right. Pixel (0,0) of mask 0 is about 11 away from the
  // centre, so it stays white.
  for (int corner = 0; corner < 4; ++corner) {
    const QString path =
        QStringLiteral("Common/Dialogs and Settings/dialog mask/") + QLatin1String(corners[corner]);
    add("Common", path.toUtf8().constData(), 8, 8, [corner](QPainter& p, const QRectF& r) {
      p.fillRect(r, Qt::white);
      const QPointF centre(corner % 2 == 0 ? r.right() : r.left(),
                           corner < 2 ? r.bottom() : r.top());
      // With antialiasing off, the mask holds only pure black and white pixels, with no grey edge.
      p.setRenderHint(QPainter::Antialiasing, false);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      p.drawEllipse(centre, r.width(), r.height());
    });
  }
  add("Common", "Common/Icon Button/import_export_status.png", 50, 35,
      [](QPainter& p, const QRectF& r) {
        roundedBox(p, r.adjusted(2, 2, -2, -2), QColor(46, 160, 90), QColor(30, 120, 64), 8);
      });
  // Slider thumbs are inset 1 pixel with a 3-pixel radius.
  const auto slider = [](const QColor& c) {
    return [=](QPainter& p, const QRectF& r) {
      p.setPen(Qt::NoPen);
      p.setBrush(c);
      p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 3, 3);
    };
  };
  add("Common", "Common/Scroll Bar/scroll_bar3_slider_normal.png", 8, 40,
      slider(QColor(150, 155, 162)));
  add("Common", "Common/Scroll Bar/scroll_bar3_slider_push.png", 8, 40, slider(kAccent));
}

// These use the same relative paths as the Common button images, but the prefix differs. The
// 127-pixel-wide variants therefore go to separate files under FirstSetting and to a separate
// qresource block. Off images are left halves of the switch and on images right halves, so the two
// halves combine into one switch.
void SkinPainter::addFirstSetting() {
  add("FirstSetting", "Common/Button Library/button letter/button1_normal.png", 127, 32,
      button(kRaised, kEdge));
  add("FirstSetting", "Common/Button Library/button letter/button1_push.png", 127, 32,
      button(kAccentDeep, kAccent));
  add("FirstSetting", "Common/Button Library/on off/1off_normal.png", 75, 32,
      switchHalf(true, kRaised));
  add("FirstSetting", "Common/Button Library/on off/1off_push.png", 75, 32,
      switchHalf(true, kMuted));
  add("FirstSetting", "Common/Button Library/on off/1on_normal.png", 75, 32,
      switchHalf(false, kRaised));
  add("FirstSetting", "Common/Button Library/on off/1on_push.png", 75, 32,
      switchHalf(false, kAccent));
  // Gradient, a 1-pixel outline, and a 3-pixel accent strip just inside the outline's top.
  add("FirstSetting", "Common/Initial Settings/background.png", 637, 260,
      [](QPainter& p, const QRectF& r) {
        verticalGradient(p, r, kPanel, kInk);
        p.setPen(pen(kEdge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        p.fillRect(QRectF(r.left() + 1, r.top() + 1, r.width() - 2, 3), kAccent);
      });
}

void SkinPainter::addSettings() {
  // Only the pushed state gets the red plate; the white cross sits in an 11-pixel square in both
  // states.
  const auto closeButton = [](bool pushed) {
    return [=](QPainter& p, const QRectF& r) {
      if (pushed) roundedBox(p, r.adjusted(2, 2, -2, -2), kRecord, QColor(), 4);
      closeGlyph(p, centred(r, 11), kWhite);
    };
  };
  add("Settings", "Common/Button Library/close/close_normal.png", 29, 29, closeButton(false));
  add("Settings", "Common/Button Library/close/close_push.png", 29, 29, closeButton(true));

  const char* combo = "Common/Button Library/combo box/";
  auto comboImage = [&](const char* name, int w, int h, Paint paint) {
    add("Settings", (QString::fromUtf8(combo) + QString::fromUtf8(name)).toUtf8().constData(), w, h,
        paint);
  };
  comboImage("combox2_drill_down_background.png", 200, 100, [](QPainter& p, const QRectF& r) {
    p.fillRect(r, kWhite);
    p.setPen(pen(kPaperEdge, 1));
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
  });
  comboImage("combox2_drill_down_push.png", 200, 32, [](QPainter& p, const QRectF& r) {
    p.fillRect(r, QColor(185, 217, 255));
    p.fillRect(QRectF(r.left(), r.top(), 3, r.height()), kAccent);
  });
  // The drop-down chevron is part of the field: the arrow has no picture of its own.
  comboImage("combox2_normal.png", 200, 34, [](QPainter& p, const QRectF& r) {
    roundedBox(p, r, kWhite, kPaperEdge, 4);
    p.setPen(pen(kPaperEdge, 1));
    p.drawLine(QPointF(r.right() - 35.5, r.top() + 6), QPointF(r.right() - 35.5, r.bottom() - 6));
    const QPointF tip(r.right() - 17.5, r.center().y() + 3);
    p.setPen(pen(QColor(90, 95, 102), 2));
    p.drawPolyline(QPolygonF() << tip + QPointF(-5, -5) << tip << tip + QPointF(5, -5));
  });
  // The minus is a 12-pixel horizontal bar; the plus adds a vertical bar of the same length.
  // Pushed steppers switch to the accent plate and a white mark.
  const auto stepper = [](bool plus, bool pushed) {
    return [=](QPainter& p, const QRectF& r) {
      roundedBox(p, r.adjusted(2, 2, -2, -2), pushed ? kAccent : QColor(222, 225, 229),
                 pushed ? kAccentDeep : kPaperEdge, 4);
      p.setPen(pen(pushed ? kWhite : QColor(70, 75, 82), 2));
      const QPointF c = r.center();
      p.drawLine(c + QPointF(-6, 0), c + QPointF(6, 0));
      if (plus) p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
    };
  };
  comboImage("combox5_add_normal.png", 35, 32, stepper(true, false));
  comboImage("combox5_add_push.png", 35, 32, stepper(true, true));
  comboImage("combox5_background.png", 200, 32,
             [](QPainter& p, const QRectF& r) { roundedBox(p, r, kWhite, kPaperEdge, 4); });
  comboImage("combox5_decrease_normal.png", 35, 32, stepper(false, false));
  comboImage("combox5_decrease_push.png", 35, 32, stepper(false, true));

  // The ring is inset 3 pixels; a checked button adds a 9-pixel accent dot and turns the ring to
  // the accent colour.
  const auto radio = [](bool checked) {
    return [=](QPainter& p, const QRectF& r) {
      p.setPen(pen(checked ? kAccent : kPaperEdge, 1.5));
      p.setBrush(kWhite);
      p.drawEllipse(r.adjusted(3, 3, -3, -3));
      if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(centred(r, 9));
      }
    };
  };
  add("Settings", "Common/Button Library/radio button/radio_button_normal.png", 25, 25,
      radio(false));
  add("Settings", "Common/Button Library/radio button/radio_button_push.png", 25, 25, radio(true));

  add("Settings", "Common/Dialogs and Settings/setting_background.png", 540, 471,
      [](QPainter& p, const QRectF& r) {
        p.fillRect(r, kPaper);
        p.setPen(pen(kPaperEdge, 1));
        p.setBrush(Qt::NoBrush);
        // The outline starts one pixel above the image, so its top edge is clipped away and only
        // the sides and bottom show.
        p.drawRect(r.adjusted(0.5, -1, -0.5, -0.5));
      });
  // Gradient from raised to panel, with a 2-pixel accent strip along the bottom.
  add("Settings", "Common/Dialogs and Settings/setting_title.png", 540, 38,
      [](QPainter& p, const QRectF& r) {
        verticalGradient(p, r, kRaised, kPanel);
        p.fillRect(QRectF(r.left(), r.bottom() - 2, r.width(), 2), kAccent);
      });
}

void SkinPainter::addTitleBar() {
  // A translucent white plate serves as the pushed ground for most title buttons. About and help
  // use the accent instead, and close uses the record red. The disabled variants pass kMuted as
  // the normal glyph colour.
  const QColor plate(255, 255, 255, 40);
  const char* bar = "Home Screen/title bar/";
  auto barImage = [&](const char* name, int w, int h, Paint paint) {
    add("TitleBar", (QString::fromUtf8(bar) + QString::fromUtf8(name)).toUtf8().constData(), w, h,
        paint);
  };
  barImage("about_icon_normal.png", 35, 33, titleButton(false, plate, infoGlyph));
  barImage("about_icon_push.png", 35, 33, titleButton(true, kAccent, infoGlyph));
  barImage("about_icon_disable.png", 35, 33, titleButton(false, plate, infoGlyph, kMuted));
  barImage("camera_Title_BG.png", 708, 44, [](QPainter& p, const QRectF& r) {
    verticalGradient(p, r, QColor(48, 52, 60), kInk);
    p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), QColor(0, 0, 0));
  });
  // An accent disc 27 pixels wide, with a white polyline through the corners of an 11-pixel square
  // in the order top-left, top-right, bottom-left, bottom-right, tracing a Z.
  barImage("zelo_logo_camera.png", 31, 33, [](QPainter& p, const QRectF& r) {
    const QRectF disc = centred(r, 27);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawEllipse(disc);
    p.setPen(pen(kWhite, 2.4));
    const QRectF z = centred(r, 11);
    p.drawPolyline(QPolygonF() << z.topLeft() << z.topRight() << z.bottomLeft() << z.bottomRight());
  });
  barImage("title_close_normal.png", 35, 33, titleButton(false, plate, closeGlyph));
  barImage("title_close_push.png", 35, 33, titleButton(true, kRecord, closeGlyph));
  barImage("title_maximize_normal.png", 35, 33, titleButton(false, plate, maximiseGlyph));
  barImage("title_maximize_push.png", 35, 33, titleButton(true, plate, maximiseGlyph));
  barImage("title_minimize_normal.png", 35, 33, titleButton(false, plate, minimiseGlyph));
  barImage("title_minimize_push.png", 35, 33, titleButton(true, plate, minimiseGlyph));
  barImage("title_restore_normal.png", 35, 33, titleButton(false, plate, restoreGlyph));
  barImage("title_restore_push.png", 35, 33, titleButton(true, plate, restoreGlyph));

  add("TitleBar", "Home Screen/title function/help/title_help_normal.png", 35, 33,
      titleButton(false, plate, helpGlyph));
  add("TitleBar", "Home Screen/title function/help/title_help_push.png", 35, 33,
      titleButton(true, kAccent, helpGlyph));
  add("TitleBar", "Home Screen/title function/help/title_help_disable.png", 35, 33,
      titleButton(false, plate, helpGlyph, kMuted));
}

// The images live under "Camera/" but are registered with the prefix "WebCam".
void SkinPainter::addCamera() {
  const char* camera = "Camera/";
  auto cam = [&](const char* name, int w, int h, Paint paint) {
    add("WebCam", (QString::fromUtf8(camera) + QString::fromUtf8(name)).toUtf8().constData(), w, h,
        paint);
  };
  cam("about_background.png", 290, 115, [](QPainter& p, const QRectF& r) {
    verticalGradient(p, r, kPanel, kInk);
    p.fillRect(QRectF(r.left(), r.top(), 4, r.height()), kAccent);
    // A faint, translucent camera in a 60x60 square near the top-left corner, beside a 4-pixel
    // accent strip.
    cameraGlyph(p, QRectF(r.left() + 14, r.top() + 14, 60, 60), QColor(255, 255, 255, 60), 3);
  });

  // The camera glyph fills roundButton's innermost square with a 2.5-pixel stroke.
  const auto shutter = [](const QColor& ring, const QColor& fill, const QColor& glyph) {
    return roundButton(ring, fill,
                       [=](QPainter& p, const QRectF& r) { cameraGlyph(p, r, glyph, 2.5); });
  };
  cam("camera_normal.png", 84, 84, shutter(kWhite, kAccent, kWhite));
  cam("camera_push.png", 84, 84, shutter(kAccent, kAccentDeep, kWhite));
  cam("camera_disable.png", 84, 84, shutter(kMuted, kRaised, kMuted));

  // The inner fill is fully transparent, so only the ring and the mark show. The mark grows 6
  // pixels beyond the glyph square: for 84x84 it is 58x58, and the stop square is about 36 pixels
  // wide (62%).
  const auto record = [](const QColor& ring, const QColor& fill, bool stop) {
    return roundButton(ring, QColor(0, 0, 0, 0), [=](QPainter& p, const QRectF& r) {
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      const QRectF mark = r.adjusted(-6, -6, 6, 6);
      if (stop)
        p.drawRoundedRect(centred(mark, mark.width() * 0.62), 4, 4);
      else
        p.drawEllipse(mark);
    });
  };
  cam("video_normal.png", 84, 84, record(kWhite, kRecord, false));
  cam("video_push.png", 84, 84, record(kRecord, QColor(170, 36, 36), false));
  cam("video_disable.png", 84, 84, record(kMuted, kRaised, false));
  cam("video_focus.png", 84, 84, record(kRecord, kRecord, true));

  // The normal facing icons are drawn dark and the disabled ones light, as passed here.
  cam("icon_inward_normal.png", 44, 30, facingIcon(true, QColor(20, 22, 26)));
  cam("icon_inward_disable.png", 44, 30, facingIcon(true, kText));
  cam("icon_outward_normal.png", 44, 30, facingIcon(false, QColor(20, 22, 26)));
  cam("icon_outward_disable.png", 44, 30, facingIcon(false, kText));
  // A muted camera crossed by a red slash from bottom-left to top-right, 18 pixels in from each
  // edge.
  cam("icon_no_camera.png", 112, 112, [](QPainter& p, const QRectF& r) {
    cameraGlyph(p, r.adjusted(8, 8, -8, -8), kMuted, 4);
    p.setPen(pen(kRecord, 5));
    p.drawLine(QPointF(r.left() + 18, r.bottom() - 18), QPointF(r.right() - 18, r.top() + 18));
  });
  cam("info_background_for_photo.png", 181, 198, overlayPanel(kAccent));
  cam("info_background_for_video.png", 180, 112, overlayPanel(kRecord));
  cam("inward_outward_background.png", 101, 89,
      [](QPainter& p, const QRectF& r) { roundedBox(p, r, QColor(20, 22, 26, 220), kEdge, 8); });
  cam("inward_outward_normal.png", 95, 40, button(QColor(222, 226, 232), kWhite));
  cam("inward_outward_push.png", 95, 40, button(QColor(160, 200, 245), kAccent));
  cam("inward_outward_disable.png", 95, 40, button(QColor(110, 114, 120), kMuted));
  cam("photo_video_background.png", 54, 86,
      [](QPainter& p, const QRectF& r) { roundedBox(p, r, QColor(20, 22, 26, 220), kEdge, 8); });
  // An invalid plate colour, used for the disabled states, draws the glyph without a plate.
  const auto mode = [](bool photo, const QColor& plate, const QColor& glyph) {
    return [=](QPainter& p, const QRectF& r) {
      if (plate.isValid()) roundedBox(p, r.adjusted(1, 1, -1, -1), plate, QColor(), 6);
      if (photo)
        cameraGlyph(p, r.adjusted(6, 4, -6, -4), glyph, 2);
      else
        videoGlyph(p, r.adjusted(6, 4, -6, -4), glyph, 2);
    };
  };
  cam("photo_video_photo_normal.png", 48, 40, mode(true, kAccent, kWhite));
  cam("photo_video_photo_push.png", 48, 40, mode(true, kAccentDeep, kWhite));
  cam("photo_video_photo_disable.png", 48, 40, mode(true, QColor(), kMuted));
  cam("photo_video_video_normal.png", 48, 40, mode(false, kAccent, kWhite));
  cam("photo_video_video_push.png", 48, 40, mode(false, kAccentDeep, kWhite));
  cam("photo_video_video_disable.png", 48, 40, mode(false, QColor(), kMuted));
  // Three diagonal strokes at offsets 7, 13 and 19, measured from a point 4 pixels in from the
  // bottom-right corner.
  const auto grip = [](const QColor& c) {
    return [=](QPainter& p, const QRectF& r) {
      p.setPen(pen(c, 1.8));
      for (int i = 0; i < 3; ++i) {
        const qreal offset = 7 + i * 6;
        p.drawLine(QPointF(r.right() - 4, r.bottom() - 4 - offset),
                   QPointF(r.right() - 4 - offset, r.bottom() - 4));
      }
    };
  };
  cam("resize_normal.png", 26, 26, grip(kText));
  cam("resize_push.png", 26, 26, grip(kAccent));

  // These icons sit under Common/Icon Button/ but belong to the WebCam prefix; the glyphs get 3-
  // and 8-pixel margins.
  add("WebCam", "Common/Icon Button/library.png", 35, 35,
      [](QPainter& p, const QRectF& r) { libraryGlyph(p, r.adjusted(3, 3, -3, -3), kText); });
  add("WebCam", "Common/Icon Button/setting.png", 45, 45,
      [](QPainter& p, const QRectF& r) { gearGlyph(p, r.adjusted(8, 8, -8, -8), kText); });
  add("WebCam", "Common/Icon Button/setting_disable.png", 45, 45,
      [](QPainter& p, const QRectF& r) { gearGlyph(p, r.adjusted(8, 8, -8, -8), kMuted); });
}

void SkinPainter::addHomeScreen() {
  // Gradient with a 1-pixel black line on the left edge.
  add("WebCam", "Home Screen/contextual/contextual_background.png", 113, 400,
      [](QPainter& p, const QRectF& r) {
        verticalGradient(p, r, kPanel, kInk);
        p.fillRect(QRectF(r.left(), r.top(), 1, r.height()), QColor(0, 0, 0));
      });
  add("WebCam", "Home Screen/contextual/contextual_background_line.png", 100, 2,
      [](QPainter& p, const QRectF& r) {
        p.fillRect(QRectF(r.left(), r.top(), r.width(), 1), QColor(0, 0, 0));
        p.fillRect(QRectF(r.left(), r.top() + 1, r.width(), 1), kEdge);
      });
  // The program's icon in the title bar: the camera glyph on the accent disc.
  add("WebCam", "Home Screen/view area/view_thumbnail_camera.png", 64, 64,
      [](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
        cameraGlyph(p, centred(r, 30), kWhite, 3);
      });
  // A translucent accent plate with a stronger translucent accent outline.
  add("WebCam", "Home Screen/contextual/contextual_push.png", 100, 55,
      [](QPainter& p, const QRectF& r) {
        roundedBox(p, r.adjusted(2, 2, -2, -2), QColor(0, 138, 255, 70), QColor(0, 138, 255, 140),
                   6);
      });
}

// Returns false at the first PNG that fails to save. Files already written stay on disk, and the
// qrc file is left untouched in that case.
bool SkinPainter::writeAll(const QString& outputDir, const QString& qrcPath) const {
  // QMap keeps the prefixes sorted, so the qrc lists Common, FirstSetting, Settings, TitleBar and
  // WebCam in that order, whatever the registration order.
  QMap<QString, QStringList> byPrefix;
  for (const Image& image : m_images) {
    const QString relative = image.prefix + QLatin1Char('/') + image.path;
    const QString file = outputDir + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A new QImage's pixels are uninitialised, so the fill to transparent is needed for the areas
    // a closure leaves unpainted.
    QImage canvas(image.size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
      QPainter painter(&canvas);
      painter.setRenderHint(QPainter::Antialiasing);
      // The paint rectangle covers the whole image from (0,0) in floating point; closures measure
      // everything from it.
      image.paint(painter, QRectF(QPointF(0, 0), QSizeF(image.size)));
    }
    if (!canvas.save(file, "PNG")) return false;
    byPrefix[image.prefix].append(image.path);
  }

  QFile qrc(qrcPath);
  // Truncate replaces any earlier qrc content instead of appending to it.
  if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
  QTextStream out(&qrc);
  out << "<RCC>\n";
  for (auto it = byPrefix.cbegin(); it != byPrefix.cend(); ++it) {
    out << "  <qresource prefix=\"/" << it.key() << "\">\n";
    for (const QString& path : it.value())
      out << "    <file alias=\"" << path << "\">" << it.key() << '/' << path << "</file>\n";
    out << "  </qresource>\n";
  }
  out << "</RCC>\n";
  // The result is the text stream's status after all writes; the file is closed when qrc goes out
  // of scope.
  return out.status() == QTextStream::Ok;
}
