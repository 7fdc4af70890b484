// Factory templates, registration through the helpers, creation by class
// id, the built-in classes and the clock.
#include "testfilters.h"

#include <com/activation.h>
#include <com/apartment.h>
#include <com/registry.h>

#include <QtTest>

namespace {

// Tests the DirectShow filter library through its exports. Registration writes class keys and
// passes filters with setup data to the filter mapper, CoCreateInstance then builds a filter by
// class id, and unregistration undoes both. The library is loaded once in a multithreaded
// apartment, and exports are called through exportOf. QtTest runs the slots in declaration order,
// and the cases rely on it: creation needs the registration done first, and after unregistration
// it fails with REGDB_E_CLASSNOTREG. The filter mapper's calls are recorded, and each case that
// counts them clears the record first.
typedef HRESULT (*ServerCall)();
typedef HRESULT (*GetClassObjectCall)(REFCLSID, REFIID, void**);

QString classKey(const CLSID& clsid) {
  return QStringLiteral("CLSID\\") + com::guidToString(clsid);
}

}  // namespace

class TestDShowFactory : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void registrationWritesClassesAndFilters();
  void registeredFilterIsCreatedByClassId();
  void classObjectRules_data();
  void classObjectRules();
  void unregistrationRemovesEverything();
  void builtInClassesAreCreatable();
  void clockFollowsTheTimeSource();

 private:
  // Set in initTestCase and freed in cleanupTestCase; every exportOf call uses it.
  HMODULE m_module = nullptr;
  template <class F>
  F exportOf(const char* name) {
    // Casts the named export to the requested function type. The result is null if the library has
    // no such export.
    return reinterpret_cast<F>(GetProcAddress(m_module, name));
  }
};

void TestDShowFactory::initTestCase() {
  // CoCreateInstance in later cases needs COM initialised on this thread.
  QCOMPARE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // Loaded by this name, yet the InprocServer32 path that registration records ends in
  // libZeloDShowTestFilters.so.
  m_module = LoadLibraryW(u"ZeloDShowTestFilters.dll");
  QVERIFY(m_module);
}

void TestDShowFactory::cleanupTestCase() {
  FreeLibrary(m_module);
  CoUninitialize();
}

void TestDShowFactory::registrationWritesClassesAndFilters() {
  dshow::clearFilterMapperCalls();
  QCOMPARE(exportOf<ServerCall>("DllRegisterServer")(), S_OK);

  const QString invert = classKey(CLSID_TestInvertFilter);
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, invert, QString()),
           QString("Test invert filter"));
  const QString server =
      com::registryString(HKEY_CLASSES_ROOT, invert + "\\InprocServer32", QString());
  // Must be an absolute path to the library, which is what CoCreateInstance later loads by class
  // id.
  QVERIFY2(server.endsWith("/libZeloDShowTestFilters.so"), qPrintable(server));
  QVERIFY(QFileInfo(server).isAbsolute());
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, invert + "\\InprocServer32", "ThreadingModel"),
           QString("Both"));
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, classKey(CLSID_TestAddOneFilter), QString()),
           QString("Test add-one filter"));

  // Only the entry with setup data reaches the filter mapper.
  const QVector<dshow::FilterMapperCall> calls = dshow::filterMapperCalls();
  // Of the two classes registered, only the invert filter carries setup data, so exactly one call
  // is recorded, describing its two pins.
  QCOMPARE(calls.size(), 1);
  const dshow::FilterMapperCall& call = calls[0];
  QCOMPARE(call.kind, dshow::FilterMapperCall::RegisterFilter);
  QVERIFY(call.filter == CLSID_TestInvertFilter);
  QVERIFY(call.category == CLSID_LegacyAmFilterCategory);
  QCOMPARE(call.name, QString("Test invert filter"));
  QCOMPARE(call.merit, DWORD(MERIT_DO_NOT_USE));
  QCOMPARE(call.pins.size(), 2);
  QCOMPARE(call.pins[0].name, QString("Input"));
  QVERIFY(!call.pins[0].output);
  QCOMPARE(call.pins[1].name, QString("Output"));
  QVERIFY(call.pins[1].output && !call.pins[1].rendered && !call.pins[1].many);
  QCOMPARE(call.pins[1].mediaTypes.size(), 1);
  QVERIFY(call.pins[1].mediaTypes[0].first == MEDIATYPE_Video);
  // The filter's registration also leaves an Instance entry under the legacy filter category that
  // holds its friendly name.
  const QString instance = classKey(CLSID_LegacyAmFilterCategory) + "\\Instance\\" +
                           com::guidToString(CLSID_TestInvertFilter);
  QCOMPARE(com::registryString(HKEY_CLASSES_ROOT, instance, "FriendlyName"),
           QString("Test invert filter"));
}

