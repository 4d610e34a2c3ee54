// The wireless panel of the running program: Fn+F10 opens backdrop and panel where the 3G
// state puts them, the real arrow keys, Enter, Esc and mouse drive it, and it hides itself
// 3 s after the last activity, or at once on Esc or a display change.
#include "Harness.h"
#include "art_geometry.h"
#include "resource.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace harness;

namespace {

constexpr int kNamespaceWireless = 187;
constexpr BYTE kBitWifi = 0x01, kBitBt = 0x02, kBitFlightMode = 0x10, kBit3GSku = 0x80;
constexpr WPARAM kExtPress = 0x01;
constexpr LPARAM kScanFn10 = 0x16;
constexpr const char* kRestartLine = "\n\n\t\tOnKBRestartNotify - Restart\n";

// Button places in the panel, as (x, y) of the 64 x 64 frame's top-left corner.
struct Place { int x, y; };
constexpr Place kBt = { 20, 21 }, kWifi = { 95, 21 }, k3G = { 175, 21 };
constexpr Place kFly3G = { 268, 21 }, kFlyNo3G = { 191, 21 };
constexpr int kFrame = 64;

// How long backdrop and panel may take to go once hidden, far above what the display's window
// manager takes to answer Wine's unmap (without one, Wine would wait 2 s for each).
constexpr Ms kHideTimeout = 5000ms;

constexpr COLORREF kWhite = RGB(255, 255, 255), kGrey = RGB(128, 128, 128);

RECT WindowRect(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return rc;
}

// Pixels of one colour within the w x h area at (left, top) of the screen.
int CountColour(const Screenshot& shot, int left, int top, int w, int h, COLORREF colour)
{
    int n = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x)
            n += shot.Pixel(x, y) == colour;
    return n;
}

// What a button shows on the screen: the icon's colour, and whether the selection outline is there.
struct Look
{
    bool whiteIcon;
    bool greyIcon;
    bool outline;
};

Look LookAt(const Screenshot& shot, POINT origin, Place place)
{
    const int left = origin.x + place.x, top = origin.y + place.y;
    // The icon lies inside the frame; the outline runs 1 to 3 pixels from its edge.
    Look look;
    look.whiteIcon = CountColour(shot, left + 8, top + 8, kFrame - 16, kFrame - 16, kWhite) > 40;
    look.greyIcon = CountColour(shot, left + 8, top + 8, kFrame - 16, kFrame - 16, kGrey) > 40;
    look.outline = CountColour(shot, left, top + 20, 4, 24, kWhite) > 10 &&
                   CountColour(shot, left + kFrame - 4, top + 20, 4, 24, kWhite) > 10;
    return look;
}

std::string Describe(const Look& l)
{
    return std::string(l.whiteIcon ? "white" : "") + (l.greyIcon ? "grey" : "") + (l.outline ? "+outline" : "");
}

// On the screen, a panel just opened with every radio off: the separator of the backdrop, the
// radio buttons off in grey with the focus on Bluetooth, the flight-mode button off, and the
// 3G button only with a radio.
void ExpectFreshPanelOnScreen(const Screenshot& shot, POINT origin, bool has3G)
{
    const int separatorX = origin.x + (has3G ? art_geometry::kSeparatorX3G : art_geometry::kSeparatorXNo3G);
    EXPECT_EQ(shot.Pixel(separatorX, origin.y + 50), kGrey);
    EXPECT_EQ(shot.Pixel(separatorX + 3, origin.y + 50), RGB(0, 0, 0));
    Look bt = LookAt(shot, origin, kBt);
    EXPECT_TRUE(bt.greyIcon && bt.outline && !bt.whiteIcon) << "Bluetooth: " << Describe(bt);
    Look wifi = LookAt(shot, origin, kWifi);
    EXPECT_TRUE(wifi.greyIcon && !wifi.outline) << "WiFi: " << Describe(wifi);
    Look fly = LookAt(shot, origin, has3G ? kFly3G : kFlyNo3G);
    EXPECT_TRUE(fly.greyIcon && !fly.outline) << "flight mode: " << Describe(fly);
    if (has3G) {
        Look g3 = LookAt(shot, origin, k3G);
        EXPECT_TRUE(g3.greyIcon) << "3G: " << Describe(g3);
    }
}

