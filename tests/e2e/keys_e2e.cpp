// Key dispatch of the running program: the Fn-key table, the synthetic presses and the
// hook's watchdog, driven by posting the events the hook would post.
#include "Harness.h"
#include <gtest/gtest.h>
#include <cstdio>

using namespace harness;

namespace {

class KeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Notebook::Reset();
        ASSERT_TRUE(m_bixo.Start());
        ASSERT_TRUE(m_bixo.WaitForMainWindow());
        m_trace.FilterPid(m_bixo.Pid());
        m_bixo.Sync();
    }
    void TearDown() override
    {
        Program::RunClose();
        m_bixo.WaitForExit();
        Notebook::Reset();
    }

    // The trace lines of one posted key event.
    std::vector<std::string> TraceOf(WPARAM flags, LPARAM scan) { return TraceOfKey(m_bixo, m_trace, flags, scan); }

    DebugCapture m_trace;
    Program m_bixo;
};

using Lines = std::vector<std::string>;

TEST_F(KeysTest, RowsWriteTheirLinesOnlyForTheExactFlags)
{
    struct Case { WPARAM flags; LPARAM scan; Lines trace; };
    const Case cases[] = {
        { 0x81, 0x62, { "Fn+F4 - Volume mute!!!" } },
        { 0x01, 0x62, {} },                                  // Fn+F4 acts at its release only
        { 0x01, 0x64, { "Fn+F5 - Volume down!!!" } },
        { 0x81, 0x64, {} },
        { 0x01, 0x6E, { "Fn+F6 - Volume up!!!" } },
        { 0x81, 0x6E, {} },
        { 0x01, 0x6F, { "Fn+F7 - Brightness Down!!!" } },
        { 0x01, 0x59, { "Fn+F8 - Brightness Up!!!" } },
        { 0x01, 0x04, { "Fn+F12 - Print Screen!!!" } },
        { 0x11, 0x6E, {} },                                  // injected
        { 0x21, 0x6E, {} },                                  // Alt held
        { 0x00, 0x6E, {} },                                  // not extended
        { 0x01, 0x1E, {} },                                  // no row
        { 0x00, 0x01, {} },                                  // Esc with the panel hidden
        { 0x80, 0x01, {} },
        { 0x01, 0x4B, {} }, { 0x01, 0x4D, {} }, { 0x80, 0x1C, {} },   // navigation, panel hidden
        { 0x00, 0x4B, {} }, { 0x00, 0x4D, {} }, { 0x81, 0x1C, {} },   // keypad 4/6, keypad Enter
    };
    for (const Case& c : cases) {
        Lines got = TraceOf(c.flags, c.scan);
        // The level displays write lines of their own after a row's line; only the row's line is compared here.
        Lines rowLines;
        for (const std::string& line : got)
            if (line.rfind("Fn+", 0) == 0)
                rowLines.push_back(line);
        EXPECT_EQ(rowLines, c.trace) << "flags 0x" << std::hex << c.flags << " scan 0x" << c.scan;
    }
}

// The main window's own lines of the wireless key, the re-placement line it writes and the
// panel's line when it shows, without the radio-byte reads of the panel it drives.
Lines WirelessKeyLines(const Lines& lines)
{
    static const char* const own[] = { "Fn+F10 - Wireless Switch!!!", "Machine with 3G SKU\n", "Machine without 3G SKU\n",
                                       "Change Machine with 3G SKU\n", "Change Machine without 3G SKU\n" };
    Lines kept;
    for (const std::string& line : lines) {
        bool keep = line.rfind("OnDisplayResolutionChange", 0) == 0 || line.rfind("InitialAllUI", 0) == 0;
        for (const char* o : own)
            keep = keep || line == o;
        if (keep)
            kept.push_back(line);
    }
    return kept;
}

// The line of a re-placement on this screen.
std::string PlacementLine()
{
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    const int cx = static_cast<int>(mode.dmPelsWidth), cy = static_cast<int>(mode.dmPelsHeight);
    char line[128];
    snprintf(line, sizeof(line), "OnDisplayResolutionChange: CX: %d\t\tCY: %d\nPX: %d\t\tPY: %d\n", cx, cy, cx / 2 - 177,
             2 * cy / 3 - 52);
    return line;
}

