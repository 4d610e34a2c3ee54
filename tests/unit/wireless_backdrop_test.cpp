// The wireless backdrop: its place and size for the 3G state, repositioning, and the 3000 ms
// auto-hide that the keys and the mouse restart and that tells the main window first.
#include "Harness.h"
#include "WindowTest.h"
#include "Wireless_background.h"
#include <gtest/gtest.h>
#include <chrono>
#include <vector>

namespace {

using harness::Notebook;
using Clock = std::chrono::steady_clock;

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new unit::GdiplusEnvironment);

// A stand-in for the main window, noting when WM_KB_RESTART came and what was visible then.
struct KbRestart
{
    // Taken from the same steady clock as the test's start time, so the two can be subtracted.
    Clock::time_point when;
    // Both flags are read while the message is being handled, which is how a test can tell whether
    // the windows were hidden before or after it.
    bool backdropVisible;
    bool panelVisible;
};
// Global because a window procedure has no fixture object to write to. SetUp empties it, so its
// size is the number of restarts within one test.
std::vector<KbRestart> g_restarts;

LRESULT CALLBACK MainStandInProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KB_RESTART) {
        // The windows are looked up by title at each message. A missing one gives a null handle,
        // which counts as not visible.
        HWND hWndBack = ::FindWindowW(nullptr, L"Transparent_back_window");
        HWND hWndPanel = ::FindWindowW(nullptr, L"Transparent_control_window");
        g_restarts.push_back({ Clock::now(), hWndBack && ::IsWindowVisible(hWndBack) != FALSE,
                               hWndPanel && ::IsWindowVisible(hWndPanel) != FALSE });
        return 0;
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

struct Geometry
{
    int x, y, cx, cy;
};

// Gives screen coordinates, or coordinates in the client area of hWndRelativeTo when that is
// passed. Button places are checked the second way, so they do not depend on where the panel
// stands.
Geometry GeometryOf(HWND hWnd, HWND hWndRelativeTo = nullptr)
{
    RECT rc;
    ::GetWindowRect(hWnd, &rc);
    // A RECT is laid out as two POINTs, so a count of 2 converts both corners and the width and
    // height stay correct.
    if (hWndRelativeTo != nullptr)
        ::MapWindowPoints(nullptr, hWndRelativeTo, reinterpret_cast<LPPOINT>(&rc), 2);
    return { rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top };
}

// The backdrop owns the panel as m_dlgControl, and the tests reach the panel and its buttons
// through it. Open comes first in each test, because SetUp makes only the main window's
// substitute.
class BackdropTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        ASSERT_TRUE(::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
        // 177 and 52 are half of the 355 by 105 image, rounded down, so its centre lies at half
        // the screen width and two thirds of the height. A 1920 by 1080 screen gives 960 - 177 =
        // 783 and 720 - 52 = 668.
        m_x = static_cast<int>(mode.dmPelsWidth) / 2 - 177;
        m_y = (2 * static_cast<int>(mode.dmPelsHeight)) / 3 - 52;

        WNDCLASSW wc = {};
        wc.lpfnWndProc = &MainStandInProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        // The class is never unregistered, so from the second test on the registration fails and
        // the first one serves again.
        wc.lpszClassName = L"MainStandIn";
        ::RegisterClassW(&wc);
        m_hWndMain = ::CreateWindowExW(0, wc.lpszClassName, L"Bixo_Main_window", WS_POPUP, -100, -100, 0, 0, nullptr,
                                       nullptr, wc.hInstance, nullptr);
        g_restarts.clear();
    }
    void TearDown() override
    {
        // The backdrop goes while the main window's substitute still exists. If Open never ran,
        // the pointer is null and the reset does nothing.
        m_backdrop.reset();
        ::DestroyWindow(m_hWndMain);
        Notebook::Reset();
    }
    void Open(BYTE radioByte)
    {
        Notebook::Reset();
        // The byte has to be in place before Create, since size and layout follow the 3G state.
        Notebook::SetNameSpace(NAMESPACE_WIRELESS, radioByte);
        m_backdrop.reset(new CWireless_background);
        ASSERT_TRUE(m_backdrop->Create(IDD_WIRELESS_BACKGROUND, nullptr));
    }
    HWND Panel() const { return m_backdrop->m_dlgControl.m_hWnd; }
    // The panel is an owned window and not a child, so hiding the backdrop alone would not make it
    // invisible. That is why each window is asked separately.
    bool AnyVisible() const
    {
        CWireless_control& panel = m_backdrop->m_dlgControl;
        for (HWND hWnd : { m_backdrop->m_hWnd, panel.m_hWnd, panel.m_btnBT.m_hWnd, panel.m_btnWIFI.m_hWnd,
                           panel.m_btn3G.m_hWnd, panel.m_btnFlyMode.m_hWnd })
            if (::IsWindowVisible(hWnd))
                return true;
        return false;
    }
    static long long MsSince(Clock::time_point t0, Clock::time_point t)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t - t0).count();
    }
    static void PumpUntilMs(Clock::time_point t0, int ms)
    {
        // Waiting for a point counted from t0 keeps small delays from adding up over several
        // waits. Messages are dispatched meanwhile, so the auto-hide timer keeps working.
        unit::PumpUntil([&] { return MsSince(t0, Clock::now()) >= ms; }, unit::Ms(ms + 1000));
    }

    int m_x = 0, m_y = 0;
    HWND m_hWndMain = nullptr;
    std::unique_ptr<CWireless_background> m_backdrop;
};

