// The effect plug-in holder and the effect list, with probe plug-ins that
// record their calls.
#include <windows.h>

#include <QtTest>

#include "EffectList.h"
#include "EffectPlugin.h"
#include "EffectProbeState.h"

namespace {

// Keeps a probe module loaded for the test and gives access to its state.
class Probe {
 public:
  // LoadLibraryW on the path the holder later loads yields the same module, so m_state points at
  // the very state the holder's calls change. Load failure or a missing state export leaves
  // m_state null.
  explicit Probe(const char16_t* path) : m_module(LoadLibraryW(path)) {
    if (!m_module) return;
    auto fn =
        reinterpret_cast<EffectProbeStateFn>(GetProcAddress(m_module, EFFECT_PROBE_STATE_EXPORT));
    m_state = fn ? fn() : nullptr;
    // Zeroes the module's state so counts and results from an earlier test, which shares the
    // loaded module, don't leak into this one.
    if (m_state) *m_state = EffectProbeState();
  }
  ~Probe() {
    // Releases only the reference taken in the constructor.
    if (m_module) FreeLibrary(m_module);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  // Returns null when loading or the export lookup failed; ok() reports that case, and tests that
  // dereference without checking rely on the probe loading.
  EffectProbeState* operator->() const { return m_state; }
  bool ok() const { return m_state != nullptr; }

 private:
  HMODULE m_module = nullptr;
  EffectProbeState* m_state = nullptr;
};

const char16_t* const kA = u"EffectProbeA.dll";
const char16_t* const kB = u"EffectProbeB.dll";
const char16_t* const kC = u"EffectProbeC.dll";

// Lets a test frame stand where a sample pointer is expected; the probe's AddFrame casts it back
// and appends its tag.
IMediaSample* asSample(EffectProbeFrame* frame) { return reinterpret_cast<IMediaSample*>(frame); }

// Spells the list's holders in index order as letters, for example "BCA" after A is moved past the
// end; a holder whose path is none of the three gives '?'.
QString order(const CEffectList& list) {
  QString tags;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.At(i)->IsPath(kA))
      tags += 'A';
    else if (list.At(i)->IsPath(kB))
      tags += 'B';
    else if (list.At(i)->IsPath(kC))
      tags += 'C';
    else
      tags += '?';
  }
  return tags;
}

}  // namespace

class TestEffectList : public QObject {
  Q_OBJECT
 private slots:
  void initResults_data();
  void initResults();
  void initHandsCreationParamsToSetParam();
  void missingFileIsNotAdded();
  void missingExportIsNotAdded();
  void longPathIsRefusedWithoutOverrun();
  void addingSamePathTwiceKeepsOneHolder();
  void pathsDifferingInCaseShareOneModule();
  void move_data();
  void move();
  void moveToNegativeIndexUnloads();
  void setParamsReachesFirstMatchOnly();
  void setParamsWithUnknownOrNullPath();
  void applyRunsPluginsInListOrder();
  void applyWithNullSampleCallsNothing();
  void processFrameResults();
};

// Init returns 0 when neither Initialize nor SetParam returns a negative value, so 7 and 1 pass. A
// negative Initialize gives 4 and SetParam is never called, while a negative SetParam gives 4
// after SetParam ran once.
void TestEffectList::initResults_data() {
  QTest::addColumn<int>("initializeResult");
  QTest::addColumn<int>("setParamResult");
  QTest::addColumn<int>("expectedInit");
  QTest::addColumn<int>("expectedSetParamCalls");
  QTest::newRow("success") << 0 << 0 << 0 << 1;
  QTest::newRow("positive results count as success") << 7 << 1 << 0 << 1;
  QTest::newRow("Initialize negative") << -1 << 0 << 4 << 0;
  QTest::newRow("SetParam negative") << 0 << -5 << 4 << 1;
}