void TestDShowFactory::registeredFilterIsCreatedByClassId() {
  // Relies on the registration done by the case before.
  IBaseFilter* filter = nullptr;
  QCOMPARE(CoCreateInstance(CLSID_TestInvertFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                            reinterpret_cast<void**>(&filter)),
           S_OK);
  QVERIFY(filter);
  CLSID clsid = GUID_NULL;
  QCOMPARE(filter->GetClassID(&clsid), S_OK);
  QVERIFY(clsid == CLSID_TestInvertFilter);
  IPin* input = nullptr;
  // The invert filter's pins are named XForm In and XForm Out, while the add-one filter's output
  // pin is named Output.
  QCOMPARE(filter->FindPin(u"XForm In", &input), S_OK);
  IPin* output = nullptr;
  QCOMPARE(filter->FindPin(u"XForm Out", &output), S_OK);
  PIN_DIRECTION direction = PINDIR_INPUT;
  output->QueryDirection(&direction);
  QCOMPARE(direction, PINDIR_OUTPUT);
  input->Release();
  output->Release();
  GetClassObjectCall getClassObject = exportOf<GetClassObjectCall>("DllGetClassObject");
  // The live filter keeps the library loaded. Once the filter and its pins are released,
  // DllCanUnloadNow gives S_OK.
  QCOMPARE(exportOf<ServerCall>("DllCanUnloadNow")(), S_FALSE);  // the filter lives
  filter->Release();
  QCOMPARE(exportOf<ServerCall>("DllCanUnloadNow")(), S_OK);

  // A factory held or locked keeps the library.
  IClassFactory* factory = nullptr;
  QCOMPARE(
      getClassObject(CLSID_TestAddOneFilter, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
      S_OK);
  // Holding the factory reference alone is enough to block unloading.
  QCOMPARE(exportOf<ServerCall>("DllCanUnloadNow")(), S_FALSE);
  IBaseFilter* inPlace = nullptr;
  QCOMPARE(factory->CreateInstance(nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&inPlace)),
           S_OK);
  IPin* pin = nullptr;
  QCOMPARE(inPlace->FindPin(u"Output", &pin), S_OK);
  pin->Release();
  inPlace->Release();
  factory->Release();
  QCOMPARE(exportOf<ServerCall>("DllCanUnloadNow")(), S_OK);
}

void TestDShowFactory::classObjectRules_data() {
  QTest::addColumn<bool>("knownClass");
  QTest::addColumn<bool>("factoryInterface");
  QTest::addColumn<HRESULT>("result");
  // Each failing row changes one input: the system clock's class is not served by this library,
  // and IBaseFilter is not a factory interface.
  QTest::newRow("known class") << true << true << S_OK;
  QTest::newRow("unknown class") << false << true << CLASS_E_CLASSNOTAVAILABLE;
  QTest::newRow("not a factory interface") << true << false << E_NOINTERFACE;
}

void TestDShowFactory::classObjectRules() {
  QFETCH(bool, knownClass);
  QFETCH(bool, factoryInterface);
  QFETCH(HRESULT, result);
  void* object = nullptr;
  const HRESULT hr = exportOf<GetClassObjectCall>("DllGetClassObject")(
      knownClass ? CLSID_TestInvertFilter : CLSID_SystemClock,
      factoryInterface ? IID_IClassFactory : IID_IBaseFilter, &object);
  QCOMPARE(hr, result);
  // The out pointer is set exactly when the call succeeds.
  QCOMPARE(object != nullptr, SUCCEEDED(result));
  if (!object) return;
  auto* factory = static_cast<IClassFactory*>(object);
  // Aggregation asks for the inner unknown only (the outer is never called here).
  void* inner = nullptr;
  // A non-null outer combined with any interface other than IUnknown is refused with
  // CLASS_E_NOAGGREGATION and leaves the result null.
  QCOMPARE(factory->CreateInstance(factory, IID_IBaseFilter, &inner), CLASS_E_NOAGGREGATION);
  QVERIFY(!inner);
  factory->Release();
}

