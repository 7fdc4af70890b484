// Class table and activation: registered class objects, in-process servers
// from the registry, unloading, and the error values.
#include "testserver.h"

#include <win32/wstring.h>

#include <QtTest>

namespace {

// These class ids differ only in their last byte. Each errorValues row registers its own, so one
// row's registration cannot change another row's result.
DEFINE_GUID(CLSID_Unknown, 0xDEADBEEF, 0x0000, 0x0000, 0, 0, 0, 0, 0, 0, 0, 1);
DEFINE_GUID(CLSID_LocalOnly, 0xDEADBEEF, 0x0000, 0x0000, 0, 0, 0, 0, 0, 0, 0, 2);
DEFINE_GUID(CLSID_NoExport, 0xDEADBEEF, 0x0000, 0x0000, 0, 0, 0, 0, 0, 0, 0, 3);
DEFINE_GUID(CLSID_Missing, 0xDEADBEEF, 0x0000, 0x0000, 0, 0, 0, 0, 0, 0, 0, 4);

int g_created = 0;

// A class object built in the test process whose Value answers 7. The test server answers 42, so
// each check shows which source made the object.
class LocalValue : public CUnknown, public ITestValue {
 public:
  LocalValue(IUnknown* outer, HRESULT* hr) : CUnknown("LocalValue", outer, hr) { ++g_created; }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    // Every other interface id goes to the base class, which handles IUnknown itself.
    if (riid == IID_ITestValue) return GetInterface(static_cast<ITestValue*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  STDMETHODIMP_(int) Value() override { return 7; }
};

// qEnvironmentVariable returns an empty string when the variable is unset, and the paths built
// from it then start at the root.
QString binDir() { return qEnvironmentVariable("ZELO_BIN_DIR"); }

// Registrar script: NoRemove keeps the shared CLSID key, and ForceRemove replaces this class's
// key. The placeholders are, in order, the id text, the server key name (InprocServer32 or
// LocalServer32) and the path, with threading model Both.
QString serverScript(const QString& clsid, const QString& serverKey, const QString& path) {
  return QStringLiteral(
             "HKCR { NoRemove CLSID { ForceRemove %1 = s 'Test' { %2 = s '%3' "
             "{ val ThreadingModel = s 'Both' } } } }")
      .arg(clsid, serverKey, path);
}

void registerServer(const GUID& clsid, const QString& serverKey, const QString& path) {
  com::Registrar registrar;
  // A failing QCOMPARE returns only from this helper, so the calling test goes on and the failure
  // is logged.
  QCOMPARE(registrar.registerScript(serverScript(com::guidToString(clsid), serverKey, path)), S_OK);
}

// Returns -1 on failure and leaves the reason in *hr. On success it releases the object before
// returning its value, so callers hold no reference afterwards.
int valueOf(const GUID& clsid, DWORD context, HRESULT* hr) {
  ITestValue* value = nullptr;
  *hr = CoCreateInstance(clsid, nullptr, context, IID_ITestValue, reinterpret_cast<void**>(&value));
  if (FAILED(*hr)) return -1;
  const int v = value->Value();
  value->Release();
  return v;
}

}  // namespace

class TestComActivation : public QObject {
  Q_OBJECT
 private slots:
  // Every test runs inside one initialized apartment, and cleanup balances it.
  void init() { QCOMPARE(CoInitialize(nullptr), S_OK); }
  void cleanup() { CoUninitialize(); }
  void notInitialized();
  void errorValues_data();
  void errorValues();
  void registeredClassObjectComesFirst();
  void singleUseAndSuspended();
  void inprocServerLoadsAndUnloads();
  void inprocServerByDllName();
  void aggregationNeedsIUnknown();
};

void TestComActivation::notInitialized() {
  // The main thread drops its apartment here, and the worker thread never joins one. The call must
  // fail with CO_E_NOTINITIALIZED and still write null to the out pointer.
  CoUninitialize();
  // Starting from a non-null value proves that the failing call wrote null.
  void* p = reinterpret_cast<void*>(1);
  QThread* t = QThread::create([&] {
    QCOMPARE(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_ALL, IID_IUnknown, &p),
             CO_E_NOTINITIALIZED);
  });
  t->start();
  t->wait();
  delete t;
  QVERIFY(p == nullptr);
  // This restores the initialization that cleanup's CoUninitialize expects to balance.
  CoInitialize(nullptr);
}

