#include "MainFrame.h"
#include "BixoApp.h"
#include "BixoIoCtl.h"
#include "KBHook.h"
#include "PolicyLoader.h"
#include "RadioByte.h"
#include "WTSAPI.h"
#include <wtsapi32.h>

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_QUERYENDSESSION()
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_MESSAGE(WM_POWERBROADCAST, OnPowerBroadcast)
    ON_MESSAGE(WM_HOTKEY_APP_CLOSE, OnHotKeyAppClose)
    ON_MESSAGE(WM_SCANHOOK_EVENT, OnHotKeyEvent)
    ON_MESSAGE(WM_WTSSESSION_CHANGE, OnSessionChange)
    ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayResolutionChange)
    ON_MESSAGE(WM_KB_RESTART, OnKBRestartNotify)
END_MESSAGE_MAP()

namespace {

// The Fn keys and the few navigation keys, matched by exact scan code and exact hook flags.
enum class KeyAction { Mute, VolumeDown, VolumeDownUp, VolumeUp, VolumeUpUp, BrightnessDown, BrightnessUp,
                       Wireless, Companion, Escape, PrintScreen, Left, Right, Enter };

// One row per event, not per key: a key with work on both press and release has two rows.
struct FnKey
{
    DWORD scanCode;
    WPARAM flags;
    KeyAction action;
    LPCWSTR trace;   // written before the row's actions; NULL for none
};

// Bit 0x01 marks an extended key and 0x80 a release, so 0x81 is the release of an extended key.
// Any further bit, such as 0x20 for Alt held down or 0x10 for injected input, makes the flags
// match no row.
constexpr WPARAM kPress = 0x00, kExtPress = 0x01, kRelease = 0x80, kExtRelease = 0x81;

// Scan code 0x01 stands twice, told apart by the extended bit: flags 0x01 give Companion, 0x00
// gives Escape. Scan code 0x64 with 0x01 gives VolumeDown, and then with 0x81 on release
// VolumeDownUp.
constexpr FnKey kFnKeys[] = {
    { 0x62, kExtRelease, KeyAction::Mute,           L"Fn+F4 - Volume mute!!!" },
    { 0x64, kExtPress,   KeyAction::VolumeDown,     L"Fn+F5 - Volume down!!!" },
    { 0x64, kExtRelease, KeyAction::VolumeDownUp,   nullptr },
    { 0x6E, kExtPress,   KeyAction::VolumeUp,       L"Fn+F6 - Volume up!!!" },
    { 0x6E, kExtRelease, KeyAction::VolumeUpUp,     nullptr },
    { 0x6F, kExtPress,   KeyAction::BrightnessDown, L"Fn+F7 - Brightness Down!!!" },
    { 0x59, kExtPress,   KeyAction::BrightnessUp,   L"Fn+F8 - Brightness Up!!!" },
    { 0x16, kExtPress,   KeyAction::Wireless,       nullptr },   // its line comes after the 0xD8 press
    { 0x01, kExtPress,   KeyAction::Companion,      L"Fn+F11 - Palvo Lounge software!!!" },
    { 0x01, kPress,      KeyAction::Escape,         nullptr },
    { 0x04, kExtPress,   KeyAction::PrintScreen,    L"Fn+F12 - Print Screen!!!" },
    { 0x4B, kExtPress,   KeyAction::Left,           nullptr },
    { 0x4D, kExtPress,   KeyAction::Right,          nullptr },
    { 0x1C, kRelease,    KeyAction::Enter,          nullptr },
};

// A synthetic key-down of one virtual key: scan code 0, flags 0, no key release.
void PressKey(WORD wVk)
{
    // Windows marks this event as injected, so it comes back through the hook with bit 0x10 set
    // and no kFnKeys row answers it.
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = wVk;
    ::SendInput(1, &input, sizeof(INPUT));
}

BOOL IsVisibleByTitle(LPCWSTR pszTitle)
{
    // The search covers the top-level windows of the desktop, not just this program's; no match
    // counts as not visible.
    HWND hWnd = ::FindWindowW(nullptr, pszTitle);
    return hWnd != nullptr && ::IsWindowVisible(hWnd);
}

} // namespace

CMainFrame::CMainFrame()
{
}

CMainFrame::~CMainFrame()
{
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.lpszClass = g_lpszHotKeyClass;
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    // Alt+F4 never closes the main window.
    if (pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4 && ::GetKeyState(VK_MENU) < 0)
        return TRUE;
    return CFrameWnd::PreTranslateMessage(pMsg);
}