// Records the key-downs that reach a low-level hook of the test itself.
std::vector<KBDLLHOOKSTRUCT> g_keyDowns;
LRESULT CALLBACK RecordKeyDowns(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN))
        g_keyDowns.push_back(*reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class WirelessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        ASSERT_TRUE(EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode));
        m_cx = static_cast<int>(mode.dmPelsWidth);
        m_cy = static_cast<int>(mode.dmPelsHeight);
        // Out of the panel's way, and not resting on it.
        RunUnix("xdotool mousemove --sync 5 5");
    }
    void TearDown() override
    {
        if (m_bixo.Running()) {
            Program::RunClose();
            m_bixo.WaitForExit();
        }
        Notebook::Reset();
    }

    void Start(BYTE radioByte)
    {
        Notebook::Reset();
        Notebook::SetNameSpace(kNamespaceWireless, radioByte);
        ASSERT_TRUE(m_bixo.Start());
        ASSERT_TRUE(m_bixo.WaitForMainWindow());
        m_trace.FilterPid(m_bixo.Pid());
        m_hWndBack = FindWindowOf(m_bixo.Pid(), L"Transparent_back_window");
        m_hWndPanel = FindWindowOf(m_bixo.Pid(), L"Transparent_control_window");
        ASSERT_NE(m_hWndBack, nullptr);
        ASSERT_NE(m_hWndPanel, nullptr);
    }
    // The top-left corner of backdrop and panel for the 3G state.
    POINT Origin(bool has3G) const { return { m_cx / 2 - 177 + (has3G ? 0 : 38), (2 * m_cy) / 3 - 52 }; }
    bool Shown() const { return IsWindowVisible(m_hWndBack) && IsWindowVisible(m_hWndPanel); }
    bool Hidden() const { return !IsWindowVisible(m_hWndBack) && !IsWindowVisible(m_hWndPanel); }
    void PressFn10()
    {
        m_bixo.Key(kExtPress, kScanFn10);
        m_bixo.Sync();
    }
    // Fn+F10, until the window manager has mapped backdrop and panel where it keeps them.
    void OpenPanel()
    {
        PressFn10();
        ASSERT_TRUE(WaitFor([&] { return Shown(); }, 3000ms));
        ASSERT_TRUE(WaitForWindowManager(m_bixo, m_hWndBack));
        ASSERT_TRUE(WaitForWindowManager(m_bixo, m_hWndPanel));
        Pump(200ms);   // the first paint of the buttons
    }
    static void Keys(const std::string& keys)
    {
        ASSERT_EQ(RunUnix("xdotool key --delay 60 " + keys), 0);
    }
    static void MouseTo(int x, int y)
    {
        RunUnix("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
    }
    // Where on the screen the middle of a button lies.
    static POINT Middle(POINT origin, Place place) { return { origin.x + place.x + kFrame / 2, origin.y + place.y + kFrame / 2 }; }

    DebugCapture m_trace;
    Program m_bixo;
    int m_cx = 0, m_cy = 0;
    HWND m_hWndBack = nullptr, m_hWndPanel = nullptr;
};