// Whatever Init says, the holder's destruction calls Uninitialize.
void TestEffectList::initResults() {
  QFETCH(int, initializeResult);
  QFETCH(int, setParamResult);
  QFETCH(int, expectedInit);
  QFETCH(int, expectedSetParamCalls);
  Probe probe(kA);
  QVERIFY(probe.ok());
  probe->initializeResult = initializeResult;
  probe->setParamResult = setParamResult;
  {
    // Kept in its own scope so the holder is destroyed before uninitializeCalls is checked. The
    // count is 1 even in the row where Initialize failed.
    CEffectPlugin holder(kA, nullptr);
    QCOMPARE(holder.Init(), expectedInit);
    QCOMPARE(probe->setParamCalls, expectedSetParamCalls);
  }
  QCOMPARE(probe->uninitializeCalls, 1);

  CEffectList list;
  // A second holder made by the list sees the same steered results. Add keeps a holder only when
  // its Init returned 0 and otherwise answers S_FALSE with Count still 0.
  QCOMPARE(list.Add(kA, nullptr), expectedInit == 0 ? S_OK : S_FALSE);
  QCOMPARE(list.Count(), expectedInit == 0 ? 1 : 0);
}

void TestEffectList::initHandsCreationParamsToSetParam() {
  Probe probe(kA);
  const int params[2] = {1, 0};
  CEffectPlugin holder(kA, params);
  QCOMPARE(holder.Init(), 0);
  // SetParam gets the very pointer given at construction, not a copy of the two ints, and Init
  // never calls AddFrame.
  QCOMPARE(probe->lastSetParam, static_cast<const void*>(params));
  QCOMPARE(probe->addFrameCalls, 0);
}

void TestEffectList::missingFileIsNotAdded() {
  CEffectPlugin holder(u"NoSuchEffect.dll", nullptr);
  // A file that cannot be loaded makes Init return 1, and the list then refuses it.
  QCOMPARE(holder.Init(), 1);
  CEffectList list;
  QCOMPARE(list.Add(u"NoSuchEffect.dll", nullptr), S_FALSE);
  QCOMPARE(list.Count(), 0);
}

void TestEffectList::missingExportIsNotAdded() {
  Probe probe(u"EffectProbeNoAddFrame.dll");
  QVERIFY(probe.ok());
  {
    CEffectPlugin holder(u"EffectProbeNoAddFrame.dll", nullptr);
    // A module without the AddFrame export makes Init return 2 before Initialize is called.
    // ProcessFrame on that holder also returns 2, even with a real frame.
    QCOMPARE(holder.Init(), 2);
    QCOMPARE(probe->initializeCalls, 0);
    EffectProbeFrame frame{};
    QCOMPARE(holder.ProcessFrame(asSample(&frame), 4, 4, nullptr), 2);
  }
  CEffectList list;
  QCOMPARE(list.Add(u"EffectProbeNoAddFrame.dll", nullptr), S_FALSE);
  QCOMPARE(list.Count(), 0);
}

void TestEffectList::longPathIsRefusedWithoutOverrun() {
  // 300 characters plus the 17 of the name is far beyond MAX_PATH (260). Init returns 1, and
  // IsPath is false even for the same text, so the holder keeps no cut-down copy of the path.
  const QString path = QString(300, QLatin1Char('x')) + QStringLiteral("/EffectProbeA.dll");
  CEffectPlugin holder(win32::wptr(path), nullptr);
  QCOMPARE(holder.Init(), 1);
  QVERIFY(!holder.IsPath(win32::wptr(path)));
  CEffectList list;
  QCOMPARE(list.Add(win32::wptr(path), nullptr), S_FALSE);
  // A path of exactly MAX_PATH - 1 units still fits.
  const QString fits = QString(MAX_PATH - 1, QLatin1Char('y'));
  CEffectPlugin longest(win32::wptr(fits), nullptr);
  QVERIFY(longest.IsPath(win32::wptr(fits)));
}

void TestEffectList::addingSamePathTwiceKeepsOneHolder() {
  Probe probe(kA);
  CEffectList list;
  const int first[2] = {1, 1}, second[2] = {0, 0};
  QCOMPARE(list.Add(kA, first), S_OK);
  // A second Add with a path already listed answers S_OK without a new holder. The first holder's
  // single Initialize and SetParam stand, and the second params never reach the plug-in.
  QCOMPARE(list.Add(kA, second), S_OK);
  QCOMPARE(list.Count(), 1);
  QCOMPARE(probe->initializeCalls, 1);
  QCOMPARE(probe->setParamCalls, 1);
  QCOMPARE(probe->addFrameCalls, 0);
}