int CMainFrame::OnCreate(LPCREATESTRUCT)
{
    CWTSAPI wtsApi;
    // Noted now, so that a later press of the wireless key can tell whether the 3G state has
    // changed.
    m_b3GSku = m_dlgWireless.Is3GSku();
    Trace(m_b3GSku ? L"Machine with 3G SKU\n" : L"Machine without 3G SKU\n");
    SetWindowText(L"Bixo_Main_window");
    // Start-up goes on without the library or its export; the window is then just not registered
    // for session messages.
    if (wtsApi.Load() && wtsApi.m_pfnWTSRegisterSessionNotification != nullptr)
        wtsApi.m_pfnWTSRegisterSessionNotification(m_hWnd, NOTIFY_FOR_THIS_SESSION);
    EnableHotKey(1);

    // These windows come before the hook, because OnHotKeyEvent calls into them without checking
    // that they exist.
    m_dlgBrightness.Create(IDD_BRIGHTNESS_UI, this);
    m_dlgVolume.Create(IDD_VOLUME_UI, this);
    m_dlgFlightMode.Create(IDD_FLIGHTMODE, this);
    m_dlgWireless.Create(IDD_WIRELESS_BACKGROUND, this);

    g_KBHook.Start(m_hWnd, WM_SCANHOOK_EVENT);

    if (Is2SecFlagSet()) {
        // Flight mode is on before the notice shows, and the request is consumed.
        SetFlightModeFlag();
        m_dlgFlightMode.ShowWindow(SW_SHOW);
        Clear2SecFlag();
    }
    return 0;   // the frame base's own creation is not run: no client area, views or status
}

BOOL CMainFrame::IsPanelVisible() const
{
    // Found by title, so the backdrop's window must carry exactly this one.
    return IsVisibleByTitle(L"Transparent_back_window");
}

// Starts the ten seconds afresh, so a steady flow of unmatched key events keeps putting the
// restart off.
void CMainFrame::RearmWatchdog()
{
    KillTimer(KBHOOK_WATCHDOG_TIMER_ID);
    SetTimer(KBHOOK_WATCHDOG_TIMER_ID, 10000, nullptr);
}

LRESULT CMainFrame::OnHotKeyEvent(WPARAM wParam, LPARAM lParam)
{
    const FnKey* pKey = nullptr;
    for (const FnKey& key : kFnKeys) {
        if (static_cast<LPARAM>(key.scanCode) == lParam && key.flags == wParam) {
            pKey = &key;
            break;
        }
    }
    // Ordinary typing ends here. Matched keys do not touch the watchdog, so an interval already
    // running goes on.
    if (pKey == nullptr) {
        RearmWatchdog();
        return 0;
    }
    if (pKey->trace != nullptr)
        Trace(pKey->trace);

    switch (pKey->action) {
    case KeyAction::Mute:
        // The two displays that the key is not for get their call with 0 first, and then the one
        // it is for acts. The volume and brightness cases keep the same order.
        m_dlgBrightness.ShowBrightnessUI(0, 0);
        m_dlgWireless.ShowPanel(0);
        m_dlgVolume.ToggleMute();
        break;
    case KeyAction::VolumeDown:
    case KeyAction::VolumeUp:
        m_dlgBrightness.ShowBrightnessUI(0, 0);
        m_dlgWireless.ShowPanel(0);
        // The second argument is the direction: TRUE for up, FALSE for down.
        m_dlgVolume.ShowVolumeUI(5, pKey->action == KeyAction::VolumeUp);
        break;
    case KeyAction::VolumeDownUp:
    case KeyAction::VolumeUpUp:
        m_dlgVolume.SetPlaySound(TRUE);
        break;
    case KeyAction::BrightnessDown:
    case KeyAction::BrightnessUp:
        m_dlgVolume.ShowVolumeUI(0, 0);
        m_dlgWireless.ShowPanel(0);
        m_dlgBrightness.ShowBrightnessUI(5, pKey->action == KeyAction::BrightnessUp);
        break;
    case KeyAction::Wireless:
        OnWirelessKey();
        break;
    case KeyAction::Companion:
        LaunchCompanionApp();
        break;
    case KeyAction::Escape:
        if (IsPanelVisible())
            m_dlgWireless.ShowPanel(0);
        break;
    case KeyAction::PrintScreen:
        PressKey(VK_SNAPSHOT);
        break;
    case KeyAction::Left:
        if (IsPanelVisible())
            m_dlgWireless.Navigate(NAV_KEY_LEFT);
        break;
    case KeyAction::Right:
        if (IsPanelVisible())
            m_dlgWireless.Navigate(NAV_KEY_RIGHT);
        break;
    case KeyAction::Enter:
        if (IsPanelVisible())
            m_dlgWireless.Navigate(NAV_KEY_ENTER);
        break;
    }
    return 0;
}