TEST_F(WirelessTest, Fn10OpensBackdropAndPanelWhereThe3GStatePutsThem)
{
    HHOOK hHook = SetWindowsHookExW(WH_KEYBOARD_LL, &RecordKeyDowns, GetModuleHandleW(nullptr), 0);
    ASSERT_NE(hHook, nullptr);
    const struct { BYTE radioByte; bool has3G; } cases[] = { { kBit3GSku, true }, { 0x00, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.has3G ? "with a 3G radio" : "without a 3G radio");
        Start(c.radioByte);
        EXPECT_TRUE(Hidden());
        g_keyDowns.clear();
        OpenPanel();

        // The program's own key-down of virtual key 0xD8 comes back through the hook.
        Pump(100ms);
        bool sawD8 = false;
        for (const KBDLLHOOKSTRUCT& k : g_keyDowns)
            sawD8 |= k.vkCode == 0xD8 && (k.flags & LLKHF_INJECTED) != 0;
        EXPECT_TRUE(sawD8);

        const POINT origin = Origin(c.has3G);
        if (m_cx == 1920 && m_cy == 1080) {
            EXPECT_EQ(origin.x, c.has3G ? 783 : 821);
            EXPECT_EQ(origin.y, 668);
        }
        RECT back = WindowRect(m_hWndBack), panel = WindowRect(m_hWndPanel);
        EXPECT_EQ(back.left, origin.x);
        EXPECT_EQ(back.top, origin.y);
        EXPECT_EQ(back.right - back.left, c.has3G ? 355 : 278);
        EXPECT_EQ(back.bottom - back.top, 105);
        EXPECT_EQ(panel.left, origin.x);
        EXPECT_EQ(panel.top, origin.y);
        EXPECT_NE(GetWindowLongPtrW(m_hWndBack, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        EXPECT_NE(GetWindowLongPtrW(m_hWndPanel, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

        Screenshot shot;
        ExpectFreshPanelOnScreen(shot, origin, c.has3G);
        // Without a 3G radio its button is parked far outside the panel.
        const struct { int id; Place place; } buttons[] = {
            { IDC_BT, kBt }, { IDC_WIFI, kWifi }, { IDC_3G, c.has3G ? k3G : Place{ 666, 666 } },
            { IDC_FLYMODE, c.has3G ? kFly3G : kFlyNo3G } };
        for (const auto& b : buttons) {
            RECT rc = WindowRect(GetDlgItem(m_hWndPanel, b.id));
            EXPECT_EQ(rc.left - origin.x, b.place.x) << "button " << b.id;
            EXPECT_EQ(rc.top - origin.y, b.place.y) << "button " << b.id;
            EXPECT_EQ(rc.right - rc.left, kFrame);
        }
        if (HasFailure())
            shot.SavePng(L"wireless_open.png");

        Program::RunClose();
        m_bixo.WaitForExit();
    }
    UnhookWindowsHookEx(hHook);
}

TEST_F(WirelessTest, ArrowsAndEnterFromTheKeyboardMoveTheFocusAndToggleOneRadio)
{
    FocusWindow focus;
    const BYTE before = kBit3GSku | kBitBt;
    Start(before);
    OpenPanel();
    m_trace.Clear();

    // Right twice, Left once: WiFi; Enter (acting at its release) switches WiFi on.
    Keys("Right Right Left Return");
    ASSERT_TRUE(m_trace.WaitForLine("Bixo Set Switch Wireless [ulSetData] = 0x83", 3000ms));
    m_bixo.Sync();
    const BYTE after = Notebook::NameSpace(kNamespaceWireless);
    EXPECT_EQ(after ^ before, kBitWifi) << "exactly one bit changes";
    EXPECT_EQ(Notebook::Calls("SetNameSpace"), (std::vector<std::string>{ "SetNameSpace(187,0x83)" }));

    Pump(200ms);
    Screenshot shot;
    const POINT origin = Origin(true);
    Look wifi = LookAt(shot, origin, kWifi);
    EXPECT_TRUE(wifi.whiteIcon && wifi.outline) << "WiFi shows on and focused: " << Describe(wifi);
    Look bt = LookAt(shot, origin, kBt);
    EXPECT_TRUE(bt.whiteIcon && !bt.outline) << "Bluetooth on, not focused: " << Describe(bt);
    if (HasFailure())
        shot.SavePng(L"wireless_keys.png");

    // Right from WiFi with a 3G radio: 3G; Enter switches it on, and only its bit goes.
    Keys("Right Return");
    ASSERT_TRUE(m_trace.WaitForLine("Bixo Set Switch Wireless [ulSetData] = 0xc3", 3000ms));
    EXPECT_EQ(Notebook::Calls("SetNameSpace"),
              (std::vector<std::string>{ "SetNameSpace(187,0x83)", "SetNameSpace(187,0xC3)" }));
    EXPECT_TRUE(Shown()) << "the keys keep the panel open";

    // Fn+F10 leaves the keyboard focus on the backdrop, whose dialog manager turns Enter into
    // OK and Esc into Cancel: neither may close the backdrop alone and leave the panel standing.
    // The keys go to the backdrop itself, as they would with the focus on it; the hook sees none.
    for (WPARAM vk : { VK_RETURN, VK_ESCAPE }) {
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC));
        PostMessageW(m_hWndBack, WM_KEYDOWN, vk, 1 | (scan << 16));
        PostMessageW(m_hWndBack, WM_KEYUP, vk, 1 | (scan << 16) | (LPARAM(3) << 30));
        m_bixo.Sync();
        EXPECT_TRUE(Shown()) << (vk == VK_RETURN ? "Enter" : "Esc") << " on the backdrop";
    }
    EXPECT_EQ(Notebook::Calls("SetNameSpace").size(), 2u);
}

TEST_F(WirelessTest, ClickOnFlightModeTurnsItOnAndTheRadiosShowDisabledAndOff)
{
    const BYTE before = kBit3GSku | kBitBt | kBitWifi;
    Start(before);
    OpenPanel();
    const POINT origin = Origin(true);
    Screenshot open;
    EXPECT_TRUE(LookAt(open, origin, kBt).whiteIcon);
    EXPECT_TRUE(LookAt(open, origin, kWifi).whiteIcon);

    const POINT fly = Middle(origin, kFly3G);
    ASSERT_EQ(RunUnix("xdotool mousemove --sync " + std::to_string(fly.x) + " " + std::to_string(fly.y) + " click 1"), 0);
    ASSERT_TRUE(WaitFor([&] { return Notebook::NameSpace(kNamespaceWireless) != before; }, 3000ms));
    m_bixo.Sync();
    EXPECT_EQ(Notebook::NameSpace(kNamespaceWireless), before | kBitFlightMode) << "only the flight-mode bit";
    EXPECT_EQ(Notebook::Calls("SetNameSpace"), (std::vector<std::string>{ "SetNameSpace(187,0x93)" }));

    MouseTo(5, 5);
    Pump(300ms);
    Screenshot shot;
    for (Place p : { kBt, kWifi, k3G }) {
        Look radio = LookAt(shot, origin, p);
        EXPECT_TRUE(radio.greyIcon && !radio.whiteIcon && !radio.outline)
            << "radio at " << p.x << " disabled and off: " << Describe(radio);
    }
    Look flight = LookAt(shot, origin, kFly3G);
    EXPECT_TRUE(flight.whiteIcon && flight.outline) << "flight mode on and focused: " << Describe(flight);
    if (HasFailure())
        shot.SavePng(L"wireless_flight.png");

    // Clicking a disabled radio changes nothing in the driver.
    const POINT bt = Middle(origin, kBt);
    RunUnix("xdotool mousemove --sync " + std::to_string(bt.x) + " " + std::to_string(bt.y) + " click 1");
    Pump(500ms);
    m_bixo.Sync();
    EXPECT_EQ(Notebook::Calls("SetNameSpace").size(), 1u);
}

TEST_F(WirelessTest, EscHidesAtOnceAndOnlyTheTimerTellsTheMainWindow)
{
    FocusWindow focus;
    Start(kBit3GSku);
    OpenPanel();
    m_trace.Clear();
    Keys("Escape");
    EXPECT_TRUE(WaitFor([&] { return Hidden(); }, 500ms)) << "Esc hides at once";
    Pump(3500ms);
    EXPECT_EQ(m_trace.Count(kRestartLine), 0u) << "hiding on Esc sends no WM_KB_RESTART";

    // Left alone, the panel hides 3 s after it was shown, telling the main window first; the
    // line dates the expiry, whatever time Wine takes to unmap the windows after it.
    m_trace.Clear();
    const auto pressed = std::chrono::steady_clock::now();
    PressFn10();
    const auto handled = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] { return Shown(); }, 3000ms));
    ASSERT_TRUE(m_trace.WaitForLine(kRestartLine, 5000ms));
    const auto expired = std::chrono::steady_clock::now();
    EXPECT_GE(expired - pressed, 2980ms);
    EXPECT_LE(expired - handled, 3400ms) << "the backdrop hides after 3000 ms";
    EXPECT_TRUE(WaitFor([&] { return Hidden(); }, kHideTimeout));
}