TEST_F(BackdropTest, PlacedAndSizedForThe3GState)
{
    Open(0x80);
    wchar_t title[64] = L"";
    ::GetWindowTextW(m_backdrop->m_hWnd, title, 64);
    EXPECT_STREQ(title, L"Transparent_back_window");
    Geometry back = GeometryOf(m_backdrop->m_hWnd);
    EXPECT_EQ(back.x, m_x);
    EXPECT_EQ(back.y, m_y);
    EXPECT_EQ(back.cx, 355);
    EXPECT_EQ(back.cy, 105);
    EXPECT_FALSE(AnyVisible());
    EXPECT_NE(::GetWindowLongPtrW(Panel(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // The panel is owned by the backdrop, so it stays above it, and shares its origin.
    EXPECT_EQ(::GetWindow(Panel(), GW_OWNER), m_backdrop->m_hWnd);
    Geometry panel = GeometryOf(Panel());
    EXPECT_EQ(panel.x, m_x);
    EXPECT_EQ(panel.y, m_y);

    // The driver stops reporting a 3G radio: the next repositioning swaps image, width and layout.
    Notebook::SetNameSpace(NAMESPACE_WIRELESS, 0x00);
    m_backdrop->ShowPanel(SW_SHOW);
    ASSERT_TRUE(AnyVisible());
    // The narrow image is 77 pixels narrower, and half of that, rounded down, is 38. Moving right
    // by this much keeps it centred.
    m_backdrop->Reposition(m_x + 38, m_y);
    EXPECT_FALSE(AnyVisible()) << "repositioning hides everything";
    back = GeometryOf(m_backdrop->m_hWnd);
    EXPECT_EQ(back.x, m_x + 38);
    EXPECT_EQ(back.cx, 278);
    EXPECT_EQ(back.cy, 105);
    panel = GeometryOf(Panel());
    EXPECT_EQ(panel.x, m_x + 38);
    EXPECT_EQ(panel.y, m_y);
    EXPECT_EQ(panel.cx, 313);
    Geometry g3 = GeometryOf(m_backdrop->m_dlgControl.m_btn3G.m_hWnd, Panel());
    // This place is outside the 313 by 105 panel, so the button cannot be seen although it still
    // exists at full size.
    EXPECT_EQ(g3.x, 666);
    EXPECT_EQ(g3.y, 666);
    EXPECT_EQ(g3.cx, 64);
    Geometry fly = GeometryOf(m_backdrop->m_dlgControl.m_btnFlyMode.m_hWnd, Panel());
    // Flight mode moves left from 268 to 191, the same 77 pixels by which the backdrop shrinks.
    EXPECT_EQ(fly.x, 191);
    EXPECT_EQ(fly.y, 21);

    // And back.
    Notebook::SetNameSpace(NAMESPACE_WIRELESS, 0x80);
    m_backdrop->Reposition(m_x, m_y);
    EXPECT_EQ(GeometryOf(m_backdrop->m_hWnd).cx, 355);
    EXPECT_EQ(GeometryOf(Panel()).cx, 355);
    EXPECT_EQ(GeometryOf(m_backdrop->m_dlgControl.m_btn3G.m_hWnd, Panel()).x, 175);
    EXPECT_EQ(GeometryOf(m_backdrop->m_dlgControl.m_btnFlyMode.m_hWnd, Panel()).x, 268);

    // Neither 5 nor 0: nothing shows.
    m_backdrop->ShowPanel(3);
    EXPECT_FALSE(AnyVisible());
}

TEST_F(BackdropTest, AutoHideAfterTheLastActivityTellsTheMainWindowFirst)
{
    Open(0x80);
    const Clock::time_point t0 = Clock::now();
    m_backdrop->ShowPanel(SW_SHOW);
    EXPECT_TRUE(::IsWindowVisible(m_backdrop->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(Panel()));
    EXPECT_TRUE(::IsWindowVisible(m_backdrop->m_dlgControl.m_btnWIFI.m_hWnd));

    // Each restart comes 2000 ms into a 3000 ms period: one that failed to restart would let
    // the panel hide 1000 ms later, before the next event; the last event, which must not
    // restart, would otherwise move the expiry 2000 ms on.
    PumpUntilMs(t0, 2000);
    m_backdrop->Navigate(NAV_KEY_RIGHT);
    const Clock::time_point navigated = Clock::now();
    PumpUntilMs(navigated, 2000);
    ::SendMessageW(m_backdrop->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
    const Clock::time_point moved = Clock::now();
    PumpUntilMs(moved, 2000);
    ::SendMessageW(m_backdrop->m_hWnd, WM_IMAGEBUTTON_HOVER_BACK, IMAGEBUTTON_HOVER_CODE, 77);   // any button id
    const Clock::time_point hovered = Clock::now();
    PumpUntilMs(hovered, 2000);
    ::SendMessageW(m_backdrop->m_hWnd, WM_IMAGEBUTTON_HOVER_BACK, 99, SWITCH_BT);             // not a hover code
    EXPECT_EQ(m_backdrop->m_dlgControl.m_CurrentFocusID, SWITCH_WIFI);

    ASSERT_TRUE(unit::PumpUntil([] { return !g_restarts.empty(); }, unit::Ms(5000)));
    EXPECT_GE(MsSince(navigated, g_restarts[0].when), 2950) << "the key did not restart the period";
    EXPECT_GE(MsSince(moved, g_restarts[0].when), 2950) << "the mouse move did not restart the period";
    const long long at = MsSince(hovered, g_restarts[0].when);
    EXPECT_GE(at, 2950) << "the hover code 100 did not restart the period";
    // Had the other code, sent 2000 ms after the hover, restarted the period, the expiry would
    // come about 5000 ms after the hover instead of 3000 ms. A bound halfway tells the two apart
    // and leaves a second for a late timer on a shared machine, where 200 ms was a guess.
    EXPECT_LE(at, 4000) << "another hover code restarted the period";
    EXPECT_TRUE(g_restarts[0].backdropVisible) << "the main window is told before anything hides";
    EXPECT_TRUE(g_restarts[0].panelVisible);
    EXPECT_FALSE(AnyVisible());
    unit::Pump(unit::Ms(3300));
    EXPECT_EQ(g_restarts.size(), 1u) << "the timer is gone after hiding";

    // Hidden by its owner: at once, and the main window hears nothing.
    m_backdrop->ShowPanel(SW_SHOW);
    unit::Pump(unit::Ms(300));
    m_backdrop->ShowPanel(SW_HIDE);
    EXPECT_FALSE(AnyVisible());
    unit::Pump(unit::Ms(3300));
    EXPECT_EQ(g_restarts.size(), 1u);
}

} // namespace