TEST_F(KeysTest, WirelessKeyFollowsTheThreeGRadio)
{
    // Started without a 3G radio; the first Fn+F10 after the radio appears re-places the
    // displays, and only then does the panel show.
    const std::string placed = PlacementLine(), shown = "InitialAllUI - m_CurrentFocusID: 1";
    Notebook::SetNameSpace(187, 0x80);
    EXPECT_EQ(WirelessKeyLines(TraceOf(0x01, 0x16)),
              (Lines{ "Fn+F10 - Wireless Switch!!!", "Machine with 3G SKU\n", placed, "Change Machine with 3G SKU\n", shown }));
    // The panel is open now: no re-placement, and the panel is not shown afresh.
    EXPECT_EQ(WirelessKeyLines(TraceOf(0x01, 0x16)), (Lines{ "Fn+F10 - Wireless Switch!!!", "Machine with 3G SKU\n" }));
    // The re-placement hides the open panel, so it shows again in its new place.
    Notebook::SetNameSpace(187, 0x00);
    EXPECT_EQ(WirelessKeyLines(TraceOf(0x01, 0x16)),
              (Lines{ "Fn+F10 - Wireless Switch!!!", "Machine without 3G SKU\n", placed, "Change Machine without 3G SKU\n",
                      shown }));
}

TEST_F(KeysTest, WirelessKeyOnAnOpenPanelMovesTheFocusRightAndLeavesTheLevelDisplays)
{
    // Opened, the panel has its focus on Bluetooth; Fn+F10 again moves it to WiFi, which the
    // Enter key then switches on.
    TraceOf(0x01, 0x16);
    ASSERT_TRUE(IsWindowVisible(FindWindowOf(m_bixo.Pid(), L"Transparent_back_window")));
    TraceOf(0x01, 0x16);
    TraceOf(0x80, 0x1C);
    EXPECT_EQ(Notebook::Calls("SetNameSpace"), Lines{ "SetNameSpace(187,0x01)" }) << "WiFi, the switch right of Bluetooth";

    // The program never shows a level display together with its panel, so a window of the
    // test's own with the backdrop's title stands for the open panel while the volume display
    // shows; the main window looks the panel up by that title.
    TraceOf(0x01, 0x6E);
    const HWND hWndVolume = FindWindowOf(m_bixo.Pid(), L"Volume_control_window");
    ASSERT_TRUE(IsWindowVisible(hWndVolume));
    const HWND hWndStandIn = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC",
                                             L"Transparent_back_window", WS_POPUP | WS_VISIBLE, -50, -50, 10, 10, nullptr,
                                             nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hWndStandIn, nullptr);
    const Lines lines = WirelessKeyLines(TraceOf(0x01, 0x16));
    EXPECT_TRUE(IsWindowVisible(hWndVolume)) << "Fn+F10 on an open panel hides no level display";
    EXPECT_EQ(lines, (Lines{ "Fn+F10 - Wireless Switch!!!", "Machine without 3G SKU\n" }));
    DestroyWindow(hWndStandIn);
}

// Records the key-downs that reach a low-level hook of the test itself.
std::vector<KBDLLHOOKSTRUCT> g_seen;
LRESULT CALLBACK RecordProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN))
        g_seen.push_back(*reinterpret_cast<KBDLLHOOKSTRUCT*>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(KeysTest, SyntheticPressesAreKeyDownsOnly)
{
    HHOOK hHook = SetWindowsHookExW(WH_KEYBOARD_LL, &RecordProc, GetModuleHandleW(nullptr), 0);
    ASSERT_NE(hHook, nullptr);
    struct Case { LPARAM scan; DWORD vk; };
    for (const Case& c : { Case{ 0x04, VK_SNAPSHOT }, Case{ 0x16, 0xD8 } }) {
        g_seen.clear();
        m_bixo.Key(0x01, c.scan);
        m_bixo.Sync();
        WaitFor([] { return !g_seen.empty(); }, 3000ms);
        Pump(200ms);
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0].vkCode, c.vk);
        EXPECT_TRUE(g_seen[0].flags & LLKHF_INJECTED);
    }
    UnhookWindowsHookEx(hHook);
}

