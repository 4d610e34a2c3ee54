// Stand-in for the level library: a simulated master volume and mute, and twelve rising
// brightness thresholds on the 0 to 100 scale.
#include "NewerOsAPI.h"
#include "NotebookState.h"

NEWEROSAPI_API int GetVolumnVista()
{
    int volume = static_cast<int>(notebook::ReadDword(L"Volume", 50));
    notebook::LogCall("GetVolumnVista()=%d", volume);
    return volume;
}

NEWEROSAPI_API int SetVolumnVista(int nVolume)
{
    notebook::LogCall("SetVolumnVista(%d)", nVolume);
    if (nVolume < 0 || nVolume > 100)
        return FALSE;
    notebook::WriteDword(L"Volume", static_cast<DWORD>(nVolume));
    return TRUE;
}

NEWEROSAPI_API int GetMuteVista()
{
    int mute = notebook::ReadDword(L"Mute", 0) ? 1 : 0;
    notebook::LogCall("GetMuteVista()=%d", mute);
    return mute;
}

NEWEROSAPI_API int SetMuteVista(int nMute)
{
    notebook::LogCall("SetMuteVista(%d)", nMute);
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