void CMainFrame::OnWirelessKey()
{
    PressKey(0xD8);
    Trace(L"Fn+F10 - Wireless Switch!!!");
    BOOL b3GSku = m_dlgWireless.Is3GSku();
    Trace(b3GSku ? L"Machine with 3G SKU\n" : L"Machine without 3G SKU\n");
    // OnDisplayResolutionChange queries the 3G state itself, so it can run before m_b3GSku takes
    // the new answer.
    if (b3GSku != m_b3GSku) {
        // The panel's position and width follow the 3G radio.
        OnDisplayResolutionChange(0, 0);
        Trace(b3GSku ? L"Change Machine with 3G SKU\n" : L"Change Machine without 3G SKU\n");
    }
    m_b3GSku = b3GSku;
    // With the panel already open, a further press acts like the right arrow key.
    if (IsPanelVisible()) {
        m_dlgWireless.Navigate(NAV_KEY_RIGHT);
    } else {
        m_dlgBrightness.ShowBrightnessUI(0, 0);
        m_dlgVolume.ShowVolumeUI(0, 0);
        m_dlgWireless.ShowPanel(5);
        m_dlgWireless.SetFocus();
    }
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent)
{
    switch (nIDEvent) {
    // Armed for 1000 ms together with a stop timer of 2000 ms, so this runs about once or twice
    // after a resume or a console connect.
    case REPOSITION_TIMER_ID:
        Trace(L"OnTimer()_0\n");
        OnDisplayResolutionChange(0, 0);
        m_b3GSku = m_dlgWireless.Is3GSku();
        break;
    case REPOSITION_STOP_TIMER_ID:
        KillTimer(REPOSITION_TIMER_ID);
        KillTimer(REPOSITION_STOP_TIMER_ID);
        break;
    case KBHOOK_WATCHDOG_TIMER_ID:
        KillTimer(KBHOOK_WATCHDOG_TIMER_ID);
        // A visible display holds the restart back. It is not retried on its own: the timer has
        // just been killed, and the next unmatched key event arms it again.
        if (!IsVisibleByTitle(L"Volume_control_window") && !IsVisibleByTitle(L"Brightness_control_window") &&
            !IsVisibleByTitle(L"Transparent_back_window")) {
            Trace(L"KBHook - Restart\n");
            // Stop clears m_bHooked, so a Start that fails leaves it FALSE.
            g_KBHook.Stop();
            g_KBHook.Start(m_hWnd, WM_SCANHOOK_EVENT);
        }
        break;
    case HOTKEY_REENABLE_TIMER_ID:
        KillTimer(HOTKEY_REENABLE_TIMER_ID);
        EnableHotKeyDelayed();
        break;
    default:
        break;
    }
    Default();
}

// CFrameWnd::OnClose would destroy the window, so it is not called; quitting goes through
// OnHotKeyAppClose.
void CMainFrame::OnClose()
{
    // The window stays: only the hook and the hotkey function go.
    g_KBHook.Stop();
    EnableHotKey(0);
}

LRESULT CMainFrame::OnKBRestartNotify(WPARAM, LPARAM)
{
    Trace(L"\n\n\t\tOnKBRestartNotify - Restart\n");
    g_KBHook.Stop();
    g_KBHook.Start(m_hWnd, WM_SCANHOOK_EVENT);
    ::Sleep(100);
    return 0;
}

// Blocks the calling thread for two seconds. When called from OnTimer, posted key events wait in
// the queue meanwhile.
void CMainFrame::EnableHotKeyDelayed()
{
    ::Sleep(2000);
    EnableHotKey(1);
}

// FALSE means that no window of that class was found. TRUE comes only after SendMessageW has
// returned, so the caller waits for the other window; its answer is dropped.
BOOL CMainFrame::NotifyPowerUtility()
{
    HWND hWnd = ::FindWindowW(L"VXSMainClass", nullptr);
    if (hWnd == nullptr)
        return FALSE;
    ::SendMessageW(hWnd, WM_USER + 0x1001, 0, 0);
    return TRUE;
}

LRESULT CMainFrame::OnHotKeyAppClose(WPARAM, LPARAM)
{
    CWTSAPI wtsApi;
    // Must come before Stop, which clears m_bHooked. The function is switched off only if the hook
    // is on and the policy does not ask to keep it.
    if (!g_PolicyLoader.KeepsHotKeyOnAtQuit() && g_KBHook.m_bHooked)
        EnableHotKey(0);
    g_KBHook.Stop();
    // Unregistering needs the window handle, so it comes before DestroyWindow.
    if (wtsApi.Load() && wtsApi.m_pfnWTSUnRegisterSessionNotification != nullptr)
        wtsApi.m_pfnWTSUnRegisterSessionNotification(m_hWnd);
    DestroyWindow();   // deletes this object: nothing below touches a member
    return 0;
}

