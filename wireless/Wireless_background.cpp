#include "Wireless_background.h"
#include "RadioByte.h"
#include "BixoIoCtl.h"

void CWireless_background::ShowPanel(int nShow)
{
    if (m_hWnd != nullptr && nShow == 0)
        ShowWindow(SW_HIDE);
}

void CWireless_background::Navigate(int)
{
}

BOOL CWireless_background::Is3GSku()
{
    BYTE byStatus = 0;
    GetNameSpace(NAMESPACE_WIRELESS, &byStatus);
    return (byStatus & WIRELESS_BIT_3G_SKU) ? TRUE : FALSE;
}

void CWireless_background::Reposition(int x, int y)
{
    if (m_hWnd != nullptr)
        SetWindowPos(&CWnd::wndTopMost, x, y, 0, 0, SWP_HIDEWINDOW);
}
