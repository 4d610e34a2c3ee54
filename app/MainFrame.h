// The hidden main window: owner of the displays, the wireless backdrop and the notice; it
// receives every key event from the hook and the system's power, session and display events.
#pragma once
#include "afxwin.h"
#include "Brightness_UI.h"
#include "volume_UI.h"
#include "Wireless_background.h"
#include "Flightmode.h"

// Sent from a second process by the "Close" command, so both instances must agree on this number.
#define WM_HOTKEY_APP_CLOSE (WM_APP + 0x78)

// The IDs belong to one window, where SetTimer on an ID in use replaces that timer; they must stay
// distinct.
#define REPOSITION_TIMER_ID       0
#define REPOSITION_STOP_TIMER_ID  1
#define KBHOOK_WATCHDOG_TIMER_ID  3
#define HOTKEY_REENABLE_TIMER_ID  9

#define NAMESPACE_SUSPEND_STATE 190


// Must be created with new: once the window exists, MFC deletes the object when the window is
// destroyed.
class CMainFrame : public CFrameWnd
{
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void EnableHotKeyDelayed();
    BOOL NotifyPowerUtility();
    void LaunchCompanionApp();
    BOOL IsTouchpadHelperProcess(DWORD dwProcessId);
    DWORD FindTouchpadHelperProcess();
    void WaitForTouchpadHelper();

    CBrightness_UI m_dlgBrightness;
    Cvolume_UI m_dlgVolume;
    CWireless_background m_dlgWireless;
    CFlightmode m_dlgFlightMode;
    // Last known answer of Is3GSku, compared on each wireless key press to notice a change.
    BOOL m_b3GSku = FALSE;
    // Holds the byte read at suspend until the automatic resume writes it back.
    BYTE m_bySavedSuspendState = 0;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    BOOL OnQueryEndSession();
    void OnTimer(UINT_PTR nIDEvent);
    void OnClose();
    LRESULT OnPowerBroadcast(WPARAM wParam, LPARAM lParam);
    LRESULT OnHotKeyAppClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnHotKeyEvent(WPARAM wParam, LPARAM lParam);
    LRESULT OnSessionChange(WPARAM wParam, LPARAM lParam);
    // Also called directly with zeros; neither parameter is read.
    LRESULT OnDisplayResolutionChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnKBRestartNotify(WPARAM wParam, LPARAM lParam);

private:
    void OnWirelessKey();
    void RearmWatchdog();
    BOOL IsPanelVisible() const;

    DECLARE_MESSAGE_MAP()
};