BOOL CMainFrame::OnQueryEndSession()
{
    // If the base refuses, everything stays running. Otherwise OnHotKeyAppClose deletes this
    // object, so only a constant is returned after it.
    if (!CFrameWnd::OnQueryEndSession())
        return FALSE;
    OnHotKeyAppClose(0, 0);
    return TRUE;
}

LRESULT CMainFrame::OnPowerBroadcast(WPARAM wParam, LPARAM)
{
    switch (wParam) {
    case PBT_APMQUERYSUSPEND:
        EnableHotKey(0);
        break;
    case PBT_APMQUERYSUSPENDFAILED:
        EnableHotKey(1);
        break;
    case PBT_APMSUSPEND:
        // Saves the whole byte, then writes it with its two low bits cleared: 0x17 is kept in the
        // member and 0x14 goes out. PBT_APMRESUMEAUTOMATIC puts 0x17 back.
        GetNameSpace(NAMESPACE_SUSPEND_STATE, &m_bySavedSuspendState);
        SetNameSpace(NAMESPACE_SUSPEND_STATE, static_cast<BYTE>(m_bySavedSuspendState & 0xFC));
        break;
    case PBT_APMRESUMESUSPEND:
        Trace(L"PBT_APMRESUMESUSPEND\n");
        SetTimer(REPOSITION_TIMER_ID, 1000, nullptr);
        SetTimer(REPOSITION_STOP_TIMER_ID, 2000, nullptr);
        EnableHotKey(1);
        break;
    case PBT_APMRESUMEAUTOMATIC:
        SetNameSpace(NAMESPACE_SUSPEND_STATE, m_bySavedSuspendState);
        EnableHotKey(1);
        break;
    default:
        break;
    }
    // TRUE also grants a PBT_APMQUERYSUSPEND request.
    return TRUE;
}

LRESULT CMainFrame::OnSessionChange(WPARAM wParam, LPARAM)
{
    switch (wParam) {
    case WTS_CONSOLE_CONNECT:
        EnableHotKey(1);
        Trace(L"WTS_CONSOLE_CONNECT\n");
        SetTimer(REPOSITION_TIMER_ID, 1000, nullptr);
        SetTimer(REPOSITION_STOP_TIMER_ID, 2000, nullptr);
        // A hook still in place is no obstacle: SetHook removes it before installing the new one.
        g_KBHook.Start(m_hWnd, WM_SCANHOOK_EVENT);
        break;
    case WTS_CONSOLE_DISCONNECT:
        g_KBHook.Stop();
        break;
    case WTS_SESSION_LOGOFF:
        // After OnClose the flag is FALSE and the function already off, so it is not switched off
        // again.
        if (g_KBHook.m_bHooked)
            EnableHotKey(0);
        break;
    case WTS_SESSION_LOCK:
        // The hook stays installed while the session is locked; only the hotkey function goes off.
        EnableHotKey(0);
        break;
    case WTS_SESSION_UNLOCK:
        EnableHotKey(1);
        g_KBHook.Start(m_hWnd, WM_SCANHOOK_EVENT);
        break;
    default:
        break;
    }
    return 0;
}

// Serves WM_DISPLAYCHANGE as well as direct calls with zeros, so the screen size is queried and
// not taken from the parameters. SWP_HIDEWINDOW also takes a brightness or volume display off the
// screen if it is showing.
LRESULT CMainFrame::OnDisplayResolutionChange(WPARAM, LPARAM)
{
    SIZE screen = CurrentDisplaySize();
    const int cx = screen.cx, cy = screen.cy;
    // The same rule that places each display at its creation.
    POINT pt = OsdPlacement(cx, cy);
    m_dlgBrightness.SetWindowPos(&CWnd::wndTopMost, pt.x, pt.y, 0, 0, SWP_HIDEWINDOW);
    m_dlgVolume.SetWindowPos(&CWnd::wndTopMost, pt.x, pt.y, 0, 0, SWP_HIDEWINDOW);
    // Only x depends on the 3G radio: without it, the placement is worked out again with the
    // shift. y is shared with the other displays.
    m_dlgWireless.Reposition(m_dlgWireless.Is3GSku() ? pt.x : OsdPlacement(cx, cy, PANEL_NO3G_SHIFT_X).x, pt.y);
    Trace(L"OnDisplayResolutionChange: CX: %d\t\tCY: %d\nPX: %d\t\tPY: %d\n", cx, cy, pt.x, pt.y);
    return 0;
}
