// GUID text, the aggregation base, apartments, task memory, BSTR, VARIANT,
// SAFEARRAY and the type-less IDispatch.
#include <objbase.h>

#include <QtTest>

namespace {

// Interface ids for the two test interfaces below. They differ only in their first field.
DEFINE_GUID(IID_ICounter, 0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55,
            0x55);
DEFINE_GUID(IID_IOuterOnly, 0x66666666, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55,
            0x55);

struct ICounter : public IUnknown {
  STDMETHOD_(int, Next)() PURE;
};

// Counts Counter objects alive. Tests read it to see when an aggregated or smart-pointer-held
// Counter is destroyed.
int g_innerAlive = 0;

// An aggregatable object answering ICounter.
class Counter : public CUnknown, public ICounter {
 public:
  Counter(IUnknown* outer, HRESULT* hr) : CUnknown("Counter", outer, hr) { ++g_innerAlive; }
  ~Counter() override { --g_innerAlive; }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_ICounter) return GetInterface(static_cast<ICounter*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  // Pre-increment, so the first call on a new Counter returns 1.
  STDMETHODIMP_(int) Next() override { return ++m_value; }

 private:
  int m_value = 0;
};

// An interface only the outer object answers. aggregatedIdentity reaches it by asking the inner
// Counter, which shows that the inner forwards unknown ids to its outer.
struct IOuterOnly : public IUnknown {};

// An outer object that aggregates a Counter and exposes its ICounter.
class Outer : public CUnknown, public IOuterOnly {
 public:
  Outer() : CUnknown("Outer", nullptr) {
    // The Counter is created aggregated, with this object's owner as its outer and IID_IUnknown as
    // the only id that aggregation accepts. The result stays in m_hr for the test to check.
    m_hr = com::createObject<Counter>(GetOwner(), IID_IUnknown, reinterpret_cast<void**>(&m_inner));
  }
  ~Outer() override {
    // m_inner is set only when creation succeeded.
    if (m_inner) m_inner->Release();
  }
  DECLARE_IUNKNOWN
  STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IOuterOnly) return GetInterface(static_cast<IOuterOnly*>(this), ppv);
    // m_inner is the inner object's own unknown. Asking it for ICounter gives an interface whose
    // IUnknown calls lead back to this outer object, as aggregatedIdentity checks.
    if (riid == IID_ICounter && m_inner) return m_inner->QueryInterface(riid, ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
  }
  HRESULT m_hr = E_FAIL;

 private:
  IUnknown* m_inner = nullptr;
};

// Declared the way a dual interface's class names its ids.
class ThreeDispatch : public IDispatchImpl<IDispatch, &IID_IDispatch, &GUID_NULL, 1, 0> {
 public:
  // These lifetime methods never delete, so the object can live on the stack. The base is given
  // GUID_NULL as its type library, which leaves it without type information.
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOTIMPL; }
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
};

}  // namespace

ZELO_DECLARE_IID(ICounter, IID_ICounter);

class TestComCore : public QObject {
  Q_OBJECT
 private slots:
  void guidText_data();
  void guidText();
  void guidFormatting();
  void aggregatedIdentity();
  void aggregationRefusedForOtherInterface();
  void nullOutPointers();
  void apartmentCounts();
  void apartmentIsPerThread();
  void taskMemory();
  void bstrLengthPrefix();
  void variantCopyAndClear();
  void safeArrayOfBytes();
  void safeArrayBounds();
  void dispatchWithoutTypeInfo();
  void smartPointerHoldsOneReference();
};

void TestComCore::guidText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("valid");
  // Accepted: the braced form with hex digits in either case. Rejected: missing braces, one digit
  // short or long, a non-hex digit, a moved dash, trailing text, empty text and a leading plus
  // sign.
  QTest::newRow("upper") << "{C18C74E8-5648-4172-B03C-744D111B2D25}" << true;
  QTest::newRow("lower part") << "{1BE0DCA8-4367-4e51-AFDB-B00A3C878F4D}" << true;
  QTest::newRow("no braces") << "C18C74E8-5648-4172-B03C-744D111B2D25" << false;
  QTest::newRow("short") << "{C18C74E8-5648-4172-B03C-744D111B2D2}" << false;
  QTest::newRow("long") << "{C18C74E8-5648-4172-B03C-744D111B2D255}" << false;
  QTest::newRow("bad digit") << "{C18C74E8-5648-4172-B03C-744D111B2DZ5}" << false;
  QTest::newRow("dash moved") << "{C18C74E85-648-4172-B03C-744D111B2D25}" << false;
  QTest::newRow("trailing text") << "{C18C74E8-5648-4172-B03C-744D111B2D25}x" << false;
  QTest::newRow("empty") << "" << false;
  QTest::newRow("sign in field") << "{+18C74E8-5648-4172-B03C-744D111B2D25}" << false;
}