TEST_F(WirelessTest, MovingTheMouseOverAButtonKeepsItOpenAndARestingMouseLetsItHide)
{
    Start(kBit3GSku);
    OpenPanel();
    m_trace.Clear();
    const POINT wifi = Middle(Origin(true), kWifi);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; std::chrono::steady_clock::now() - start < 5000ms; ++i) {
        MouseTo(wifi.x + (i % 2 ? 6 : -6), wifi.y + (i % 3) * 4);
        Pump(400ms);
    }
    EXPECT_TRUE(Shown()) << "5 s of movement over a button";
    EXPECT_EQ(m_trace.Count(kRestartLine), 0u);

    // The pointer rests on the button from now on: one more hover, then nothing.
    const auto restingSince = std::chrono::steady_clock::now();
    ASSERT_TRUE(m_trace.WaitForLine(kRestartLine, 5000ms));
    // The last move came up to one 400 ms pause before the pointer counted as resting.
    const auto ms = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - restingSince).count();
    EXPECT_GE(ms, 2400);
    EXPECT_LE(ms, 3800);
    EXPECT_TRUE(WaitFor([&] { return Hidden(); }, kHideTimeout));
    MouseTo(5, 5);
}

TEST_F(WirelessTest, DisplayChangeHidesTheShownPanel)
{
    Start(kBit3GSku);
    OpenPanel();
    m_trace.Clear();
    const auto shownAt = std::chrono::steady_clock::now();
    m_bixo.Post(WM_DISPLAYCHANGE, 24, MAKELPARAM(m_cx, m_cy));
    m_bixo.Sync();
    EXPECT_TRUE(Hidden());
    for (HWND hWndButton = GetWindow(m_hWndPanel, GW_CHILD); hWndButton != nullptr;
         hWndButton = GetWindow(hWndButton, GW_HWNDNEXT))
        EXPECT_FALSE(IsWindowVisible(hWndButton));
    const POINT origin = Origin(true);
    RECT back = WindowRect(m_hWndBack);
    EXPECT_EQ(back.left, origin.x);
    EXPECT_EQ(back.right - back.left, 355);

    // The timer of that showing still runs out: it tells the main window, and hides again.
    ASSERT_TRUE(m_trace.WaitForLine(kRestartLine, 5000ms));
    const auto ms = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - shownAt).count();
    EXPECT_GE(ms, 2700);
    EXPECT_TRUE(Hidden());

    // Shown again, it stands where it belongs.
    OpenPanel();
    EXPECT_EQ(WindowRect(m_hWndPanel).left, origin.x);
}

// As on a desktop, the window manager stacks the windows that Wine hands it, and it puts the
// window it maps last on top unless it knows that the window belongs under another one.
TEST_F(WirelessTest, TheButtonsLieOnTheBackdropAndStayThereWhenThePlateIsClicked)
{
    ASSERT_TRUE(WindowManagerAnswers()) << "the display has no window manager";
    Start(kBit3GSku);
    OpenPanel();
    const POINT origin = Origin(true);
    {
        Screenshot shot;
        ExpectFreshPanelOnScreen(shot, origin, true);
        if (HasFailure())
            shot.SavePng(L"wireless_wm_open.png");
    }

    // A click on the plate below the WiFi button, where the panel lets the mouse through:
    // the window manager raises the backdrop, and must raise the panel with it.
    const int x = origin.x + kWifi.x + kFrame / 2, y = origin.y + 97;
    ASSERT_EQ(RunUnix("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
    Pump(300ms);
    ASSERT_TRUE(Shown());
    Screenshot shot;
    ExpectFreshPanelOnScreen(shot, origin, true);
    if (HasFailure())
        shot.SavePng(L"wireless_wm_click.png");
    MouseTo(5, 5);
}

} // namespace
