// Stand-in for the level library: the master volume and mute of the default render endpoint
// where the machine has one, a simulated master volume and mute where it has none, and
// twelve rising brightness thresholds on the 0 to 100 scale.
#include "NewerOsAPI.h"
#include "NotebookState.h"
#include <mmdeviceapi.h>
#include <endpointvolume.h>

namespace {

// The default render endpoint's volume control for the length of one call; empty when the
// machine has no such endpoint.
class EndpointVolume
{
public:
    EndpointVolume()
    {
        m_hrInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IMMDeviceEnumerator* pEnumerator = nullptr;
        IMMDevice* pDevice = nullptr;
        if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                       reinterpret_cast<void**>(&pEnumerator))) &&
            SUCCEEDED(pEnumerator->GetDefaultAudioEndpoint(eRender, eConsole, &pDevice)) && pDevice != nullptr) {
            if (FAILED(pDevice->Activate(__uuidof(IAudioEndpointVolume), CLSCTX_ALL, nullptr,
                                         reinterpret_cast<void**>(&m_pVolume))))
                m_pVolume = nullptr;
        }
        if (pDevice != nullptr)
            pDevice->Release();
        if (pEnumerator != nullptr)
            pEnumerator->Release();
    }
    ~EndpointVolume()
    {
        if (m_pVolume != nullptr)
            m_pVolume->Release();
        if (SUCCEEDED(m_hrInit))
            CoUninitialize();
    }
    EndpointVolume(const EndpointVolume&) = delete;
    EndpointVolume& operator=(const EndpointVolume&) = delete;

    IAudioEndpointVolume* operator->() const { return m_pVolume; }
    explicit operator bool() const { return m_pVolume != nullptr; }

private:
    HRESULT m_hrInit = E_FAIL;
    IAudioEndpointVolume* m_pVolume = nullptr;
};

} // namespace

NEWEROSAPI_API int GetVolumnVista()
{
    int volume;
    EndpointVolume endpoint;
    float level = 0.0f;
    if (endpoint && SUCCEEDED(endpoint->GetMasterVolumeLevelScalar(&level)))
        volume = static_cast<int>(level * 100.0f + 0.5f);
    else
        volume = static_cast<int>(notebook::ReadDword(L"Volume", 50));
    notebook::LogCall("GetVolumnVista()=%d", volume);
    return volume;
}

NEWEROSAPI_API int SetVolumnVista(int nVolume)
{
    notebook::LogCall("SetVolumnVista(%d)", nVolume);
    if (nVolume < 0 || nVolume > 100)
        return FALSE;
    EndpointVolume endpoint;
    if (endpoint)
        return SUCCEEDED(endpoint->SetMasterVolumeLevelScalar(static_cast<float>(nVolume) / 100.0f, nullptr));
    notebook::WriteDword(L"Volume", static_cast<DWORD>(nVolume));
    return TRUE;
}

NEWEROSAPI_API int GetMuteVista()
{
    int mute;
    EndpointVolume endpoint;
    BOOL bMute = FALSE;
    if (endpoint && SUCCEEDED(endpoint->GetMute(&bMute)))
        mute = bMute ? 1 : 0;
    else
        mute = notebook::ReadDword(L"Mute", 0) ? 1 : 0;
    notebook::LogCall("GetMuteVista()=%d", mute);
    return mute;
}

NEWEROSAPI_API int SetMuteVista(int nMute)
{
    notebook::LogCall("SetMuteVista(%d)", nMute);
    EndpointVolume endpoint;
    if (endpoint)
        return SUCCEEDED(endpoint->SetMute(nMute ? TRUE : FALSE, nullptr));
    notebook::WriteDword(L"Mute", nMute ? 1 : 0);
    return TRUE;
}

NEWEROSAPI_API int WMI_GetBrightnessSetVista(int nLevel)
{
    // Level i covers brightness up to (i + 1) * 100 / 12: 8, 16, 25, ... 91, 100.
    if (nLevel < 0)
        nLevel = 0;
    if (nLevel > 11)
        nLevel = 11;
    int threshold = (nLevel + 1) * 100 / 12;
    notebook::LogCall("WMI_GetBrightnessSetVista(%d)=%d", nLevel, threshold);
    return threshold;
}
