// A fake WMI provider for the brightness display: a locator whose services answer the one
// query the display runs with instances of WmiMonitorBrightness that the test chooses.
// Used in-process by unit tests (as a registered class object) and by FakeWbem.dll.
#pragma once
#include "FakeCom.h"
#include <wbemidl.h>
#include <string>
#include <vector>

namespace fakes {

// Shared by a locator and the services it hands out, which hold plain pointers to it, so it must
// outlive both. A test sets the answers beforehand and reads the records afterwards. There is no
// locking.
struct WmiConfig
{
    // A failure code is returned only after the attempt has been counted and its namespace
    // recorded. A success code lets the namespace check decide.
    HRESULT hrConnect = S_OK;            // what ConnectServer answers
    HRESULT hrQuery = S_OK;              // what ExecQuery answers
    // Copied into the enumerator at query time, so later changes affect only later queries. When
    // it is empty, the query still succeeds and the first Next returns no object.
    std::vector<BYTE> brightness;        // CurrentBrightness of each instance, in enumeration order
    // Refreshes the configuration before each query (FakeWbem.dll reads the registry).
    void (*pfnBeforeQuery)(WmiConfig&) = nullptr;

    // What the display did.
    int connects = 0;
    // Counts queries that end in a failure too, but not calls turned away for a null ppEnum.
    int queries = 0;
    // A null string argument is stored as an empty string.
    std::wstring lastNamespace, lastLanguage, lastQuery;
    LONG lastQueryFlags = 0;
};

// One WMI instance with a single readable property. The value is fixed at construction, so an
// object already handed out keeps its reading when the configuration changes.
class FakeWbemObject : public ComObject<IWbemClassObject>
{
public:
    explicit FakeWbemObject(BYTE brightness) : m_brightness(brightness) {}

    // Matches the name without regard to case and ignores the flags. Each output may be null and
    // is then skipped; an unknown or null name leaves them all untouched.
    HRESULT STDMETHODCALLTYPE Get(LPCWSTR wszName, LONG, VARIANT* pVal, CIMTYPE* pType, LONG* plFlavor) override
    {
        if (wszName == nullptr || lstrcmpiW(wszName, L"CurrentBrightness") != 0)
            return WBEM_E_NOT_FOUND;
        if (pVal != nullptr) {
            // VariantInit overwrites the old contents without freeing them, so the caller must
            // pass a VARIANT that owns nothing.
            VariantInit(pVal);
            // The tag has to agree with the union member written on the next line; a reader that
            // checks vt expects an unsigned byte here.
            pVal->vt = VT_UI1;
            pVal->bVal = m_brightness;
        }
        if (pType != nullptr)
            *pType = CIM_UINT8;
        if (plFlavor != nullptr)
            *plFlavor = WBEM_FLAVOR_ORIGIN_PROPAGATED;
        return WBEM_S_NO_ERROR;
    }
    // From here on the interface is only filled in so that the class can be instantiated. These
    // methods return E_NOTIMPL and leave their outputs untouched.
    HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Put(LPCWSTR, LONG, VARIANT*, CIMTYPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR, LONG, VARIANT*, SAFEARRAY**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Next(LONG, BSTR*, VARIANT*, CIMTYPE*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndEnumeration() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR, LONG, IWbemClassObject**, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }

private:
    BYTE m_brightness;
};

// A cursor over its own copy of the brightness list. It creates an object only when Next reaches
// that entry, and holds no reference to it afterwards.
class FakeWbemEnum : public ComObject<IEnumWbemClassObject>
{
public:
    explicit FakeWbemEnum(std::vector<BYTE> brightness) : m_brightness(std::move(brightness)) {}

    // The time-out is ignored because nothing here can block. With three values and uCount 2, the
    // first call returns two objects and WBEM_S_NO_ERROR, the second returns one and WBEM_S_FALSE,
    // and the third returns none and WBEM_S_FALSE.
    HRESULT STDMETHODCALLTYPE Next(LONG, ULONG uCount, IWbemClassObject** apObjects, ULONG* puReturned) override
    {
        if (apObjects == nullptr || puReturned == nullptr)
            return WBEM_E_INVALID_PARAMETER;
        *puReturned = 0;
        // A new object starts with a count of one, and that reference passes to the caller, so no
        // AddRef is needed. Both bounds are tested first, which keeps writes within the caller's
        // array.
        while (*puReturned < uCount && m_next < m_brightness.size())
            apObjects[(*puReturned)++] = new FakeWbemObject(m_brightness[m_next++]);
        return *puReturned == uCount ? WBEM_S_NO_ERROR : WBEM_S_FALSE;
    }
    // Rewinds to the first entry; the next pass builds new objects from the same copied values.
    HRESULT STDMETHODCALLTYPE Reset() override { m_next = 0; return WBEM_S_NO_ERROR; }
    HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Skip(LONG, ULONG) override { return E_NOTIMPL; }

private:
    std::vector<BYTE> m_brightness;
    // Index of the next value to hand out; it stops at the list's size, which marks the end.
    size_t m_next = 0;
};

// The connection that a successful ConnectServer returns. It keeps no state of its own: what it
// answers and what it records both live in the WmiConfig.
class FakeWbemServices : public ComObject<IWbemServices>
{
public:
    explicit FakeWbemServices(WmiConfig* pConfig) : m_pConfig(pConfig) {}