void TestComCore::guidText() {
  QFETCH(QString, text);
  QFETCH(bool, valid);
  GUID guid = GUID_NULL;
  // The GUID starts as GUID_NULL, so a failed parse is checked only to leave it equal to
  // GUID_NULL.
  const HRESULT hr = CLSIDFromString(win32::wptr(text), &guid);
  QCOMPARE(hr, valid ? S_OK : CO_E_CLASSSTRING);
  if (valid)
    QCOMPARE(com::guidToString(guid), text.toUpper());
  else
    QVERIFY(guid == GUID_NULL);
}

void TestComCore::guidFormatting() {
  const GUID clsid = {0xC18C74E8, 0x5648, 0x4172, {0xB0, 0x3C, 0x74, 0x4D, 0x11, 0x1B, 0x2D, 0x25}};
  WCHAR buffer[39];
  // 38 characters plus the terminator need 39 slots, and the return value counts the terminator. A
  // buffer of 38 is too small and returns 0.
  QCOMPARE(StringFromGUID2(clsid, buffer, 39), 39);
  QCOMPARE(win32::toQString(buffer), QStringLiteral("{C18C74E8-5648-4172-B03C-744D111B2D25}"));
  QCOMPARE(StringFromGUID2(clsid, buffer, 38), 0);
  LPOLESTR text = nullptr;
  // The text is allocated with the task allocator, so CoTaskMemFree frees it.
  QCOMPARE(StringFromCLSID(clsid, &text), S_OK);
  QCOMPARE(win32::toQString(text), QStringLiteral("{C18C74E8-5648-4172-B03C-744D111B2D25}"));
  CoTaskMemFree(text);
  // A null string or a null result pointer gives E_INVALIDARG.
  QCOMPARE(CLSIDFromString(nullptr, nullptr), E_INVALIDARG);
}

void TestComCore::aggregatedIdentity() {
  auto* outer = new Outer;
  QCOMPARE(outer->m_hr, S_OK);
  IUnknown* unknown = nullptr;
  // The fresh Outer holds no reference yet, and this query takes the first.
  QCOMPARE(outer->NonDelegatingQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)),
           S_OK);
  ICounter* counter = nullptr;
  QCOMPARE(unknown->QueryInterface(IID_ICounter, reinterpret_cast<void**>(&counter)), S_OK);
  QCOMPARE(counter->Next(), 1);
  // The inner object's interfaces lead back to the outer identity.
  IUnknown* identity = nullptr;
  QCOMPARE(counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  QCOMPARE(identity, unknown);
  IOuterOnly* outerOnly = nullptr;
  QCOMPARE(counter->QueryInterface(IID_IOuterOnly, reinterpret_cast<void**>(&outerOnly)), S_OK);
  outerOnly->Release();
  identity->Release();
  counter->Release();
  // The inner Counter is still alive because `unknown` still holds the outer object, which owns
  // it.
  QCOMPARE(g_innerAlive, 1);
  // Releasing the last reference returns 0 and destroys the outer object. Its destructor releases
  // the inner object, which drops g_innerAlive to 0.
  QCOMPARE(unknown->Release(), 0u);
  QCOMPARE(g_innerAlive, 0);
}

void TestComCore::aggregationRefusedForOtherInterface() {
  auto* outer = new Outer;
  outer->NonDelegatingAddRef();
  void* p = reinterpret_cast<void*>(1);
  // Aggregating with ICounter rather than IUnknown gives CLASS_E_NOAGGREGATION and nulls the out
  // pointer.
  QCOMPARE(com::createObject<Counter>(outer->GetOwner(), IID_ICounter, &p), CLASS_E_NOAGGREGATION);
  QVERIFY(p == nullptr);
  outer->NonDelegatingRelease();
}