void TestEffectList::pathsDifferingInCaseShareOneModule() {
  Probe probe(kA);
  // ZELO_BIN_DIR is read from the environment, so this test needs it set to the folder holding the
  // probes.
  const QString absolute =
      QString::fromLocal8Bit(qgetenv("ZELO_BIN_DIR")) + QStringLiteral("/EffectProbeA.dll");
  CEffectList list;
  QCOMPARE(list.Add(kA, nullptr), S_OK);
  QCOMPARE(list.Add(u"EFFECTPROBEA.dll", nullptr), S_OK);
  QCOMPARE(list.Add(win32::wptr(absolute), nullptr), S_OK);
  // The three strings differ as text, so the list keeps three holders, but Windows maps them to
  // one loaded module and all their calls count in one state.
  QCOMPARE(list.Count(), 3);
  // One module, one state: every holder's calls land in it.
  QCOMPARE(probe->initializeCalls, 3);
  const int params[2] = {1, 0};
  QCOMPARE(list.SetParams(u"EFFECTPROBEA.dll", params), S_OK);
  // SetParams reaches its plug-in through AddFrame, so one matched holder shows as one AddFrame
  // call.
  QCOMPARE(probe->addFrameCalls, 1);
  list.Clear();
  // Clear destroys every holder, and each destruction calls Uninitialize once, giving 3.
  QCOMPARE(probe->uninitializeCalls, 3);
}

void TestEffectList::move_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<int>("index");
  QTest::addColumn<HRESULT>("result");
  QTest::addColumn<QString>("expected");
  // The list starts as ABC. The index counts places among the remaining holders: removing B leaves
  // AC, and index 2 is its end, giving ACB. Any index past the end appends, and -1 removes. A path
  // not in the list, including one differing only in case, gives S_FALSE and leaves the order
  // unchanged.
  QTest::newRow("past the end appends") << "EffectProbeA.dll" << 5 << S_OK << "BCA";
  QTest::newRow("to the front") << "EffectProbeC.dll" << 0 << S_OK << "CAB";
  QTest::newRow("to the last position") << "EffectProbeA.dll" << 2 << S_OK << "BCA";
  QTest::newRow("to the count of the rest") << "EffectProbeB.dll" << 2 << S_OK << "ACB";
  QTest::newRow("same position") << "EffectProbeB.dll" << 1 << S_OK << "ABC";
  QTest::newRow("remove") << "EffectProbeB.dll" << -1 << S_OK << "AC";
  QTest::newRow("not in the list") << "EffectProbeNoAddFrame.dll" << 0 << S_FALSE << "ABC";
  QTest::newRow("case differs") << "effectprobea.dll" << 2 << S_FALSE << "ABC";
}

void TestEffectList::move() {
  QFETCH(QString, path);
  QFETCH(int, index);
  QFETCH(HRESULT, result);
  QFETCH(QString, expected);
  CEffectList list;
  // QCOMPARE inside the loop returns from the test at the first failed Add.
  for (const char16_t* p : {kA, kB, kC}) QCOMPARE(list.Add(p, nullptr), S_OK);
  QCOMPARE(list.Move(win32::wptr(path), index), result);
  QCOMPARE(order(list), expected);
}

void TestEffectList::moveToNegativeIndexUnloads() {
  {
    // While the Probe holds its own reference, removal with -1 destroys the holder, so
    // Uninitialize is seen once and the list is empty.
    Probe probe(kB);
    CEffectList list;
    QCOMPARE(list.Add(kB, nullptr), S_OK);
    QCOMPARE(list.Move(kB, -1), S_OK);
    QCOMPARE(probe->uninitializeCalls, 1);
    QCOMPARE(list.Count(), 0);
  }
  CEffectList list;
  QCOMPARE(list.Add(kB, nullptr), S_OK);
  // With no Probe here, the list's holder holds the only reference, so removing it unloads the
  // module and GetModuleHandleW then finds nothing.
  QVERIFY(GetModuleHandleW(kB));
  QCOMPARE(list.Move(kB, -1), S_OK);
  QVERIFY(!GetModuleHandleW(kB));
}