    // Refreshes the configuration, records the call, applies the forced failure, and only then
    // checks the text. The language is recorded but not checked, so a test has to verify it
    // through lastLanguage.
    HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR strQueryLanguage, const BSTR strQuery, LONG lFlags, IWbemContext*,
                                        IEnumWbemClassObject** ppEnum) override
    {
        if (ppEnum == nullptr)
            return WBEM_E_INVALID_PARAMETER;
        *ppEnum = nullptr;
        // The hook must run before anything is read from the configuration, so that a brightness
        // list or hrQuery it changes already applies to this query.
        if (m_pConfig->pfnBeforeQuery != nullptr)
            m_pConfig->pfnBeforeQuery(*m_pConfig);
        ++m_pConfig->queries;
        // A std::wstring must not be assigned a null pointer, hence the substitute.
        m_pConfig->lastLanguage = strQueryLanguage != nullptr ? strQueryLanguage : L"";
        m_pConfig->lastQuery = strQuery != nullptr ? strQuery : L"";
        m_pConfig->lastQueryFlags = lFlags;
        // Tested after the recording, so a test that forces a failure can still see what was
        // asked.
        if (FAILED(m_pConfig->hrQuery))
            return m_pConfig->hrQuery;
        // The whole text is compared, ignoring case. A WHERE clause, a column list or an extra
        // space gives WBEM_E_INVALID_CLASS.
        if (lstrcmpiW(m_pConfig->lastQuery.c_str(), L"SELECT * FROM WmiMonitorBrightness") != 0)
            return WBEM_E_INVALID_CLASS;
        *ppEnum = new FakeWbemEnum(m_pConfig->brightness);
        return WBEM_S_NO_ERROR;
    }

    // The remaining methods answer E_NOTIMPL, including the asynchronous and notification forms of
    // a query.
    HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR, LONG, IWbemContext*, IWbemServices**, IWbemCallResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG, IWbemObjectSink**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetObject(const BSTR, LONG, IWbemContext*, IWbemClassObject**, IWbemCallResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR, const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*, IWbemClassObject**, IWbemCallResult**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*, IWbemObjectSink*) override { return E_NOTIMPL; }

private:
    // Borrowed from the locator's creator; releasing this object leaves it alone.
    WmiConfig* m_pConfig;
};

// The entry point of the fake: the object a client creates first, and the one that passes the
// shared WmiConfig on to the services.
class FakeWbemLocator : public ComObject<IWbemLocator>
{
public:
    explicit FakeWbemLocator(WmiConfig* pConfig) : m_pConfig(pConfig) {}

    // Credentials, locale, flags and context are ignored. On success the caller owns the one
    // reference to a new services object; on failure *ppNamespace stays null.
    HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR strNetworkResource, const BSTR, const BSTR, const BSTR, LONG,
                                            const BSTR, IWbemContext*, IWbemServices** ppNamespace) override
    {
        if (ppNamespace == nullptr)
            return WBEM_E_INVALID_PARAMETER;
        *ppNamespace = nullptr;
        ++m_pConfig->connects;
        m_pConfig->lastNamespace = strNetworkResource != nullptr ? strNetworkResource : L"";
        if (FAILED(m_pConfig->hrConnect))
            return m_pConfig->hrConnect;
        // Only this spelling is accepted, in any case. A path that also names a machine, such as
        // \\.\root\wmi, gets WBEM_E_INVALID_NAMESPACE.
        if (lstrcmpiW(m_pConfig->lastNamespace.c_str(), L"root\\wmi") != 0)
            return WBEM_E_INVALID_NAMESPACE;
        *ppNamespace = new FakeWbemServices(m_pConfig);
        return WBEM_S_NO_ERROR;
    }

private:
    // Not owned; the same pointer goes into each services object, so all connections add to one
    // set of counters.
    WmiConfig* m_pConfig;
};

} // namespace fakes
