// The wireless panel over the real stand-in driver: layout, the focus ring, Enter, clicks,
// hovering, and flight mode with its held focus and blinking highlight.
#include "Harness.h"
#include "WindowTest.h"
#include "Wireless_control.h"
#include "LayeredPngDialog.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using harness::Notebook;

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new unit::GdiplusEnvironment);

// Gives two upper-case digits, so 0 becomes "0x00". The text only labels the layout cases in
// failure messages.
std::string Hex(BYTE value)
{
    char text[8];
    snprintf(text, sizeof(text), "0x%02X", value);
    return text;
}

// Runs the panel alone, without its backdrop. A test opens it over a chosen radio byte, drives it
// with Navigate or window messages, and then compares the focus id, the buttons' looks and the
// bytes written to the driver.
class PanelTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The panel is null when a test stopped before Open had made one.
        if (m_panel) {
            m_panel->Show(0, SW_HIDE);
            m_panel.reset();
        }
        Notebook::Reset();
    }

    // A new panel over a driver that holds the byte.
    void Open(BYTE radioByte)
    {
        Notebook::Reset();
        Notebook::SetNameSpace(NAMESPACE_WIRELESS, radioByte);
        // The new panel is constructed before the old one is deleted, so both exist for a moment
        // when a test opens a second time.
        m_panel.reset(new CWireless_control);
        ASSERT_TRUE(m_panel->Create(IDD_WIRELESS_CONTROL, nullptr));
        // Drops the calls recorded while the panel was being made, so Writes() starts empty. The
        // byte is then set again, because later reads and toggles start from it.
        Notebook::Reset();
        Notebook::SetNameSpace(NAMESPACE_WIRELESS, radioByte);
    }
    CImageButton& Button(int id)
    {
        switch (id) {
        case SWITCH_BT: return m_panel->m_btnBT;
        case SWITCH_WIFI: return m_panel->m_btnWIFI;
        case SWITCH_3G: return m_panel->m_btn3G;
        // Any id other than the three radios ends up here, so a wrong id shows as the flight-mode
        // button and not as an error.
        default: return m_panel->m_btnFlyMode;
        }
    }
    // The ids of the selected buttons, e.g. "4".
    std::string Selected()
    {
        std::string ids;
        // Relies on the four ids being consecutive, from 1 for Bluetooth to 4 for flight mode. Two
        // selected buttons would give a text such as "14", so comparing with one digit also proves
        // that no other button is selected.
        for (int id = SWITCH_BT; id <= SWITCH_FLYMODE; ++id)
            if (Button(id).GetSelected())
                ids += std::to_string(id);
        return ids;
    }
    // Each radio's look, Bluetooth, WiFi, 3G: "1" on, "0" off, "-" off and disabled.
    std::string Radios()
    {
        std::string looks;
        // "?" stands for a button that is disabled yet on. No test expects it, so that combination
        // always shows up as a failure.
        for (int id = SWITCH_BT; id <= SWITCH_3G; ++id)
            looks += Button(id).GetDisabled() ? (Button(id).GetOn() ? "?" : "-") : (Button(id).GetOn() ? "1" : "0");
        return looks;
    }
    void Focus(int id)
    {
        // Sets the focus directly and then brings the highlight in line with it, so a test can
        // start from any button without going round the ring.
        m_panel->m_CurrentFocusID = id;
        m_panel->UpdateFocus();
    }
    // A left click released over the button, through the control itself.
    void Click(int id)
    {
        // SendMessage returns only after the button has handled the message, so the outcome can be
        // checked right after the call. The point (10, 10) is inside the 64 by 64 button.
        HWND hWnd = Button(id).m_hWnd;
        ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
        ::SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
    }
    // Holds everything written since Open, so the expected lists grow as a test goes on.
    std::vector<std::string> Writes() { return Notebook::Calls("SetNameSpace"); }
    // The result is relative to the panel's client area and can be compared with the layout
    // numbers on any screen.
    POINT PlaceOf(int id)
    {
        RECT rc;
        ::GetWindowRect(Button(id).m_hWnd, &rc);
        ::MapWindowPoints(nullptr, m_panel->m_hWnd, reinterpret_cast<LPPOINT>(&rc), 2);
        return POINT{ rc.left, rc.top };
    }
    // The flight-mode highlight sampled for a while: how often it was off, and how it ended.
    struct Blink { int offSamples; bool endsOn; bool othersTouched; };
    Blink WatchBlink(unit::Ms duration)
    {
        Blink blink = { 0, false, false };
        auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            // The blink runs on timers, whose messages are dispatched only while pumping. Short
            // pumps between the samples keep brief off phases from being missed.
            unit::Pump(unit::Ms(2));
            // Adds one for a sample with the highlight off. The number of samples depends on the
            // machine, so tests only compare the sum with zero.
            blink.offSamples += !m_panel->m_btnFlyMode.GetSelected();
            // Once true this stays true, so even one sample with a radio button selected is
            // remembered.
            blink.othersTouched |= m_panel->m_btnBT.GetSelected() || m_panel->m_btnWIFI.GetSelected() ||
                                   m_panel->m_btn3G.GetSelected();
        }
        blink.endsOn = m_panel->m_btnFlyMode.GetSelected() != FALSE;
        return blink;
    }

    std::unique_ptr<CWireless_control> m_panel;
};