// Unregistering leaves neither class key nor the category instance, makes exactly one
// UnregisterFilter call and stops creation by class id.
void TestDShowFactory::unregistrationRemovesEverything() {
  dshow::clearFilterMapperCalls();
  QCOMPARE(exportOf<ServerCall>("DllUnregisterServer")(), S_OK);
  QVERIFY(
      com::registryString(HKEY_CLASSES_ROOT, classKey(CLSID_TestInvertFilter), QString()).isNull());
  QVERIFY(
      com::registryString(HKEY_CLASSES_ROOT, classKey(CLSID_TestAddOneFilter), QString()).isNull());
  const QString instance = classKey(CLSID_LegacyAmFilterCategory) + "\\Instance\\" +
                           com::guidToString(CLSID_TestInvertFilter);
  QVERIFY(com::registryString(HKEY_CLASSES_ROOT, instance, "FriendlyName").isNull());
  const QVector<dshow::FilterMapperCall> calls = dshow::filterMapperCalls();
  QCOMPARE(calls.size(), 1);
  QCOMPARE(calls[0].kind, dshow::FilterMapperCall::UnregisterFilter);
  IBaseFilter* filter = nullptr;
  QCOMPARE(CoCreateInstance(CLSID_TestInvertFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                            reinterpret_cast<void**>(&filter)),
           REGDB_E_CLASSNOTREG);
}

// These classes are created by class id without the test library's registration; the system
// clock's id is one the library does not serve.
void TestDShowFactory::builtInClassesAreCreatable() {
  IReferenceClock* clock = nullptr;
  QCOMPARE(CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                            reinterpret_cast<void**>(&clock)),
           S_OK);
  clock->Release();
  IMemAllocator* allocator = nullptr;
  QCOMPARE(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                            reinterpret_cast<void**>(&allocator)),
           S_OK);
  // Asks for one buffer of 10 bytes with alignment 1 and no prefix.
  ALLOCATOR_PROPERTIES request{1, 10, 1, 0}, actual{};
  QCOMPARE(allocator->SetProperties(&request, &actual), S_OK);
  allocator->Release();
  IFilterMapper2* mapper = nullptr;
  QCOMPARE(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                            reinterpret_cast<void**>(&mapper)),
           S_OK);
  dshow::clearFilterMapperCalls();
  // CreateCategory is recorded like a filter registration, together with its name.
  QCOMPARE(mapper->CreateCategory(CLSID_LegacyAmFilterCategory, MERIT_NORMAL, u"Filters"), S_OK);
  QCOMPARE(dshow::filterMapperCalls().size(), 1);
  QCOMPARE(dshow::filterMapperCalls()[0].name, QString("Filters"));
  mapper->Release();
}

// Without a time source the clock follows real time: a 5 ms sleep advances it by at least 5 ms in
// REFERENCE_TIME units.
void TestDShowFactory::clockFollowsTheTimeSource() {
  IReferenceClock* clock = nullptr;
  CoCreateInstance(CLSID_SystemClock, nullptr, CLSCTX_INPROC_SERVER, IID_IReferenceClock,
                   reinterpret_cast<void**>(&clock));
  REFERENCE_TIME first = 0, second = 0;
  QCOMPARE(clock->GetTime(&first), S_OK);
  QTest::qSleep(5);
  clock->GetTime(&second);
  QVERIFY(second - first >= 5 * MILLISECONDS);
  dshow::setReferenceTimeSource([] { return REFERENCE_TIME(42); });
  clock->GetTime(&first);
  // Reset before the compare, so a failing check cannot leave the fixed source in place.
  dshow::setReferenceTimeSource(nullptr);
  QCOMPARE(first, 42ll);
  // A null out pointer gives E_POINTER.
  QCOMPARE(clock->GetTime(nullptr), E_POINTER);
  clock->Release();
}

QTEST_GUILESS_MAIN(TestDShowFactory)
#include "test_dshow_factory.moc"
