// The plumbing of the COM fakes: reference counting, a count of live fake objects (so a test
// can see that everything handed out was released), a class factory and its registration.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <atomic>
#include <functional>

namespace fakes {

inline std::atomic<long>& LiveObjects()
{
    static std::atomic<long> count{0};
    return count;
}

// One object answering IUnknown and I. QueryOther may answer further interfaces with a
// pointer that already carries the caller's reference.
template <class I>
class ComObject : public I
{
public:
    ComObject() { ++LiveObjects(); }
    virtual ~ComObject() { --LiveObjects(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == __uuidof(IUnknown) || riid == __uuidof(I)) {
            *ppv = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *ppv = QueryOther(riid);
        return *ppv != nullptr ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

protected:
    virtual void* QueryOther(REFIID) { return nullptr; }

private:
    std::atomic<ULONG> m_refs{1};
};

// A class object whose instances come from a function; hrCreate, when it fails, is what
// CreateInstance answers instead.
class ClassFactory : public ComObject<IClassFactory>
{
public:
    using Maker = std::function<IUnknown*()>;
    explicit ClassFactory(Maker make, HRESULT hrCreate = S_OK) : m_make(std::move(make)), m_hrCreate(hrCreate) {}

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (pOuter != nullptr)
            return CLASS_E_NOAGGREGATION;
        if (FAILED(m_hrCreate))
            return m_hrCreate;
        IUnknown* pObject = m_make();
        if (pObject == nullptr)
            return E_OUTOFMEMORY;
        HRESULT hr = pObject->QueryInterface(riid, ppv);
        pObject->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    Maker m_make;
    HRESULT m_hrCreate;
};

// A class object registered for this thread's apartment while the object lives.
class ClassRegistration
{
public:
    ClassRegistration(REFCLSID clsid, IClassFactory* pFactory, DWORD dwClsContext)
    {
        m_hr = ::CoRegisterClassObject(clsid, pFactory, dwClsContext, REGCLS_MULTIPLEUSE, &m_dwCookie);
    }
    ~ClassRegistration()
    {
        if (SUCCEEDED(m_hr))
            ::CoRevokeClassObject(m_dwCookie);
    }
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr = E_FAIL;
    DWORD m_dwCookie = 0;
};

} // namespace fakes