void TestComActivation::errorValues_data() {
  QTest::addColumn<QString>("clsid");
  QTest::addColumn<QString>("serverKey");
  QTest::addColumn<QString>("path");
  QTest::addColumn<HRESULT>("expected");
  QTest::newRow("unknown class") << com::guidToString(CLSID_Unknown) << QString() << QString()
                                 << REGDB_E_CLASSNOTREG;
  // Only a LocalServer32 entry is registered. The test expects CLSCTX_ALL to report the class as
  // not registered rather than start a process.
  QTest::newRow("local server only") << com::guidToString(CLSID_LocalOnly) << "LocalServer32"
                                     << "/usr/bin/true" << REGDB_E_CLASSNOTREG;
  QTest::newRow("library without exports") << com::guidToString(CLSID_NoExport) << "InprocServer32"
                                           << binDir() + "/libZeloWin32.so" << CO_E_ERRORINDLL;
  QTest::newRow("library missing") << com::guidToString(CLSID_Missing) << "InprocServer32"
                                   << binDir() + "/libNothingHere.so" << CO_E_DLLNOTFOUND;
}

void TestComActivation::errorValues() {
  QFETCH(QString, clsid);
  QFETCH(QString, serverKey);
  QFETCH(QString, path);
  QFETCH(HRESULT, expected);
  GUID guid;
  QVERIFY(com::guidFromString(clsid, &guid));
  // The unknown-class row registers nothing.
  if (!serverKey.isEmpty()) registerServer(guid, serverKey, path);
  void* p = reinterpret_cast<void*>(1);
  QCOMPARE(CoCreateInstance(guid, nullptr, CLSCTX_ALL, IID_IUnknown, &p), expected);
  QVERIFY(p == nullptr);
}