TEST_F(PanelTest, LayoutWithAndWithoutA3GRadio)
{
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    const int cx = static_cast<int>(mode.dmPelsWidth), cy = static_cast<int>(mode.dmPelsHeight);

    const struct { BYTE byte; int x; POINT fly, bt, wifi, g3; } layouts[] = {
        { 0x80, cx / 2 - 177, { 268, 21 }, { 20, 21 }, { 95, 21 }, { 175, 21 } },
        { 0x00, cx / 2 - 139, { 191, 21 }, { 20, 21 }, { 95, 21 }, { 666, 666 } },
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE("radio byte " + Hex(l.byte));
        Open(l.byte);
        wchar_t title[64] = L"";
        ::GetWindowTextW(m_panel->m_hWnd, title, 64);
        EXPECT_STREQ(title, L"Transparent_control_window");
        RECT rc;
        ::GetWindowRect(m_panel->m_hWnd, &rc);
        EXPECT_EQ(rc.left, l.x);
        EXPECT_EQ(rc.top, (2 * cy) / 3 - 52);
        EXPECT_EQ(rc.right - rc.left, 355);
        EXPECT_EQ(rc.bottom - rc.top, 105);
        EXPECT_FALSE(::IsWindowVisible(m_panel->m_hWnd));
        EXPECT_NE(::GetWindowLongPtrW(m_panel->m_hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(::GetLayeredWindowAttributes(m_panel->m_hWnd, &key, &alpha, &flags));
        EXPECT_EQ(key, RGB(11, 0, 11));
        EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));

        const std::pair<int, POINT> places[] = { { SWITCH_FLYMODE, l.fly }, { SWITCH_BT, l.bt }, { SWITCH_WIFI, l.wifi },
                                                 { SWITCH_3G, l.g3 } };
        for (const auto& p : places) {
            POINT pt = PlaceOf(p.first);
            EXPECT_EQ(pt.x, p.second.x) << "button " << p.first;
            EXPECT_EQ(pt.y, p.second.y) << "button " << p.first;
            RECT client;
            ::GetClientRect(Button(p.first).m_hWnd, &client);
            EXPECT_EQ(client.right, 64);
            EXPECT_EQ(client.bottom, 64);
            EXPECT_EQ(::GetWindowLongPtrW(Button(p.first).m_hWnd, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
        }

        // Shown, everything but the buttons is the key colour, and the panel stays put when
        // asked to move (as a window manager may ask just after mapping it).
        m_panel->Show(0, SW_SHOW);
        EXPECT_TRUE(::IsWindowVisible(m_panel->m_hWnd));
        EXPECT_TRUE(::IsWindowVisible(m_panel->m_btn3G.m_hWnd));
        ::SetWindowPos(m_panel->m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::GetWindowRect(m_panel->m_hWnd, &rc);
        EXPECT_EQ(rc.left, l.x);
        EXPECT_EQ(rc.top, (2 * cy) / 3 - 52);
        ::UpdateWindow(m_panel->m_hWnd);
        HDC hdc = ::GetDC(m_panel->m_hWnd);
        EXPECT_EQ(::GetPixel(hdc, 5, 5), RGB(11, 0, 11));
        EXPECT_EQ(::GetPixel(hdc, 180, 100), RGB(11, 0, 11));
        ::ReleaseDC(m_panel->m_hWnd, hdc);
        m_panel->Show(0, SW_HIDE);
        EXPECT_FALSE(::IsWindowVisible(m_panel->m_hWnd));
        EXPECT_FALSE(::IsWindowVisible(m_panel->m_btnBT.m_hWnd));
    }
}

TEST_F(PanelTest, FocusRing)
{
    struct Row { int from; int right3G, rightNo3G, left3G, leftNo3G; };
    // Without 3G the ring closes over the gap: right from WiFi gives flight mode and left from
    // flight mode gives WiFi. The 3G row is still tried in that state, because Focus can put the
    // focus there even though the keys do not.
    const Row ring[] = {
        { SWITCH_BT, SWITCH_WIFI, SWITCH_WIFI, SWITCH_FLYMODE, SWITCH_FLYMODE },
        { SWITCH_WIFI, SWITCH_3G, SWITCH_FLYMODE, SWITCH_BT, SWITCH_BT },
        { SWITCH_3G, SWITCH_FLYMODE, SWITCH_FLYMODE, SWITCH_WIFI, SWITCH_WIFI },
        { SWITCH_FLYMODE, SWITCH_BT, SWITCH_BT, SWITCH_3G, SWITCH_WIFI },
    };
    for (BYTE radioByte : { BYTE{ 0x80 }, BYTE{ 0x00 } }) {
        const bool has3G = radioByte == 0x80;
        Open(radioByte);
        for (const Row& row : ring) {
            for (int key : { NAV_KEY_RIGHT, NAV_KEY_LEFT }) {
                // Each key starts from a focus set anew, so one wrong move does not spoil the
                // results after it.
                Focus(row.from);
                m_panel->Navigate(key);
                int expected = key == NAV_KEY_RIGHT ? (has3G ? row.right3G : row.rightNo3G)
                                                    : (has3G ? row.left3G : row.leftNo3G);
                EXPECT_EQ(m_panel->m_CurrentFocusID, expected)
                    << (has3G ? "3G" : "no 3G") << ", from " << row.from << (key == NAV_KEY_RIGHT ? " right" : " left");
                EXPECT_EQ(Selected(), std::to_string(expected));
            }
        }
        // Codes that are no navigation, and show codes that are neither 5 nor 0, change nothing.
        Focus(SWITCH_WIFI);
        m_panel->Navigate(199);
        m_panel->Navigate(203);
        m_panel->Show(0, 3);
        m_panel->ShowAll(1);
        EXPECT_EQ(m_panel->m_CurrentFocusID, SWITCH_WIFI);
        EXPECT_EQ(Selected(), "2");
        EXPECT_FALSE(::IsWindowVisible(m_panel->m_hWnd));
    }
    EXPECT_TRUE(Writes().empty()) << "moving the focus writes nothing";
}

TEST_F(PanelTest, EnterTogglesTheFocusedRadioAndShowsItAtOnce)
{
    Open(0x81);   // 3G radio present, WiFi on
    m_panel->Show(0, SW_SHOW);
    EXPECT_EQ(Radios(), "010");
    m_panel->Navigate(NAV_KEY_RIGHT);
    m_panel->Navigate(NAV_KEY_ENTER);
    // The WiFi radio is bit 0, so switching it off turns 0x81 into 0x80. The top bit, which marks
    // the 3G radio as present, is kept.
    EXPECT_EQ(Writes(), (std::vector<std::string>{ "SetNameSpace(187,0x80)" }));
    EXPECT_EQ(Radios(), "000");
    EXPECT_EQ(m_panel->m_CurrentFocusID, SWITCH_WIFI);
    EXPECT_EQ(Selected(), "2");

    // Right goes from WiFi to 3G, where Enter sets bit 6: 0x80 becomes 0xC0. Two steps left reach
    // Bluetooth, where Enter sets bit 1: 0xC0 becomes 0xC2.
    m_panel->Navigate(NAV_KEY_RIGHT);
    m_panel->Navigate(NAV_KEY_ENTER);
    m_panel->Navigate(NAV_KEY_LEFT);
    m_panel->Navigate(NAV_KEY_LEFT);
    m_panel->Navigate(NAV_KEY_ENTER);
    EXPECT_EQ(Writes(), (std::vector<std::string>{ "SetNameSpace(187,0x80)", "SetNameSpace(187,0xC0)",
                                                   "SetNameSpace(187,0xC2)" }));
    EXPECT_EQ(Radios(), "101");
    EXPECT_EQ(Selected(), "1");

    // Showing again reads the byte and puts the focus back on Bluetooth.
    Focus(SWITCH_3G);
    // The byte changes without the panel being told. Its buttons still show "101" until the next
    // Show reads 0x81, which gives "010".
    Notebook::SetNameSpace(NAMESPACE_WIRELESS, 0x81);
    m_panel->Show(0, SW_SHOW);
    EXPECT_EQ(m_panel->m_CurrentFocusID, SWITCH_BT);
    EXPECT_EQ(Selected(), "1");
    EXPECT_EQ(Radios(), "010");
}

TEST_F(PanelTest, FlightModeHoldsTheFocusAndBlinks)
{
    // 0x93 has bits 7, 4, 1 and 0 set. Bit 4 is flight mode, and while it is on the radios look
    // off and disabled whatever their own bits say.
    Open(0x93);   // flight mode on over WiFi and Bluetooth on, 3G radio present
    m_panel->Show(0, SW_SHOW);
    EXPECT_EQ(m_panel->m_CurrentFocusID, SWITCH_FLYMODE);
    EXPECT_EQ(Selected(), "4");
    EXPECT_TRUE(m_panel->m_btnFlyMode.GetOn());
    EXPECT_EQ(Radios(), "---");

    for (int key : { NAV_KEY_LEFT, NAV_KEY_RIGHT }) {
        m_panel->Navigate(key);
        EXPECT_EQ(m_panel->m_CurrentFocusID, SWITCH_FLYMODE);
        // 500 ms is longer than a whole blink, so the last sample shows the state in which the
        // highlight comes to rest.
        Blink blink = WatchBlink(unit::Ms(500));
        EXPECT_GT(blink.offSamples, 0) << "the highlight blinks";
        EXPECT_TRUE(blink.endsOn) << "and ends on";
        EXPECT_FALSE(blink.othersTouched);
        EXPECT_EQ(WatchBlink(unit::Ms(150)).offSamples, 0) << "both blink timers are gone";
    }

    // A click on a disabled radio button: no switch, no focus change, a blink.
    Click(SWITCH_BT);
    // The focus would have gone to Bluetooth if the click had been taken as a normal one.
    EXPECT_EQ(m_panel->m_CurrentFocusID, SWITCH_FLYMODE);
    Blink blink = WatchBlink(unit::Ms(500));
    EXPECT_GT(blink.offSamples, 0);
    EXPECT_TRUE(blink.endsOn);

    // Hovering keeps the focus on flight mode and blinks nothing.
    ::SendMessageW(m_panel->m_hWnd, WM_IMAGEBUTTON_HOVER, IMAGEBUTTON_HOVER_CODE, SWITCH_WIFI);
    EXPECT_EQ(m_panel->m_CurrentFocusID, SWITCH_FLYMODE);
    EXPECT_EQ(WatchBlink(unit::Ms(200)).offSamples, 0);
    EXPECT_TRUE(Writes().empty());

    // A restart 100 ms into a blink begins anew: the first sequence alone would be on for good
    // from 320 ms, the restarted one is off again from 340 to 420 ms.
    m_panel->Navigate(NAV_KEY_RIGHT);
    unit::Pump(unit::Ms(100));
    m_panel->Navigate(NAV_KEY_RIGHT);
    unit::Pump(unit::Ms(250));
    // The samples run from about 350 to 445 ms after the first start. The first sequence alone
    // would be on all that time, so an off sample can only come from the restarted one.
    EXPECT_GT(WatchBlink(unit::Ms(95)).offSamples, 0) << "still blinking 350 ms after the first start";
    EXPECT_TRUE(WatchBlink(unit::Ms(200)).endsOn);

    // Enter ends flight mode: only bit 4 is written, the radios show their bits, the focus stays.
    m_panel->Navigate(NAV_KEY_ENTER);
    // Clearing bit 4 turns 0x93 into 0x83. Bits 1 and 0 were kept during flight mode, so Bluetooth
    // and WiFi come back on, while 3G stays off because bit 6 was never set.
    EXPECT_EQ(Writes(), (std::vector<std::string>{ "SetNameSpace(187,0x83)" }));
    EXPECT_FALSE(m_panel->m_btnFlyMode.GetOn());
    EXPECT_EQ(Radios(), "110");
    EXPECT_EQ(m_panel->m_CurrentFocusID, SWITCH_FLYMODE);
    EXPECT_EQ(Selected(), "4");
}

TEST_F(PanelTest, LeavingFlightModeMidBlinkLeavesOnlyTheFocusedButtonSelected)
{
    // Each road starts a blink in flight mode, ends flight mode and moves the focus away
    // from its button, all well inside the blink's 350 ms.
    const struct { const char* road; int focus; } roads[] = { { "keys", SWITCH_BT }, { "mouse", SWITCH_WIFI } };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        Open(0x93);
        m_panel->Show(0, SW_SHOW);
        if (std::string(r.road) == "keys") {
            m_panel->Navigate(NAV_KEY_LEFT);
            m_panel->Navigate(NAV_KEY_ENTER);
            m_panel->Navigate(NAV_KEY_RIGHT);
        } else {
            Click(SWITCH_BT);   // disabled: a blink
            Click(SWITCH_FLYMODE);
            ::SendMessageW(m_panel->m_hWnd, WM_IMAGEBUTTON_HOVER, IMAGEBUTTON_HOVER_CODE, SWITCH_WIFI);
        }
        ASSERT_FALSE(m_panel->m_btnFlyMode.GetOn());
        ASSERT_EQ(m_panel->m_CurrentFocusID, r.focus);
        const std::string expected = std::to_string(r.focus);
        std::string seen;
        auto end = std::chrono::steady_clock::now() + unit::Ms(500);
        while (std::chrono::steady_clock::now() < end && seen.empty()) {
            unit::Pump(unit::Ms(2));
            if (Selected() != expected)
                seen = Selected();
        }
        EXPECT_EQ(seen, "") << "selected besides the focused button " << expected;
        EXPECT_EQ(Selected(), expected);
    }
}

TEST_F(PanelTest, WithoutItsWindowThePanelTouchesNoOtherWindowAndMakesNoTimer)
{
    // A window of the test's own, shown and fully painted.
    HWND hWitness = ::CreateWindowExW(0, L"STATIC", L"witness", WS_POPUP | WS_VISIBLE, 10, 10, 80, 40, nullptr,
                                      nullptr, nullptr, nullptr);
    ASSERT_NE(hWitness, nullptr);
    unit::Pump(unit::Ms(50));
    ::ValidateRect(hWitness, nullptr);
    unit::Pump(unit::Ms(10));
    MSG msg;

    // The panel's window was never made; in flight mode its buttons are repainted and a key
    // starts the blink.
    Notebook::Reset();
    Notebook::SetNameSpace(NAMESPACE_WIRELESS, 0x93);
    {
        CWireless_control panel;
        panel.InitialAllUI(SWITCH_BT);
        panel.Navigate(NAV_KEY_LEFT);
        panel.Navigate(NAV_KEY_ENTER);
        EXPECT_FALSE(::GetUpdateRect(hWitness, nullptr, FALSE)) << "another window was invalidated";
        int nThreadTimers = 0;
        auto end = std::chrono::steady_clock::now() + unit::Ms(400);
        while (std::chrono::steady_clock::now() < end) {
            // Timer messages only: a pump would take them first. This thread has no other
            // window with a timer.
            while (::PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
                if (msg.hwnd == nullptr) {
                    ++nThreadTimers;
                    ::KillTimer(nullptr, msg.wParam);
                }
            }
            ::Sleep(2);
        }
        EXPECT_EQ(nThreadTimers, 0) << "thread timers were made";
    }
    ::DestroyWindow(hWitness);
}

TEST_F(PanelTest, TurningFlightModeOnWritesOnlyItsBit)
{
    Open(0xC3);   // all three radios on
    m_panel->Show(0, SW_SHOW);
    // Showing the panel puts the focus on Bluetooth, and one step left from there wraps round to
    // flight mode.
    m_panel->Navigate(NAV_KEY_LEFT);
    ASSERT_EQ(m_panel->m_CurrentFocusID, SWITCH_FLYMODE);
    m_panel->Navigate(NAV_KEY_ENTER);
    // Setting bit 4 turns 0xC3 into 0xD3 in a single write. The radios go dark through their look
    // alone, without a write for each of them.
    EXPECT_EQ(Writes(), (std::vector<std::string>{ "SetNameSpace(187,0xD3)" }));
    EXPECT_EQ(Notebook::NameSpace(NAMESPACE_WIRELESS), 0xD3) << "the radios' own bits are unchanged";
    EXPECT_EQ(Radios(), "---");
    EXPECT_TRUE(m_panel->m_btnFlyMode.GetOn());
    EXPECT_EQ(Selected(), "4");

    // A click on the flight-mode button turns it off again; the radios show as read.
    Click(SWITCH_FLYMODE);
    EXPECT_EQ(Writes(), (std::vector<std::string>{ "SetNameSpace(187,0xD3)", "SetNameSpace(187,0xC3)" }));
    // Clearing the same bit restores 0xC3, whose bits 6, 1 and 0 switch all three looks on again.
    EXPECT_EQ(Radios(), "111");
    EXPECT_EQ(Selected(), "4");
}

TEST_F(PanelTest, HoverAndClicksOutsideFlightMode)
{
    // The capture has to exist before Open, because the awaited line is printed while the panel is
    // being made. The process filter keeps out the debug output of other programs.
    harness::DebugCapture capture;
    capture.FilterPid(::GetCurrentProcessId());
    Open(0x80);
    EXPECT_TRUE(capture.WaitForLine("InitialAllUI - m_CurrentFocusID: 1"));

    // Ids outside 1 to 4 wrap round the ring: 0, below Bluetooth, selects flight mode, and 9,
    // above flight mode, selects Bluetooth.
    const struct { LPARAM lParam; int focus; } hovers[] = { { SWITCH_WIFI, 2 }, { SWITCH_3G, 3 }, { SWITCH_FLYMODE, 4 },
                                                            { SWITCH_BT, 1 }, { 0, 4 }, { 9, 1 } };
    for (const auto& h : hovers) {
        ::SendMessageW(m_panel->m_hWnd, WM_IMAGEBUTTON_HOVER, 7, h.lParam);   // wParam is not looked at
        EXPECT_EQ(m_panel->m_CurrentFocusID, h.focus) << "lParam " << h.lParam;
        EXPECT_EQ(Selected(), std::to_string(h.focus));
    }

    // The last hover left the focus on Bluetooth, so the checks below also prove that a click
    // moves the focus to its own button. Bit 6 is set, and 0x80 becomes 0xC0.
    Click(SWITCH_3G);
    EXPECT_EQ(Writes(), (std::vector<std::string>{ "SetNameSpace(187,0xC0)" }));
    EXPECT_EQ(m_panel->m_CurrentFocusID, SWITCH_3G);
    EXPECT_EQ(Radios(), "001");
    Click(SWITCH_BT);
    // The second click builds on the byte left by the first: 0xC0 with bit 1 set is 0xC2, so 3G
    // stays on.
    EXPECT_EQ(Writes().back(), "SetNameSpace(187,0xC2)");
    EXPECT_EQ(Selected(), "1");

    // Enter and Esc reaching the dialog as IDOK and IDCANCEL do nothing; nor does a close request.
    m_panel->Show(0, SW_SHOW);
    ::SendMessageW(m_panel->m_hWnd, WM_COMMAND, IDOK, 0);
    ::SendMessageW(m_panel->m_hWnd, WM_COMMAND, IDCANCEL, 0);
    ::SendMessageW(m_panel->m_hWnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(m_panel->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(m_panel->m_hWnd));
    // Still the two writes of the clicks, so IDOK did not act as Enter on the focused button.
    EXPECT_EQ(Writes().size(), 2u);
}

} // namespace