void TestComCore::nullOutPointers() {
  auto* outer = new Outer;
  outer->NonDelegatingAddRef();
  QCOMPARE(outer->NonDelegatingQueryInterface(IID_IUnknown, nullptr), E_POINTER);
  QCOMPARE(com::createObject<Counter>(nullptr, IID_ICounter, nullptr), E_POINTER);
  void* p = reinterpret_cast<void*>(1);
  // An unsupported id gives E_NOINTERFACE and also writes null.
  QCOMPARE(outer->NonDelegatingQueryInterface(IID_IDispatch, &p), E_NOINTERFACE);
  QVERIFY(p == nullptr);
  outer->NonDelegatingRelease();
  // GUID_NULL is not registered, yet the result is E_POINTER. The out pointer is checked before
  // the class is looked up.
  QCOMPARE(CoCreateInstance(GUID_NULL, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
}

void TestComCore::apartmentCounts() {
  // This class has no init, so the thread starts outside any apartment.
  QVERIFY(!com::isThreadInitialized());
  QCOMPARE(CoInitialize(nullptr), S_OK);
  // A repeat call returns S_FALSE and adds to the count. That is why two CoUninitialize calls are
  // needed before the thread is out of the apartment.
  QCOMPARE(CoInitialize(nullptr), S_FALSE);
  // The apartment model cannot change while the thread is initialized as single-threaded.
  QCOMPARE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  CoUninitialize();
  QVERIFY(com::isThreadInitialized());
  CoUninitialize();
  QVERIFY(!com::isThreadInitialized());
  CoUninitialize();  // one too many does nothing
  QCOMPARE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  CoUninitialize();
}

void TestComCore::apartmentIsPerThread() {
  QCOMPARE(CoInitialize(nullptr), S_OK);
  HRESULT other = E_FAIL;
  QThread* t = QThread::create([&] {
    // Apartments belong to threads, so this thread may choose multithreaded while the main thread
    // is single-threaded.
    other = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    CoUninitialize();
  });
  t->start();
  t->wait();
  delete t;
  QCOMPARE(other, S_OK);
  CoUninitialize();
}

void TestComCore::taskMemory() {
  // A zero-byte allocation still returns a non-null block.
  void* p = CoTaskMemAlloc(0);
  QVERIFY(p);
  p = CoTaskMemRealloc(p, 64);
  QVERIFY(p);
  // Reallocating to zero frees the block and returns null, so p must not be freed again.
  QVERIFY(CoTaskMemRealloc(p, 0) == nullptr);
  CoTaskMemFree(nullptr);
}

void TestComCore::bstrLengthPrefix() {
  BSTR s = SysAllocString(u"/ViewPhotoRoll");
  // 14 characters are 28 bytes. The byte count is stored in the DWORD just before the returned
  // pointer, and a terminator follows the characters.
  QCOMPARE(SysStringLen(s), 14u);
  QCOMPARE(SysStringByteLen(s), 28u);
  QCOMPARE(reinterpret_cast<const DWORD*>(s)[-1], 28u);
  QCOMPARE(s[14], u'\0');
  QCOMPARE(com::fromBstr(s), QStringLiteral("/ViewPhotoRoll"));
  QVERIFY(SysReAllocString(&s, u"ab"));
  QCOMPARE(SysStringLen(s), 2u);
  SysFreeString(s);
  // The length comes from the prefix, so an embedded null keeps all 3 characters in both
  // directions.
  BSTR embedded = com::toBstr(QString::fromUtf16(u"a\0b", 3));
  QCOMPARE(SysStringLen(embedded), 3u);
  QCOMPARE(com::fromBstr(embedded).size(), 3);
  SysFreeString(embedded);
  // A null BSTR counts as empty: allocating from null gives null, its length is 0 and freeing it
  // is allowed.
  QVERIFY(SysAllocString(nullptr) == nullptr);
  QCOMPARE(SysStringLen(nullptr), 0u);
  SysFreeString(nullptr);
}

void TestComCore::variantCopyAndClear() {
  VARIANT a;
  VariantInit(&a);
  QCOMPARE(a.vt, VARTYPE(VT_EMPTY));
  a.vt = VT_BSTR;
  a.bstrVal = SysAllocString(u"{081C20F5-A919-46ba-8F4E-AA6DCD0CD7B7}");
  VARIANT b;
  VariantInit(&b);
  QCOMPARE(VariantCopy(&b, &a), S_OK);
  // VariantCopy makes a new BSTR with the same text, so a and b must each be cleared.
  QVERIFY(b.bstrVal != a.bstrVal);
  QCOMPARE(com::fromBstr(b.bstrVal), com::fromBstr(a.bstrVal));
  QCOMPARE(VariantClear(&a), S_OK);
  QCOMPARE(a.vt, VARTYPE(VT_EMPTY));
  QCOMPARE(VariantClear(&b), S_OK);
  VARIANT bad;
  VariantInit(&bad);
  // A type value the variant code does not know cannot be cleared and gives DISP_E_BADVARTYPE.
  bad.vt = 0x0777;
  QCOMPARE(VariantClear(&bad), DISP_E_BADVARTYPE);
  QCOMPARE(VariantClear(nullptr), E_INVALIDARG);
}

void TestComCore::safeArrayOfBytes() {
  const QByteArray jpeg("\xFF\xD8\xFF\xE0 payload \xFF\xD9", 15);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(jpeg.size()));
  QVERIFY(array);
  void* data = nullptr;
  QCOMPARE(SafeArrayAccessData(array, &data), S_OK);
  memcpy(data, jpeg.constData(), static_cast<size_t>(jpeg.size()));
  // AccessData locks the array, and destroying it while locked fails. The lock is released once,
  // and a second unaccess gives E_UNEXPECTED.
  QCOMPARE(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
  QCOMPARE(SafeArrayUnaccessData(array), S_OK);
  QCOMPARE(SafeArrayUnaccessData(array), E_UNEXPECTED);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = array;
  VARIANT copy;
  VariantInit(&copy);
  // Copying an array variant copies the array and its bytes, which are compared through pvData and
  // the bound's element count.
  QCOMPARE(VariantCopy(&copy, &v), S_OK);
  QCOMPARE(QByteArray(static_cast<const char*>(copy.parray->pvData),
                      static_cast<int>(copy.parray->rgsabound[0].cElements)),
           jpeg);
  QCOMPARE(VariantClear(&copy), S_OK);
  // v owns the array, so clearing v destroys it, and it is not destroyed separately.
  QCOMPARE(VariantClear(&v), S_OK);
  // The test expects creating a BSTR vector to fail here with a null result.
  QVERIFY(SafeArrayCreateVector(VT_BSTR, 0, 4) == nullptr);
}

void TestComCore::safeArrayBounds() {
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 5, 3);
  LONG lower = 0, upper = 0;
  QCOMPARE(SafeArrayGetLBound(array, 1, &lower), S_OK);
  QCOMPARE(SafeArrayGetUBound(array, 1, &upper), S_OK);
  QCOMPARE(lower, 5);
  // Lower bound 5 with 3 elements gives upper bound 5 + 3 - 1 = 7. Indexes 4 and 8 fall outside
  // and give DISP_E_BADINDEX, as does asking a vector for dimension 2.
  QCOMPARE(upper, 7);
  QCOMPARE(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);
  BYTE value = 42;
  LONG index = 7;
  QCOMPARE(SafeArrayPutElement(array, &index, &value), S_OK);
  index = 8;
  QCOMPARE(SafeArrayPutElement(array, &index, &value), DISP_E_BADINDEX);
  index = 4;
  QCOMPARE(SafeArrayGetElement(array, &index, &value), DISP_E_BADINDEX);
  index = 7;
  value = 0;
  QCOMPARE(SafeArrayGetElement(array, &index, &value), S_OK);
  QCOMPARE(value, BYTE(42));
  QCOMPARE(SafeArrayDestroy(array), S_OK);
  // A zero-length vector is still created and can be destroyed.
  SAFEARRAY* empty = SafeArrayCreateVector(VT_UI1, 0, 0);
  QVERIFY(empty);
  QCOMPARE(SafeArrayDestroy(empty), S_OK);
}

void TestComCore::dispatchWithoutTypeInfo() {
  ThreeDispatch dispatch;
  // The starting values of count, info and id differ from what the calls must write, so each check
  // proves the call wrote its result.
  UINT count = 7;
  QCOMPARE(dispatch.GetTypeInfoCount(&count), S_OK);
  QCOMPARE(count, 0u);
  QCOMPARE(dispatch.GetTypeInfoCount(nullptr), E_POINTER);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
  // With no type information, index 0 is already out of range, and the out pointer is nulled.
  QCOMPARE(dispatch.GetTypeInfo(0, 0, &info), DISP_E_BADINDEX);
  QVERIFY(info == nullptr);
  OLECHAR name[] = u"Anything";
  LPOLESTR names[] = {name};
  DISPID id = 0;
  QCOMPARE(dispatch.GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  // An unknown name gives DISP_E_UNKNOWNNAME and writes DISPID_UNKNOWN.
  QCOMPARE(id, DISPID_UNKNOWN);
  QCOMPARE(dispatch.Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr),
           DISP_E_MEMBERNOTFOUND);
}

void TestComCore::smartPointerHoldsOneReference() {
  CComPtr<ICounter> counter;
  QCOMPARE(com::createObject<Counter>(nullptr, IID_ICounter, reinterpret_cast<void**>(&counter)),
           S_OK);
  QCOMPARE(g_innerAlive, 1);
  {
    // The copy adds a reference and releases it at the end of the block, so the object outlives
    // it.
    CComPtr<ICounter> copy = counter;
    QCOMPARE(copy->Next(), 1);
  }
  CComPtr<IUnknown> unknown;
  QCOMPARE(counter.QueryInterface(&unknown), S_OK);
  counter.Release();
  // After the counter pointer releases, `unknown` still holds the object.
  QCOMPARE(g_innerAlive, 1);
  unknown.Release();
  QCOMPARE(g_innerAlive, 0);
  // QueryInterface on an empty smart pointer gives E_POINTER instead of using a null object.
  QCOMPARE(counter.QueryInterface(&unknown), E_POINTER);
}

QTEST_GUILESS_MAIN(TestComCore)
#include "test_com_core.moc"
