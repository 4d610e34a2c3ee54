// CWireless_control: the wireless panel's button layer. A colour-keyed popup lying exactly
// over the backdrop, whose four image buttons show and switch Bluetooth, WiFi, 3G and flight
// mode; it keeps a focus that the arrow keys, Enter, hovering and clicks move and activate.
#pragma once
#include "afxwin.h"
#include "ImageButton.h"
#include "RadioByte.h"
#include "resource.h"

// Navigation codes, from the main window through the backdrop.
#define NAV_KEY_LEFT  200
#define NAV_KEY_RIGHT 201
#define NAV_KEY_ENTER 202

#define BLINK_TOGGLE_TIMER_ID 1   // 80 ms: inverts the flight-mode highlight
#define BLINK_STOP_TIMER_ID   2   // 350 ms: highlight on for good, both timers off

#define TRANSPARENT_KEY_COLOR RGB(11, 0, 11)

#define PANEL_WIDTH        355
#define PANEL_WIDTH_NO3G   313
#define PANEL_HEIGHT       105

class CWireless_control : public CDialog
{
    DECLARE_DYNAMIC(CWireless_control)
public:
    explicit CWireless_control(CWnd* pParent = nullptr);
    ~CWireless_control() override;

    // The radio byte. These use no window: they work before the panel's window exists.
    void ReadWirelessStatus();
    void SetSwitchWireless(int nType, int nCmd);
    BOOL IsFlightMode();
    BOOL Is3GSku();

    void Show(int nUnused, int nShow);
    void ShowAll(int nShow);
    void Navigate(int nKey);
    void InitialAllUI(int nFocusID);
    void ActivateFocused();
    void EnableRadioButtons(int nCmd);
    void UpdateFocus();
    void StartFlyModeBlink();

    // Moves the four buttons to their places, hidden, without resizing them.
    void PlaceButtons(BOOL b3GSku);

    // Public: the backdrop moves them on display changes.
    CImageButton m_btnFlyMode;
    CImageButton m_btnBT;
    CImageButton m_btnWIFI;
    CImageButton m_btn3G;

    int m_CurrentFocusID = 0;
    BOOL m_bWifiOn = FALSE;
    BOOL m_bBtOn = FALSE;
    BOOL m_b3GSku = FALSE;
    BOOL m_b3GOn = FALSE;
    BOOL m_bFlightMode = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    BOOL OnEraseBkgnd(CDC* pDC);
    void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    LRESULT OnImageButtonHover(WPARAM wParam, LPARAM lParam);
    void OnBnClicked3g();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnBnClickedFlymode();
    void OnBnClickedBt();
    void OnBnClickedWifi();
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void OnTimer(UINT_PTR nIDEvent);

private:
    CImageButton* ButtonOf(int nSwitchId);
    // Selects the button of nSwitchId and unselects the other three.
    void SelectAlone(int nSwitchId);
    // A click on a radio button: blinks in flight mode, else toggles that radio.
    void ClickRadio(CImageButton& button, int nSwitchId);
    static void BringBackdropToForeground();

    DECLARE_MESSAGE_MAP()
};
