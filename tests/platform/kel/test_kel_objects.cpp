// Objects of the imaging platform: references, layers, pixels, turns,
// crops, corrections and the undo history.
#include "kel_test_util.h"

#include <QtTest>

namespace {

// Exercises the Kel object platform through its generic Kel0* entry points: reference counting,
// picture layers, layer turns, flips, crops and resamples, pixel import at several depths, drawing
// into caller buffers, the undo history and automatic corrections. Undo actions come from
// boundAction, which binds each one to recordingCallback; that callback logs every (data,
// operation) pair into the shared g_calls vector, and callsSoFar drains it so each comparison sees
// only the calls made since the previous one. init records the live-object count and cleanup
// compares against it, so every test must release each object it creates or is handed back.
// Corrections run through the private apply helper, which wires a correction, a tool list and a
// tool object to a picture before applying.
struct Recorded {
  KelAction* action;
  uint32_t data;
  int operation;
};
QVector<Recorded> g_calls;

// boundAction never releases the actions it creates, so this release on discard is the only thing
// that brings each action back out of the live count checked in cleanup.
int recordingCallback(KelAction* action, uint32_t data, int operation) {
  g_calls.append({action, data, operation});
  if (operation == KelUndoDiscard) Kel0Release(action);
  return 0;
}

// The binding carries data as the value recorded by the callback, and flag as the value a history
// entry reports; the returned action belongs to the callback from here on.
KelAction* boundAction(KelObj* picture, uint32_t data, int flag = 0) {
  KelAction* action = Kel0CreateObj(KelTagUndoAction);
  KelUndoBinding binding{data, flag, recordingCallback, -100};
  Kel0Call(action, KelIfUndoAction, KelActBind, picture, &binding);
  return action;
}

// Only data and operation are kept, since the action pointers differ on every run; clearing
// g_calls makes successive checks see separate batches.
QVector<QPair<uint32_t, int>> callsSoFar() {
  QVector<QPair<uint32_t, int>> calls;
  for (const Recorded& r : g_calls) calls.append({r.data, r.operation});
  g_calls.clear();
  return calls;
}

typedef QVector<QPair<uint32_t, int>> Calls;

}  // namespace

