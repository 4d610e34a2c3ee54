// The volume display's click: the audio-endpoint check that picks its loudness, and the
// worker threads that play it.
#include "volume_UI.h"
#include "ComRef.h"
#include <mmsystem.h>

namespace {

// Without SND_ASYNC the call returns only when the wave has ended, so this belongs on a worker
// thread and not on the window's. AfxEndThread does not return, which is why no value follows it.
UINT PlayClick(UINT nID)
{
    ::PlaySoundW(MAKEINTRESOURCEW(nID), AfxGetInstanceHandle(), SND_RESOURCE | SND_NOWAIT);
    Trace(L"AfxEndThread()\n");
    AfxEndThread(0, TRUE);
}

} // namespace

UINT ThreadSound(LPVOID)
{
    return PlayClick(IDR_WAVE_CLICK);
}

UINT ThreadSound_12db(LPVOID)
{
    return PlayClick(IDR_WAVE_CLICK_12DB);
}

// The endpoint check runs on the caller's thread; only the playing moves to a worker. The worker's
// end deletes its CWinThread object, so the returned pointer is not to be kept.
CWinThread* Cvolume_UI::StartThreadSound()
{
    Trace(L"StartThreadSound()\n");
    if (IsMultiJackEndpoint(eRender, DEVICE_STATE_ACTIVE)) {
        Trace(L"ThreadSound_12db\n");
        return AfxBeginThread(&ThreadSound_12db, nullptr, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
    }
    Trace(L"ThreadSound\n");
    return AfxBeginThread(&ThreadSound, nullptr, THREAD_PRIORITY_NORMAL, 0, 0, nullptr);
}

// An endpoint that fails a step is skipped and leaves the earlier answer standing: jack counts of
// 2, unreadable, 1 give FALSE, while 1, 2, unreadable give TRUE. No readable endpoint at all gives
// FALSE.
BOOL Cvolume_UI::IsMultiJackEndpoint(EDataFlow flow, DWORD dwStateMask)
{
    HRESULT hrInit = ::CoInitialize(nullptr);
    BOOL bResult = FALSE;
    {
        // The inner block makes these references end before the CoUninitialize below, which must
        // follow the last release.
        ComRef<IMMDeviceEnumerator> pEnumerator;
        ComRef<IMMDeviceCollection> pCollection;
        UINT nCount = 0;
        if (SUCCEEDED(::CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                         __uuidof(IMMDeviceEnumerator), pEnumerator.AsVoid())) &&
            SUCCEEDED(pEnumerator->EnumAudioEndpoints(flow, dwStateMask, &pCollection)) &&
            SUCCEEDED(pCollection->GetCount(&nCount))) {
            // Every endpoint whose jack count can be read decides anew: the last one wins.
            for (UINT i = 0; i < nCount; ++i) {
                ComRef<IMMDevice> pDevice;
                ComRef<IKsJackDescription> pJackDesc;
                UINT nJacks = 0;
                if (FAILED(pCollection->Item(i, &pDevice)))
                    continue;
                if (FAILED(GetJackDescription(pDevice.Get(), &pJackDesc)))
                    continue;
                if (FAILED(pJackDesc->GetJackCount(&nJacks)))
                    continue;
                Trace(L"Current endpoint count: %d\n", static_cast<int>(nJacks));
                bResult = nJacks >= 2;
            }
        }
    }
    if (SUCCEEDED(hrInit))
        ::CoUninitialize();
    return bResult;
}

// Walks from the endpoint through its connector 0 to the connector on the other side, and asks
// that one's part for the jack description. On success the caller owns one reference; on failure
// the output, if given, stays null.
HRESULT Cvolume_UI::GetJackDescription(IMMDevice* pDevice, IKsJackDescription** ppJackDesc)
{
    if (ppJackDesc != nullptr)
        *ppJackDesc = nullptr;
    if (pDevice == nullptr || ppJackDesc == nullptr)
        return E_POINTER;

    ComRef<IDeviceTopology> pTopology;
    ComRef<IConnector> pConnector;
    ComRef<IConnector> pConnectedTo;
    ComRef<IPart> pPart;
    HRESULT hr = pDevice->Activate(__uuidof(IDeviceTopology), CLSCTX_ALL, nullptr, pTopology.AsVoid());
    if (FAILED(hr))
        return hr;
    hr = pTopology->GetConnector(0, &pConnector);
    if (FAILED(hr))
        return hr;
    hr = pConnector->GetConnectedTo(&pConnectedTo);
    if (hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
        return E_NOINTERFACE;   // nothing is plugged into the connector
    if (FAILED(hr))
        return hr;
    // The jack description is activated through IPart, so the connector is asked for that
    // interface first.
    hr = pConnectedTo->QueryInterface(__uuidof(IPart), pPart.AsVoid());
    if (FAILED(hr))
        return hr;

    ComRef<IKsJackDescription> pJackDesc;
    hr = pPart->Activate(CLSCTX_INPROC_SERVER, __uuidof(IKsJackDescription), pJackDesc.AsVoid());
    if (FAILED(hr)) {
        // The switch only words the trace; each case returns the same hr.
        switch (hr) {
        case E_INVALIDARG:
            Trace(L"\tCouldn't activate IKsJackDescription because E_INVALIDARG\n");
            break;
        case E_POINTER:
            Trace(L"\tCouldn't activate IKsJackDescription because E_POINTER\n");
            break;
        case E_NOINTERFACE:
            Trace(L"\tCouldn't activate IKsJackDescription because E_NOINTERFACE\n");
            break;
        default:
            Trace(L"\tCouldn't activate IKsJackDescription because UNKNOWN ERROR\n");
            break;
        }
        return hr;
    }
    *ppJackDesc = pJackDesc.Detach();
    return S_OK;
}