TEST_F(KeysTest, WatchdogReinstallsTheHookTenSecondsAfterAnUnmatchedEvent)
{
    const std::string restart = "KBHook - Restart\n";
    // An unmatched event, then a matched one: the matched one leaves the watchdog running.
    m_trace.Clear();
    auto t0 = std::chrono::steady_clock::now();
    m_bixo.Key(0x00, 0x1E);
    Pump(3000ms);
    m_bixo.Key(0x00, 0x01);   // Esc with the panel hidden: a row, so no re-arm
    ASSERT_TRUE(m_trace.WaitForLine(restart, 15000ms));
    auto firstRestart = std::chrono::steady_clock::now() - t0;
    EXPECT_LT(firstRestart, 12500ms);
    EXPECT_GT(firstRestart, 9000ms);
    EXPECT_EQ(m_trace.Count(restart), 1u);

    // Two unmatched events 3 s apart: the second starts the 10 s again.
    m_trace.Clear();
    t0 = std::chrono::steady_clock::now();
    m_bixo.Key(0x80, 0x01);   // Esc release: no row
    Pump(3000ms);
    m_bixo.Key(0x11, 0x6E);   // injected: no row
    ASSERT_TRUE(m_trace.WaitForLine(restart, 16000ms));
    EXPECT_GT(std::chrono::steady_clock::now() - t0, 12000ms);
    EXPECT_EQ(m_trace.Count(restart), 1u);

    // An expiry while a display or the panel shows leaves the hook alone: the window's own
    // hide hands it back. Each window is kept showing past the expiry by keys of rows, which
    // leave the watchdog running.
    const std::string kbRestart = "\n\n\t\tOnKBRestartNotify - Restart\n";
    struct Shown { const char* what; const wchar_t* title; LPARAM showScan; LPARAM keepScan; };
    const Shown windows[] = {
        { "volume display", L"Volume_control_window", 0x6E, 0x6E },
        { "brightness display", L"Brightness_control_window", 0x6F, 0x6F },
        { "wireless panel", L"Transparent_back_window", 0x16, 0x4B },   // kept open by the Left arrow
    };
    for (const Shown& w : windows) {
        SCOPED_TRACE(w.what);
        const HWND hWnd = FindWindowOf(m_bixo.Pid(), w.title);
        m_bixo.Key(0x01, w.showScan);
        m_bixo.Sync();
        ASSERT_TRUE(IsWindowVisible(hWnd));
        Pump(200ms);   // the panel's synthetic 0xD8 press comes back through the hook first
        m_trace.Clear();
        t0 = std::chrono::steady_clock::now();
        m_bixo.Key(0x00, 0x1E);
        while (std::chrono::steady_clock::now() - t0 < 11000ms) {
            Pump(1500ms);
            m_bixo.Key(0x01, w.keepScan);
            m_bixo.Sync();
            ASSERT_TRUE(IsWindowVisible(hWnd));
        }
        EXPECT_EQ(m_trace.Count(restart), 0u) << "the watchdog re-installed the hook under a showing window";
        EXPECT_TRUE(m_trace.WaitForLine(kbRestart, 4000ms));
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(hWnd); }, 5000ms));
    }
}

TEST_F(KeysTest, CloseRequestRemovesTheHookAndSwitchesOffButTheProgramStays)
{
    size_t before = Notebook::Calls().size();
    m_bixo.Send(WM_CLOSE);
    std::vector<std::string> calls = Notebook::Calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
              std::vector<std::string>{ "EnableHotKey(0)" });
    EXPECT_TRUE(IsWindow(m_bixo.MainWindow()));
    EXPECT_TRUE(m_bixo.Running());
    // The hook is gone, so the quit sequence leaves the hotkey function alone.
    before = calls.size();
    m_bixo.Send(0x8078);
    ASSERT_TRUE(m_bixo.WaitForExit());
    calls = Notebook::Calls();
    EXPECT_EQ(calls.size(), before);
}

} // namespace
