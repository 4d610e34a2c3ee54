#include "volume_UI.h"

BOOL Cvolume_UI::ShowVolumeUI(int nShow, BOOL)
{
    BOOL bWasVisible = m_hWnd != nullptr && IsWindowVisible();
    if (m_hWnd != nullptr && nShow == 0)
        ShowWindow(SW_HIDE);
    return bWasVisible;
}

BOOL Cvolume_UI::ToggleMute()
{
    return m_hWnd != nullptr && IsWindowVisible();
}
