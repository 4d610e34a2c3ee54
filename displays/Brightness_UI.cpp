#include "Brightness_UI.h"

int CBrightness_UI::ShowBrightnessUI(int nShow, BOOL)
{
    BOOL bWasVisible = m_hWnd != nullptr && IsWindowVisible();
    if (m_hWnd != nullptr && nShow == 0)
        ShowWindow(SW_HIDE);
    return bWasVisible;
}