void TestComActivation::registeredClassObjectComesFirst() {
  // The registry entry and a registered class object exist for the same class. The values checked
  // below show that the table's object is used while it is registered.
  registerServer(CLSID_TestObject, "InprocServer32", binDir() + "/libZeloComTestServer.so");
  auto* factory = new com::ClassFactory(com::createObject<LocalValue>);
  DWORD cookie = 0;
  QCOMPARE(CoRegisterClassObject(CLSID_TestObject, factory, CLSCTX_INPROC_SERVER,
                                 REGCLS_MULTIPLEUSE, &cookie),
           S_OK);
  factory->Release();  // the table keeps its own reference
  HRESULT hr = E_FAIL;
  QCOMPARE(valueOf(CLSID_TestObject, CLSCTX_ALL, &hr), 7);
  // REGCLS_MULTIPLEUSE: the same class object serves a second request.
  QCOMPARE(valueOf(CLSID_TestObject, CLSCTX_ALL, &hr), 7);
  // A request for another context does not see it.
  QCOMPARE(valueOf(CLSID_TestObject, CLSCTX_LOCAL_SERVER, &hr), -1);
  QCOMPARE(hr, REGDB_E_CLASSNOTREG);
  QCOMPARE(CoRevokeClassObject(cookie), S_OK);
  // A cookie is valid only once, and revoking it again fails with CO_E_OBJNOTREG.
  QCOMPARE(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  QCOMPARE(valueOf(CLSID_TestObject, CLSCTX_ALL, &hr), 42);  // now the server
  // valueOf has already released the object from the server, so this unloads the library before
  // the next test.
  CoFreeUnusedLibraries();
}

void TestComActivation::singleUseAndSuspended() {
  auto* factory = new com::ClassFactory(com::createObject<LocalValue>);
  DWORD cookie = 0;
  // Registered for the local-server context, which CLSCTX_ALL includes. Suspended hides it until
  // CoResumeClassObjects, and single use lets it serve one activation. The three calls below trace
  // this: -1, then 7, then -1 with class not registered.
  QCOMPARE(CoRegisterClassObject(CLSID_Unknown, factory, CLSCTX_LOCAL_SERVER,
                                 REGCLS_SINGLEUSE | REGCLS_SUSPENDED, &cookie),
           S_OK);
  factory->Release();
  HRESULT hr = E_FAIL;
  QCOMPARE(valueOf(CLSID_Unknown, CLSCTX_ALL, &hr), -1);
  QCOMPARE(CoResumeClassObjects(), S_OK);
  QCOMPARE(valueOf(CLSID_Unknown, CLSCTX_ALL, &hr), 7);
  QCOMPARE(valueOf(CLSID_Unknown, CLSCTX_ALL, &hr), -1);
  QCOMPARE(hr, REGDB_E_CLASSNOTREG);
  // Revoking still succeeds after the single use has been spent.
  QCOMPARE(CoRevokeClassObject(cookie), S_OK);
}

void TestComActivation::inprocServerLoadsAndUnloads() {
  registerServer(CLSID_TestObject, "InprocServer32", binDir() + "/libZeloComTestServer.so");
  const int before = com::loadedServerCount();
  ITestValue* value = nullptr;
  QCOMPARE(CoCreateInstance(CLSID_TestObject, nullptr, CLSCTX_INPROC_SERVER, IID_ITestValue,
                            reinterpret_cast<void**>(&value)),
           S_OK);
  QCOMPARE(value->Value(), 42);
  // A library left loaded by an earlier test means `before` is not zero. The count then stays the
  // same (1 stays 1), and from 0 it becomes 1.
  QCOMPARE(com::loadedServerCount(), before + (before == 0 ? 1 : 0));
  CoFreeUnusedLibraries();  // an object lives: the library stays
  QVERIFY(com::loadedServerCount() >= 1);
  QCOMPARE(value->Value(), 42);
  value->Release();
  CoFreeUnusedLibraries();
  // With the last object released, freeing unused libraries unloads every server.
  QCOMPARE(com::loadedServerCount(), 0);
}

void TestComActivation::inprocServerByDllName() {
  if (!QFile::exists(binDir() + "/libZeloComTestServer.so")) QSKIP("test server not built");
  // Only the .so file is checked to exist, while the registered path is an uppercase .dll name.
  // The test expects activation to still reach the test server.
  registerServer(CLSID_TestObject, "InprocServer32", binDir() + "/ZELOCOMTESTSERVER.dll");
  HRESULT hr = E_FAIL;
  QCOMPARE(valueOf(CLSID_TestObject, CLSCTX_INPROC_SERVER, &hr), 42);
  CoFreeUnusedLibraries();
  QCOMPARE(com::loadedServerCount(), 0);
}

void TestComActivation::aggregationNeedsIUnknown() {
  registerServer(CLSID_TestObject, "InprocServer32", binDir() + "/libZeloComTestServer.so");
  // The outer object is built without a result pointer. The non-delegating AddRef keeps it alive
  // until the matching release at the end.
  auto* outerObject = new LocalValue(nullptr, nullptr);
  outerObject->NonDelegatingAddRef();
  void* p = reinterpret_cast<void*>(1);
  // Aggregation with any interface other than IUnknown is refused, and the out pointer is set to
  // null.
  QCOMPARE(
      CoCreateInstance(CLSID_TestObject, outerObject->GetOwner(), CLSCTX_ALL, IID_ITestValue, &p),
      CLASS_E_NOAGGREGATION);
  QVERIFY(p == nullptr);
  IUnknown* inner = nullptr;
  // Asking for IUnknown while aggregating succeeds and returns the inner object's own unknown.
  QCOMPARE(CoCreateInstance(CLSID_TestObject, outerObject->GetOwner(), CLSCTX_ALL, IID_IUnknown,
                            reinterpret_cast<void**>(&inner)),
           S_OK);
  // The inner object's interfaces delegate to the outer identity.
  ITestValue* value = nullptr;
  QCOMPARE(inner->QueryInterface(IID_ITestValue, reinterpret_cast<void**>(&value)), S_OK);
  QCOMPARE(value->Value(), 42);
  IUnknown* identity = nullptr;
  value->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  // An interface taken from the inner object reports the outer object's owner as its identity.
  QCOMPARE(identity, outerObject->GetOwner());
  identity->Release();
  value->Release();
  inner->Release();
  outerObject->NonDelegatingRelease();
  // Each reference is released first, so the server library can be unloaded here.
  CoFreeUnusedLibraries();
}

QTEST_GUILESS_MAIN(TestComActivation)
#include "test_com_activation.moc"
