// A WMI locator in a server DLL of its own, put in place of the platform's provider by
// registering it for CLSID_WbemLocator in the test prefix. Its root\wmi answers the
// brightness query with one WmiMonitorBrightness instance whose CurrentBrightness is
// HKCU\Software\BixoNotebook "Brightness" (REG_DWORD) at the time of the query, and with
// no instance while that value is absent.
#include "../FakeWmi.h"

namespace {

void ReadBrightness(fakes::WmiConfig& config)
{
    config.brightness.clear();
    DWORD value = 0, cb = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\BixoNotebook", L"Brightness", RRF_RT_REG_DWORD, nullptr, &value,
                     &cb) == ERROR_SUCCESS)
        config.brightness.push_back(static_cast<BYTE>(value > 100 ? 100 : value));
}

fakes::WmiConfig& Config()
{
    static fakes::WmiConfig config = [] {
        fakes::WmiConfig c;
        c.pfnBeforeQuery = &ReadBrightness;
        return c;
    }();
    return config;
}

} // namespace

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != __uuidof(WbemLocator))
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* pFactory = new fakes::ClassFactory([] { return static_cast<IUnknown*>(new fakes::FakeWbemLocator(&Config())); });
    HRESULT hr = pFactory->QueryInterface(riid, ppv);
    pFactory->Release();
    return hr;
}

// Stays loaded: the configuration lives in the module.
extern "C" HRESULT __stdcall DllCanUnloadNow()
{
    return S_FALSE;
}
