#include "Brightness_UI.h"
#include "NewerOsAPI.h"
#include <cstdio>

IMPLEMENT_DYNAMIC(CBrightness_UI, CLayeredPngDialog)

// WM_CREATE and WM_TIMER come from the layered design's map.
BEGIN_MESSAGE_MAP(CBrightness_UI, CLayeredPngDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

int BrightnessLevel(const int (&nThresholds)[BRIGHTNESS_LEVEL_COUNT], int nBrightness)
{
    // With thresholds 0, 10, 20 and so on, a reading of 15 passes 0 and 10 and gives level 2. The
    // first match wins, so the thresholds must ascend. A reading above them all gets 11, still a
    // valid picture index.
    for (int i = 0; i < BRIGHTNESS_LEVEL_COUNT; ++i) {
        if (nThresholds[i] >= nBrightness)
            return i;
    }
    return BRIGHTNESS_LEVEL_COUNT - 1;
}

CBrightness_UI::~CBrightness_UI()
{
    ReleaseWmi();
}

void CBrightness_UI::InitOnCreate()
{
    m_pWbemServices = nullptr;
    m_pWbemLocator = nullptr;
    m_pWbemEnum = nullptr;
    m_pWbemObject = nullptr;
}

void CBrightness_UI::InitBeforePlacement()
{
    LoadBrightnessLevels();
}

// The thresholds must be loaded by now: while they are all 0, a reading of 50 would pass every one
// and show level 11. The window must also have its place, since RenderLayered draws at the current
// corner.
void CBrightness_UI::InitAfterPlacement()
{
    InitWmi();
    ShowBrightnessLevel(FALSE);
}

void CBrightness_UI::OnPaint()
{
    // The picture comes only from the layered update; the paint is just acknowledged.
    PAINTSTRUCT ps;
    ::BeginPaint(m_hWnd, &ps);
    ::EndPaint(m_hWnd, &ps);
}

void CBrightness_UI::LoadBrightnessLevels()
{
    for (int i = 0; i < BRIGHTNESS_LEVEL_COUNT; ++i) {
        m_nBrightnessLevels[i] = ::WMI_GetBrightnessSetVista(i);
        Trace(L"WMI_GetBrightnessSetVista: %d - %d\n", i, m_nBrightnessLevels[i]);
    }
}

HRESULT CBrightness_UI::InitWmi()
{
    // A connection still held would be overwritten: its interfaces never released and its
    // CoInitialize never matched.
    ReleaseWmi();
    HRESULT hr = ::CoInitialize(nullptr);
    if (FAILED(hr)) {
        printf("CoInitialize returned 0x%x:", static_cast<unsigned>(hr));
        fflush(stdout);
    } else {
        m_bComInitialized = TRUE;
    }
    hr = ::CoCreateInstance(__uuidof(WbemLocator), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWbemLocator),
                            reinterpret_cast<void**>(&m_pWbemLocator));
    if (m_pWbemLocator != nullptr) {
        BSTR bstrNamespace = ::SysAllocString(L"root\\wmi");
        hr = m_pWbemLocator->ConnectServer(bstrNamespace, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                           &m_pWbemServices);
        ::SysFreeString(bstrNamespace);
        if (FAILED(hr))
            m_pWbemServices = nullptr;
    }
    return hr;
}

// Works at any stage of a connection: null pointers are skipped, and a second call does nothing.
// The interfaces must go before CoUninitialize.
void CBrightness_UI::ReleaseWmi()
{
    if (m_pWbemServices != nullptr)
        m_pWbemServices->Release();
    if (m_pWbemLocator != nullptr)
        m_pWbemLocator->Release();
    if (m_pWbemEnum != nullptr)
        m_pWbemEnum->Release();
    if (m_pWbemObject != nullptr)
        m_pWbemObject->Release();
    m_pWbemServices = nullptr;
    m_pWbemLocator = nullptr;
    m_pWbemEnum = nullptr;
    m_pWbemObject = nullptr;
    if (m_bComInitialized) {
        m_bComInitialized = FALSE;
        ::CoUninitialize();
    }
}

int CBrightness_UI::QueryCurrentBrightness()
{
    if (m_pWbemServices == nullptr)
        return 0;
    ::CoSetProxyBlanket(m_pWbemServices, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_PKT,
                        RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);

    BSTR bstrLanguage = ::SysAllocString(L"WQL");
    BSTR bstrQuery = ::SysAllocString(L"SELECT * FROM WmiMonitorBrightness");
    HRESULT hr = m_pWbemServices->ExecQuery(bstrLanguage, bstrQuery,
                                            WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                            &m_pWbemEnum);
    ::SysFreeString(bstrQuery);
    ::SysFreeString(bstrLanguage);
    if (FAILED(hr)) {
        Trace(L"Fail to query\n");
        ReleaseWmi();   // the next reading connects afresh
        return 0;
    }

    int nBrightness = 0;
    if (m_pWbemEnum != nullptr) {
        for (;;) {
            ULONG uReturned = 0;
            HRESULT hrNext = m_pWbemEnum->Next(static_cast<LONG>(WBEM_INFINITE), 1, &m_pWbemObject, &uReturned);
            // The end of the set is a success code with uReturned 0, so FAILED alone would not end
            // the loop.
            if (FAILED(hrNext) || uReturned == 0 || m_pWbemObject == nullptr) {
                m_pWbemObject = nullptr;
                break;
            }
            VARIANT vt;
            ::VariantInit(&vt);
            // Each instance with a byte value overwrites the one before, so with several monitors
            // the final one counts; with none the result stays 0.
            if (SUCCEEDED(m_pWbemObject->Get(L"CurrentBrightness", 0, &vt, nullptr, nullptr)) && vt.vt == VT_UI1)
                nBrightness = vt.bVal;
            ::VariantClear(&vt);
            m_pWbemObject->Release();
            m_pWbemObject = nullptr;
        }
        m_pWbemEnum->Release();
        m_pWbemEnum = nullptr;
    }
    return nBrightness;
}

int CBrightness_UI::WMI_GetBrightnessVista()
{
    // A failed connection can leave the locator and the COM initialization behind. Releasing them
    // first keeps InitWmi from overwriting a held pointer.
    if (m_pWbemServices == nullptr) {
        ReleaseWmi();
        InitWmi();
    }
    int nBrightness = QueryCurrentBrightness();
    int nLevel = BrightnessLevel(m_nBrightnessLevels, nBrightness);
    Trace(L"WMI_GetBrightnessVista BrightnessNumber: %d\tBrightnessLevel: %d\n", nBrightness, nLevel);
    return nLevel;
}

BOOL CBrightness_UI::ShowBrightnessLevel(BOOL bUp)
{
    int nLevel = WMI_GetBrightnessVista();
    LoadPngBackground(bUp ? g_nBrightnessUpPng[nLevel] : g_nBrightnessDownPng[nLevel]);
    RenderLayered(255);
    return TRUE;
}

int CBrightness_UI::ShowBrightnessUI(int nShow, BOOL bUp)
{
    BOOL bWasVisible = IsWindowVisible();
    if (nShow == 0) {
        KillTimer(AUTOHIDE_TIMER_ID);
        ShowWindow(SW_HIDE);
        return bWasVisible;
    }
    // Drawing comes before showing, so the window does not appear with the previous level's
    // picture.
    ShowBrightnessLevel(bUp ? TRUE : FALSE);
    RestartAutoHideTimer();
    ShowWindow(SW_SHOW);
    return bWasVisible;
}
