// CWireless_background: the visible body of the wireless panel, a layered PNG window with a
// black box and a separator, under the colour-keyed button panel that it owns, shows, hides,
// navigates and places. It hides both on its 3000 ms auto-hide timer.
#pragma once
#include "LayeredPngDialog.h"
#include "Wireless_control.h"
#include "resource.h"

#define WIRELESS_AUTOHIDE_PERIOD 3000

class CWireless_background : public CLayeredPngDialog
{
    DECLARE_DYNAMIC(CWireless_background)
public:
    explicit CWireless_background(CWnd* pParent = nullptr);
    ~CWireless_background() override;

    // SW_SHOW shows backdrop and panel, SW_HIDE hides both; other values do nothing.
    void ShowPanel(int nShow);
    void Navigate(int nKey);
    // Places backdrop, panel and buttons for the current 3G state, all hidden.
    void Reposition(int x, int y);
    BOOL ReloadBackground();
    BOOL Is3GSku() { return m_dlgControl.Is3GSku(); }
    BOOL IsFlightMode() { return m_dlgControl.IsFlightMode(); }

    CWireless_control m_dlgControl;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    LPCWSTR GetWindowTitle() const override { return L"Transparent_back_window"; }
    UINT GetAutoHidePeriod() const override { return WIRELESS_AUTOHIDE_PERIOD; }
    int GetPlacementShiftX() const override;
    void OnAutoHide() override { ShowPanel(SW_HIDE); }
    void InitOnCreate() override;
    void InitAfterPlacement() override { ReloadBackground(); }

    LRESULT OnImageButtonHoverBack(WPARAM wParam, LPARAM lParam);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnBnClickedOk();
    void OnBnClickedCancel();

    DECLARE_MESSAGE_MAP()
};