void TestEffectList::setParamsReachesFirstMatchOnly() {
  Probe a(kA);
  Probe b(kB);
  CEffectList list;
  QCOMPARE(list.Add(kB, nullptr), S_OK);
  QCOMPARE(list.Add(kA, nullptr), S_OK);
  const int params[2] = {0, 1};
  // B comes first in the list but has another path, so only A's AddFrame runs. It gets width and
  // height 0 and the params by pointer, and its first two values are checked.
  QCOMPARE(list.SetParams(kA, params), S_OK);
  QCOMPARE(a->addFrameCalls, 1);
  QCOMPARE(b->addFrameCalls, 0);
  QCOMPARE(a->lastWidth, 0);
  QCOMPARE(a->lastHeight, 0);
  QVERIFY(!a->lastParamsNull);
  QCOMPARE(a->lastParams[0], 0);
  QCOMPARE(a->lastParams[1], 1);
}

void TestEffectList::setParamsWithUnknownOrNullPath() {
  Probe a(kA);
  CEffectList list;
  QCOMPARE(list.Add(kA, nullptr), S_OK);
  const int params[2] = {0, 0};
  // An unknown path and a null path both answer S_OK without reaching any plug-in.
  QCOMPARE(list.SetParams(kC, params), S_OK);
  QCOMPARE(list.SetParams(nullptr, params), S_OK);
  QCOMPARE(a->addFrameCalls, 0);
}

void TestEffectList::applyRunsPluginsInListOrder() {
  Probe a(kA);
  CEffectList list;
  for (const char16_t* p : {kC, kA, kB}) QCOMPARE(list.Add(p, nullptr), S_OK);
  // Each module appends its own tag letter, so the tags show the call order C, A, B. A failing A
  // still lets B run, and Apply still answers S_OK.
  a->addFrameResult = 1;  // a failing plug-in does not stop the others
  EffectProbeFrame frame{};
  QCOMPARE(list.Apply(asSample(&frame), 640, 480), S_OK);
  QCOMPARE(QString::fromLatin1(frame.tags, frame.count), QStringLiteral("CAB"));
  QCOMPARE(a->lastWidth, 640);
  QCOMPARE(a->lastHeight, 480);
  // Apply passes the frame size through but no params.
  QVERIFY(a->lastParamsNull);
}

void TestEffectList::applyWithNullSampleCallsNothing() {
  Probe a(kA);
  CEffectList list;
  QCOMPARE(list.Add(kA, nullptr), S_OK);
  // A null sample is refused with E_POINTER before any plug-in is called.
  QCOMPARE(list.Apply(nullptr, 640, 480), E_POINTER);
  QCOMPARE(a->addFrameCalls, 0);
}

void TestEffectList::processFrameResults() {
  Probe a(kA);
  CEffectPlugin holder(kA, nullptr);
  QCOMPARE(holder.Init(), 0);
  // ProcessFrame answers 3 for a null sample without calling AddFrame. With a frame it passes
  // AddFrame's own result through unchanged, here 9.
  QCOMPARE(holder.ProcessFrame(nullptr, 2, 2, nullptr), 3);
  QCOMPARE(a->addFrameCalls, 0);
  a->addFrameResult = 9;
  EffectProbeFrame frame{};
  QCOMPARE(holder.ProcessFrame(asSample(&frame), 2, 2, nullptr), 9);
  // A null path gives 3, a path differing only in case gives 4 (no match), and the exact path
  // gives 0.
  QCOMPARE(holder.SetParamIfMatch(nullptr, nullptr), 3);
  QCOMPARE(holder.SetParamIfMatch(u"EffectProbeA.DLL", nullptr), 4);
  QCOMPARE(holder.SetParamIfMatch(kA, nullptr), 0);
}

QTEST_GUILESS_MAIN(TestEffectList)
#include "test_effect_list.moc"