class TestKelObjects : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // Snapshot taken before each test, so objects that fixtures or earlier tests keep alive do not
    // count against this one.
    m_live = Kel0LiveObjects();
    g_calls.clear();
  }
  // Fails the test if anything it created, inserted or removed was left unreleased.
  void cleanup() { QCOMPARE(Kel0LiveObjects(), m_live); }

  void referencesCountAndFree() {
    KelObj* picture = Kel0CreateObj(KelTagPicture);
    QVERIFY(picture);
    QCOMPARE(Kel0GetType(picture), uint32_t(KelTagPicture));
    // Retain and release return the count after the change; creation starts at 1, so the second
    // release reaching 0 frees the picture.
    QCOMPARE(Kel0Retain(picture), 2);
    QCOMPARE(Kel0Release(picture), 1);
    QCOMPARE(Kel0Release(picture), 0);
    // An unknown type tag yields no object, and a call on a null object answers -1.
    QVERIFY(!Kel0CreateObj(0x12345678));
    QCOMPARE(Kel0Inter(nullptr, KelIfPicture, KelPicLayerCount, 0, 0), intptr_t(-1));
  }

  void layersInsertRemoveAndCopy() {
    KelObj* picture = kt::pictureOf(kt::quadrants(8, 6));
    KelObj* second = kt::layerOf(kt::quadrants(4, 4), 2, 1);
    // Layer positions are 1-based: the picture starts with one layer, so inserting at 2 places the
    // second one after it and the count becomes 2.
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicInsertLayer, 2, second), intptr_t(0));
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicLayerCount), intptr_t(2));
    auto* first = reinterpret_cast<KelObj*>(Kel0Call(picture, KelIfPicture, KelPicLayerAt, 1));
    // The copy is a distinct object that keeps the source layer's 8-pixel width; the test owns it
    // and releases it at the end.
    KelObj* copy = Kel0CopyObject(first);
    QVERIFY(copy && copy != first);
    QCOMPARE(kt::rectOf(copy).right, 8);
    // Removing hands the layer back to the caller, who must release it; a position past the count,
    // as with 5 below, returns null.
    auto* removed =
        reinterpret_cast<KelObj*>(Kel0Call(picture, KelIfPicture, KelPicRemoveLayer, 2));
    QCOMPARE(removed, second);
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicRemoveLayer, 5), intptr_t(0));
    const QString name = "MyPaintBrushLayer";
    // The size is in bytes including the terminator: the 17-character name takes 17 × 2 + 2 = 36.
    Kel0Call(removed, KelIfLayer, KelLaySetName, name.size() * 2 + 2, kt::w(name));
    WCHAR buffer[260] = {};
    // The buffer size is also given in bytes, through sizeof, not in characters.
    Kel0Call(removed, KelIfLayer, KelLayGetName, sizeof buffer, buffer);
    QCOMPARE(win32::toQString(buffer), name);
    Kel0Release(removed);
    Kel0Release(copy);
    Kel0Release(picture);
  }

  // Angles are taken modulo 360, so -90 acts as 270, 450 as 90 and 360 as no turn; quarter turns
  // swap the 8 × 6 source into 6 × 8. A 90° counter-clockwise turn brings the top-right quadrant
  // to the top-left, 180° the bottom-right and 270° the bottom-left.
  void turnsAreCounterClockwise_data() {
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<uint>("topLeft");
    // Quadrants: red top-left, green top-right, yellow bottom-left, blue bottom-right.
    QTest::newRow("90 ccw") << 90 << 6 << 8 << 0xff00ff00u;
    QTest::newRow("180") << 180 << 8 << 6 << 0xff0000ffu;
    QTest::newRow("270 ccw (orientation 6)") << 270 << 6 << 8 << 0xffffff00u;
    QTest::newRow("-90 is 270") << -90 << 6 << 8 << 0xffffff00u;
    QTest::newRow("450 is 90") << 450 << 6 << 8 << 0xff00ff00u;
    QTest::newRow("360 keeps") << 360 << 8 << 6 << 0xffff0000u;
  }
  void turnsAreCounterClockwise() {
    QFETCH(int, angle);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(uint, topLeft);
    KelObj* layer = kt::layerOf(kt::quadrants(8, 6));
    // The block carries the angle and the 8 × 6 source size; the other fields stay zero.
    KelRotateBlock turn{angle, 8, 6, {0, 0}, 0, 0, 0};
    auto* turned = reinterpret_cast<KelObj*>(Kel0Call(layer, KelIfLayer, KelLayRotate, 0, &turn));
    QVERIFY(turned);
    const KelRect rect = kt::rectOf(turned);
    QCOMPARE(rect.right - rect.left, width);
    QCOMPARE(rect.bottom - rect.top, height);
    // A picture sized exactly to the turned layer, so pixel (0, 0) of its drawing is the turned
    // layer's top-left. Inserting turned hands it to the picture, which frees it on release; only
    // the source layer is released separately.
    KelObj* picture = Kel0CreateObj(KelTagPicture);
    KelSize size{width, height};
    Kel0Call(picture, KelIfPicture, KelPicSetSize, &size);
    Kel0Call(picture, KelIfPicture, KelPicInsertLayer, 1, turned);
    QCOMPARE(kt::drawn(picture).pixel(0, 0), topLeft);
    Kel0Release(picture);
    Kel0Release(layer);
  }

  void flipCropAndResample() {
    KelObj* layer = kt::layerOf(kt::quadrants(8, 6));
    // With a null block the flip is vertical, as the bottom-left check below shows.
    auto* flipped = reinterpret_cast<KelObj*>(Kel0Call(layer, KelIfLayer, KelLayFlip, 0, nullptr));
    KelObj* picture = kt::pictureOf(QImage(8, 6, QImage::Format_RGB32));
    // Drops the blank layer that pictureOf made, so the drawing shows only the flipped one.
    Kel0Release(reinterpret_cast<KelObj*>(Kel0Call(picture, KelIfPicture, KelPicRemoveLayer, 1)));
    Kel0Call(picture, KelIfPicture, KelPicInsertLayer, 1, flipped);
    QCOMPARE(kt::drawn(picture).pixel(0, 0), 0xffffff00u);  // bottom-left came up

    // The block asks for 20 × 20 from (3, 2); the result is clipped to the 8 × 6 layer and keeps
    // source coordinates, so its rect runs from (3, 2) to (8, 6) rather than starting at 0.
    KelCropBlock crop{3, 2, 20, 20, {1, 1}, {0, 0, 0}};
    auto* cut = reinterpret_cast<KelObj*>(Kel0Call(layer, KelIfLayer, KelLayCrop, 0, &crop));
    QVERIFY(cut);
    const KelRect rect = kt::rectOf(cut);
    QCOMPARE(rect.left, 3);
    QCOMPARE(rect.top, 2);
    QCOMPARE(rect.right, 8);
    QCOMPARE(rect.bottom, 6);
    Kel0Release(cut);
    // A crop that starts beyond the layer's far corner gives null.
    KelCropBlock outside{10, 10, 20, 20, {1, 1}, {0, 0, 0}};
    QCOMPARE(Kel0Call(layer, KelIfLayer, KelLayCrop, 0, &outside), intptr_t(0));

    // From the 8 × 6 layer this block yields a 4 × 2 result.
    KelResampleBlock half{1, 2, 1, 3, 2};
    auto* small = reinterpret_cast<KelObj*>(Kel0Call(layer, KelIfLayer, KelLayResample, 0, &half));
    QCOMPARE(kt::rectOf(small).right, 4);
    QCOMPARE(kt::rectOf(small).bottom, 2);
    Kel0Release(small);
    // A zero in the second field makes the resample refuse with null.
    KelResampleBlock zero{1, 0, 1, 1, 2};
    QCOMPARE(Kel0Call(layer, KelIfLayer, KelLayResample, 0, &zero), intptr_t(0));
    Kel0Release(picture);
    Kel0Release(layer);
  }

  // Each row gives one pixel's bytes at a bit depth, a palette or none, and the ARGB value the
  // picture must then draw; rows without a palette cover the grey and direct-colour paths.
  void pixelDepths_data() {
    QTest::addColumn<int>("bits");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QByteArray>("palette");
    QTest::addColumn<uint>("expected");
    const QByteArray palette = QByteArray::fromHex("0000000030201000");
    QTest::newRow("8-bit palette")
        << 8 << QByteArray::fromHex("01000000") << palette << 0xff102030u;
    QTest::newRow("8-bit grey") << 8 << QByteArray::fromHex("80000000") << QByteArray()
                                << 0xff808080u;
    QTest::newRow("4-bit palette")
        << 4 << QByteArray::fromHex("10000000") << palette << 0xff102030u;
    QTest::newRow("1-bit grey") << 1 << QByteArray::fromHex("80000000") << QByteArray()
                                << 0xffffffffu;
    QTest::newRow("16-bit 555") << 16 << QByteArray::fromHex("007c0000") << QByteArray()
                                << 0xffff0000u;
    QTest::newRow("24-bit") << 24 << QByteArray::fromHex("30201000") << QByteArray() << 0xff102030u;
    QTest::newRow("32-bit") << 32 << QByteArray::fromHex("30201000") << QByteArray() << 0xff102030u;
  }
  void pixelDepths() {
    QFETCH(int, bits);
    QFETCH(QByteArray, row);
    QFETCH(QByteArray, palette);
    QFETCH(uint, expected);
    KelObj* picture = kt::pictureOf(QImage(1, 1, QImage::Format_RGB32));
    // The picture's only layer, still owned by the picture, so it is not released here.
    auto* layer = reinterpret_cast<KelObj*>(Kel0Call(picture, KelIfPicture, KelPicLayerAt, 1));
    // The four-byte row is also passed as the stride; the palette count is its byte size over 4,
    // so an empty palette goes in as null with a count of 0.
    KelPixelBlock block{
        2,
        reinterpret_cast<const uint8_t*>(row.constData()),
        0,
        0,
        1,
        1,
        bits,
        4,
        palette.isEmpty() ? nullptr : reinterpret_cast<const uint8_t*>(palette.constData()),
        int32_t(palette.size() / 4),
        0};
    QCOMPARE(Kel0Call(layer, KelIfLayer, KelLaySetPixels, 0, &block), intptr_t(0));
    QCOMPARE(kt::drawn(picture).pixel(0, 0), expected);
    Kel0Release(picture);
  }

  void drawWithNegativeStepGivesBottomUpRows() {
    KelObj* picture = kt::pictureOf(kt::quadrants(4, 2));
    // Two rows of 4 pixels at 3 bytes each: 12 bytes a row, 24 in all.
    QByteArray rows(4 * 3 * 2, '\0');
    auto* last = reinterpret_cast<uint8_t*>(rows.data()) + 12;
    // The pointer starts at the second buffer row and the step is -12, so the picture's top row
    // lands at offset 12 and its bottom row at offset 0.
    KelDrawBlock block{2, last, {0, 0}, 4, 2, 24, -12, {0, 0, 0}};
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicDraw, 0, &block), intptr_t(0));
    QCOMPARE(rows.left(3), QByteArray::fromHex("00ffff"));     // bottom-left yellow, BGR
    QCOMPARE(rows.mid(12, 3), QByteArray::fromHex("0000ff"));  // top-left red
    Kel0Release(picture);
  }

  void historyUndoesInReverseAndRedoesForward() {
    KelObj* picture = kt::pictureOf(kt::quadrants(4, 4));
    Kel0Call(picture, KelIfPicture, KelPicSetUndoDepth, 20);
    Kel0Call(picture, KelIfPicture, KelPicEnableUndo, 1);
    // The recorded operations read 1 for undo, 2 for redo and 0 where an action is dropped.
    Kel0Call(boundAction(picture, 1), KelIfUndoAction, KelActPushStep, picture);
    KelUndoEntry entry{};
    // Index 0 asks for the undo list: the return is its length, and entry receives the newest
    // step, which the next action joins.
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicUndoEntries, 0, &entry), intptr_t(1));
    Kel0Call(boundAction(picture, 2, 792), KelIfUndoAction, KelActJoinStep, entry.step);
    Kel0Call(boundAction(picture, 3), KelIfUndoAction, KelActPushStep, picture);
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicUndoEntries, 0, &entry), intptr_t(2));

    // The first undo reverses step 3; the second reverses the joined step, calling its actions
    // newest first (2, then 1).
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicUndo), intptr_t(0));
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicUndo), intptr_t(0));
    QCOMPARE(callsSoFar(), (Calls{{3, 1}, {2, 1}, {1, 1}}));
    // With nothing left to undo the call answers -1.
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicUndo), intptr_t(-1));
    // Index 1 asks for the redo list, which now holds both steps.
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicUndoEntries, 1, &entry), intptr_t(2));
    QCOMPARE(entry.flag, 792);  // the next redo is the two-action step
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicRedo), intptr_t(0));
    // Redo replays a step's actions oldest first, the reverse of undo.
    QCOMPARE(callsSoFar(), (Calls{{1, 2}, {2, 2}}));

    // A new step drops what could be redone.
    Kel0Call(boundAction(picture, 4), KelIfUndoAction, KelActPushStep, picture);
    // Step 3 was still waiting to be redone, so pushing step 4 discards it.
    QCOMPARE(callsSoFar(), (Calls{{3, 0}}));
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicUndoEntries, 1, &entry), intptr_t(0));
    QVERIFY(!entry.step);

    Kel0Call(picture, KelIfPicture, KelPicClearUndo);
    // Clearing discards the remaining steps newest first.
    QCOMPARE(callsSoFar(), (Calls{{4, 0}, {2, 0}, {1, 0}}));
    Kel0Release(picture);
  }

  void historyKeepsItsDepthAndRefusesWhenDisabled() {
    KelObj* picture = kt::pictureOf(kt::quadrants(4, 4));
    // Before undo is enabled the entries query answers -1.
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicUndoEntries, 0, nullptr), intptr_t(-1));
    Kel0Call(boundAction(picture, 9), KelIfUndoAction, KelActPushStep, picture);
    QCOMPARE(callsSoFar(), (Calls{{9, 0}}));  // disabled: discarded at once
    Kel0Call(picture, KelIfPicture, KelPicEnableUndo, 1);
    // With depth 2, the third push below discards the oldest step, holding action 1.
    Kel0Call(picture, KelIfPicture, KelPicSetUndoDepth, 2);
    for (uint32_t data = 1; data <= 3; ++data)
      Kel0Call(boundAction(picture, data), KelIfUndoAction, KelActPushStep, picture);
    QCOMPARE(callsSoFar(), (Calls{{1, 0}}));
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicUndoEntries, 0, nullptr), intptr_t(2));
    // Joining a step that is not the last one is refused.
    Kel0Call(boundAction(picture, 5), KelIfUndoAction, KelActJoinStep, nullptr);
    // The refused action is discarded at once rather than left pending.
    QCOMPARE(callsSoFar(), (Calls{{5, 0}}));
    // Releasing the picture discards the steps it still holds, newest first.
    Kel0Release(picture);
    QCOMPARE(callsSoFar(), (Calls{{3, 0}, {2, 0}}));
  }

  void correctionsAreDeterministicAndUndoable_data() {
    QTest::addColumn<int>("tool");
    QTest::newRow("enhance") << int(KelToolAutoEnhance);
    QTest::newRow("fix") << int(KelToolAutoFix);
  }
  // apply answers 1 when the tool is present; correctionWithoutItsToolDoesNothing shows 0 when it
  // is not.
  void correctionsAreDeterministicAndUndoable() {
    QFETCH(int, tool);
    // A narrow gradient: red spans 100–131 over x, green 110–133 over y, and blue stays at 140,
    // leaving room for levels to be stretched.
    QImage dull(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < dull.height(); ++y)
      for (int x = 0; x < dull.width(); ++x)
        dull.setPixel(x, y, qRgb(100 + x / 2, 110 + y / 2, 140));
    KelObj* picture = kt::pictureOf(dull);
    Kel0Call(picture, KelIfPicture, KelPicEnableUndo, 1);
    const QImage before = kt::drawn(picture);
    QCOMPARE(apply(picture, tool), intptr_t(1));
    const QImage after = kt::drawn(picture);
    QVERIFY(after != before);
    QVERIFY(qRed(after.pixel(63, 47)) > qRed(before.pixel(63, 47)));  // levels stretched
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicUndo), intptr_t(0));
    // Undo must restore the drawing exactly, and redo must bring back exactly the corrected
    // result.
    QCOMPARE(kt::drawn(picture), before);
    QCOMPARE(Kel0Call(picture, KelIfPicture, KelPicRedo), intptr_t(0));
    QCOMPARE(kt::drawn(picture), after);

    // A fresh picture with undo off must come out identical, so the correction depends only on the
    // pixels.
    KelObj* again = kt::pictureOf(dull);
    apply(again, tool);
    QCOMPARE(kt::drawn(again), after);
    Kel0Release(again);
    Kel0Release(picture);
  }

  void fixBalancesATint() {
    QImage tinted(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) tinted.setPixel(x, y, qRgb(x * 8, x * 8, 40 + x * 12));
    KelObj* picture = kt::pictureOf(tinted);
    apply(picture, KelToolAutoFix);
    const QImage fixed = kt::drawn(picture);
    const QRgb mid = fixed.pixel(8, 8);
    QVERIFY(qAbs(qBlue(mid) - qRed(mid)) <
            qAbs(qBlue(tinted.pixel(8, 8)) - qRed(tinted.pixel(8, 8))));
    Kel0Release(picture);
  }

  void correctionWithoutItsToolDoesNothing() {
    KelObj* picture = kt::pictureOf(kt::quadrants(4, 4));
    KelObj* correction = Kel0CreateObj(KelTagCorrection);
    KelObj* tools = Kel0CreateObj(KelTagToolList);
    Kel0Call(correction, KelIfCorrection, KelCorBindPicture, picture);
    Kel0Call(correction, KelIfCorrection, KelCorAttachTools, tools);
    // Both the tool and the correction's own entry are left out of the list here, so applying does
    // nothing and answers 0.
    QCOMPARE(Kel0Call(correction, KelIfCorrection, KelCorApply, KelToolAutoEnhance), intptr_t(0));
    Kel0Release(correction);
    Kel0Release(tools);
    Kel0Release(picture);
  }

 private:
  // Wires the parts in order: bind the picture, append the tool at the end (-1), attach the list,
  // then append the correction to the same list through the tool-list interface before applying.
  // The result passes straight through.
  static intptr_t apply(KelObj* picture, int tool) {
    KelObj* correction = Kel0CreateObj(KelTagCorrection);
    KelObj* tools = Kel0CreateObj(KelTagToolList);
    KelObj* toolObject = Kel0CreateObj(uint32_t(tool));
    Kel0Call(correction, KelIfCorrection, KelCorBindPicture, picture);
    Kel0Call(toolObject, KelIfToolList, KelListAppendTo, tools, -1);
    Kel0Release(toolObject);
    Kel0Call(correction, KelIfCorrection, KelCorAttachTools, tools);
    Kel0Call(correction, KelIfToolList, KelListAppendTo, tools, -1);
    const intptr_t result = Kel0Call(correction, KelIfCorrection, KelCorApply, tool);
    Kel0Release(correction);
    Kel0Release(tools);
    return result;
  }

  // Live-object count captured in init and compared in cleanup.
  int m_live = 0;
};

QTEST_GUILESS_MAIN(TestKelObjects)
#include "test_kel_objects.moc"
