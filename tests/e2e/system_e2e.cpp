// The running program's answers to the system: power and session events, display changes,
// the end of the session and the quit request. Wine sends none of these itself, so the test
// sends the messages the system would send and reads the simulated driver's call record.
#include "Harness.h"
#include <gtest/gtest.h>
#include <cstdio>

using namespace harness;

namespace {

using Calls = std::vector<std::string>;

constexpr UINT kAppClose = 0x8078;   // WM_HOTKEY_APP_CLOSE
constexpr int kSuspendState = 190;
const std::string kRestartLine = "\n\n\t\tOnKBRestartNotify - Restart\n";

// The calls recorded after the first `from` calls.
Calls CallsSince(size_t from, const std::string& prefix = "")
{
    Calls all = Notebook::Calls();
    Calls tail;
    for (size_t i = from; i < all.size(); ++i)
        if (all[i].rfind(prefix, 0) == 0)
            tail.push_back(all[i]);
    return tail;
}

void SetPolicyByte4(BYTE value)
{
    BYTE policy[80] = {};
    policy[4] = value;
    Notebook::SetPolicy(policy, sizeof(policy));
}

class SystemTest : public ::testing::Test
{
protected:
    void SetUp() override { Notebook::Reset(); }
    void TearDown() override
    {
        if (m_bixo.Running()) {
            Program::RunClose();
            m_bixo.WaitForExit();
        }
        Notebook::Reset();
    }

    void Start()
    {
        ASSERT_TRUE(m_bixo.Start());
        ASSERT_TRUE(m_bixo.WaitForMainWindow());
        m_trace.FilterPid(m_bixo.Pid());
        m_bixo.Sync();
    }

    // Sends one message and returns its result with the driver calls it caused.
    std::pair<LRESULT, Calls> SendAndRecord(UINT message, WPARAM wParam, const std::string& prefix = "")
    {
        size_t before = Notebook::Calls().size();
        LRESULT result = m_bixo.Send(message, wParam, 0);
        return { result, CallsSince(before, prefix) };
    }

    // Posts one key message to the main window as the keyboard queues it while Alt is held, and
    // returns the driver calls it caused. Posted, it goes through the program's message loop,
    // which a sent one would skip. The program asks its thread's key state, so the Alt is held
    // for real, by an injected key, and the message carries it too (the context code, bit 29).
    // A focused window of the test's own takes the Alt: sent to a window of the program's, the
    // Alt would wait in the program's queue behind the posted message, and its key state would
    // show Alt only after the message.
    Calls PostWithAltHeldAndRecord(UINT message, WPARAM vk, const std::string& prefix = "")
    {
        FocusWindow focus;
        EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == focus.Handle(); }, 3000ms)) << "the test's window did not take the keyboard";
        size_t before = Notebook::Calls().size();
        EXPECT_TRUE(HoldAlt(true)) << "Alt did not go down";
        EXPECT_TRUE(WaitFor([&] { return !focus.Keys().empty(); }, 3000ms)) << "the Alt went elsewhere";
        const LPARAM lParam = 1 | (static_cast<LPARAM>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC)) << 16) |
                              (LPARAM(1) << 29);
        EXPECT_TRUE(m_bixo.Post(message, vk, lParam));
        EXPECT_TRUE(m_bixo.Sync());
        EXPECT_TRUE(HoldAlt(false)) << "Alt did not come up";
        return CallsSince(before, prefix);
    }

    // Presses or releases Alt and waits until the desktop's key state shows it.
    static bool HoldAlt(bool down)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = VK_MENU;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_MENU, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        return SendInput(1, &input, sizeof(input)) == 1 &&
               WaitFor([&] { return (GetAsyncKeyState(VK_MENU) < 0) == down; }, 3000ms);
    }

    DebugCapture m_trace;
    Program m_bixo;
};

TEST_F(SystemTest, HotKeyFunctionFollowsPowerAndSessionEvents)
{
    Start();
    EXPECT_EQ(Notebook::Calls("EnableHotKey"), (Calls{ "EnableHotKey(1)", "EnableHotKey(1)" }));   // policy, window

    // In this order on one running program: the hook state that log-off asks about is changed
    // by the rows before it.
    struct Row { const char* what; UINT message; WPARAM code; LRESULT result; Calls calls; bool postedWithAlt = false; };
    const Calls on = { "EnableHotKey(1)" }, off = { "EnableHotKey(0)" }, none = {};
    const Row rows[] = {
        { "query suspend",          WM_POWERBROADCAST, 0x0000, TRUE, off },
        { "query suspend failed",   WM_POWERBROADCAST, 0x0002, TRUE, on },
        { "suspend",                WM_POWERBROADCAST, 0x0004, TRUE, none },
        { "resume suspend",         WM_POWERBROADCAST, 0x0007, TRUE, on },
        { "resume automatic",       WM_POWERBROADCAST, 0x0012, TRUE, on },
        { "query standby",          WM_POWERBROADCAST, 0x0001, TRUE, none },
        { "query standby failed",   WM_POWERBROADCAST, 0x0003, TRUE, none },
        { "standby",                WM_POWERBROADCAST, 0x0005, TRUE, none },
        { "resume critical",        WM_POWERBROADCAST, 0x0006, TRUE, none },
        { "resume standby",         WM_POWERBROADCAST, 0x0008, TRUE, none },
        { "battery low",            WM_POWERBROADCAST, 0x0009, TRUE, none },
        { "power status change",    WM_POWERBROADCAST, 0x000A, TRUE, none },
        { "OEM event",              WM_POWERBROADCAST, 0x000B, TRUE, none },
        { "power setting change",   WM_POWERBROADCAST, 0x8013, TRUE, none },
        { "console connect",        WM_WTSSESSION_CHANGE, 1, 0, on },
        { "remote connect",         WM_WTSSESSION_CHANGE, 3, 0, none },
        { "remote disconnect",      WM_WTSSESSION_CHANGE, 4, 0, none },
        { "log-on",                 WM_WTSSESSION_CHANGE, 5, 0, none },
        { "lock",                   WM_WTSSESSION_CHANGE, 7, 0, off },
        { "unlock",                 WM_WTSSESSION_CHANGE, 8, 0, on },
        { "log-off, hooked",        WM_WTSSESSION_CHANGE, 6, 0, off },
        { "code 0",                 WM_WTSSESSION_CHANGE, 0, 0, none },
        { "code 9",                 WM_WTSSESSION_CHANGE, 9, 0, none },
        { "code 11",                WM_WTSSESSION_CHANGE, 11, 0, none },
        { "console disconnect",     WM_WTSSESSION_CHANGE, 2, 0, none },
        { "log-off, unhooked",      WM_WTSSESSION_CHANGE, 6, 0, none },
        { "lock, unhooked",         WM_WTSSESSION_CHANGE, 7, 0, off },
        { "unlock hooks again",     WM_WTSSESSION_CHANGE, 8, 0, on },
        { "log-off after unlock",   WM_WTSSESSION_CHANGE, 6, 0, off },
        { "console disconnect",     WM_WTSSESSION_CHANGE, 2, 0, none },
        { "console connect hooks",  WM_WTSSESSION_CHANGE, 1, 0, on },
        { "log-off after connect",  WM_WTSSESSION_CHANGE, 6, 0, off },
        { "re-enable timer",        WM_TIMER, 9, 0, on },   // after its 2000 ms wait
        { "close",                  WM_CLOSE, 0, 0, off },
        { "log-off after close",    WM_WTSSESSION_CHANGE, 6, 0, none },
        { "unlock after close",     WM_WTSSESSION_CHANGE, 8, 0, on },
        // Posted with Alt held: the platform's own handling would make a close of it, and the
        // main window consumes it first. Last, as its Alt, a key without a row, arms the watchdog.
        { "Alt+F4",                 WM_SYSKEYDOWN, VK_F4, 0, none, true },
    };
    for (const Row& row : rows) {
        if (row.postedWithAlt) {
            EXPECT_EQ(PostWithAltHeldAndRecord(row.message, row.code, "EnableHotKey"), row.calls) << row.what;
            continue;
        }
        auto [result, calls] = SendAndRecord(row.message, row.code, "EnableHotKey");
        EXPECT_EQ(calls, row.calls) << row.what;
        EXPECT_EQ(result, row.result) << row.what;
    }
    EXPECT_TRUE(m_bixo.Running());
    EXPECT_TRUE(IsWindow(m_bixo.MainWindow()));
}

TEST_F(SystemTest, SuspendSavesTheStateByteAndTheAutomaticResumeWritesItBack)
{
    Notebook::SetNameSpace(kSuspendState, 0xB7);
    Start();
    // No suspend yet: the saved byte is the 0 of the start.
    EXPECT_EQ(SendAndRecord(WM_POWERBROADCAST, 0x12).second, (Calls{ "SetNameSpace(190,0x00)", "EnableHotKey(1)" }));
    EXPECT_EQ(Notebook::NameSpace(kSuspendState), 0x00);

    Notebook::SetNameSpace(kSuspendState, 0xB7);
    EXPECT_EQ(SendAndRecord(WM_POWERBROADCAST, 0x04).second, (Calls{ "GetNameSpace(190)=0xB7", "SetNameSpace(190,0xB4)" }));
    EXPECT_EQ(Notebook::NameSpace(kSuspendState), 0xB4);

    // Whatever the byte became meanwhile, each automatic resume writes the saved one back whole.
    for (BYTE meanwhile : { 0x03, 0x00 }) {
        Notebook::SetNameSpace(kSuspendState, meanwhile);
        EXPECT_EQ(SendAndRecord(WM_POWERBROADCAST, 0x12).second, (Calls{ "SetNameSpace(190,0xB7)", "EnableHotKey(1)" }));
        EXPECT_EQ(Notebook::NameSpace(kSuspendState), 0xB7);
    }
    // The resume from a user's action touches no byte.
    EXPECT_EQ(SendAndRecord(WM_POWERBROADCAST, 0x07).second, (Calls{ "EnableHotKey(1)" }));

    // A new suspend saves afresh.
    Notebook::SetNameSpace(kSuspendState, 0x43);
    EXPECT_EQ(SendAndRecord(WM_POWERBROADCAST, 0x04).second, (Calls{ "GetNameSpace(190)=0x43", "SetNameSpace(190,0x40)" }));
    EXPECT_EQ(SendAndRecord(WM_POWERBROADCAST, 0x12).second, (Calls{ "SetNameSpace(190,0x43)", "EnableHotKey(1)" }));
}

// The re-placement lines that the reposition timer writes.
size_t RepositionRounds(const DebugCapture& trace)
{
    return trace.Count("OnTimer()_0\n");
}

TEST_F(SystemTest, ResumeAndConsoleConnectReplaceTheDisplaysForAboutTwoSeconds)
{
    Start();
    struct Case { const char* what; UINT message; WPARAM code; const char* line; };
    const Case cases[] = {
        { "resume suspend", WM_POWERBROADCAST, 0x0007, "PBT_APMRESUMESUSPEND\n" },
        { "console connect", WM_WTSSESSION_CHANGE, 1, "WTS_CONSOLE_CONNECT\n" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace.Clear();
        auto t0 = std::chrono::steady_clock::now();
        m_bixo.Send(c.message, c.code);
        EXPECT_TRUE(m_trace.WaitForLine(c.line, 2000ms));
        EXPECT_EQ(m_trace.Count(c.line), 1u);
        EXPECT_EQ(RepositionRounds(m_trace), 0u);
        ASSERT_TRUE(m_trace.WaitForLine("OnTimer()_0\n", 3000ms));
        EXPECT_GT(std::chrono::steady_clock::now() - t0, 900ms);
        Pump(2500ms);
        // The second expiry of timer 0 and the one of timer 1 fall together: one or two rounds.
        size_t rounds = RepositionRounds(m_trace);
        EXPECT_GE(rounds, 1u);
        EXPECT_LE(rounds, 2u);
        Pump(1500ms);
        EXPECT_EQ(RepositionRounds(m_trace), rounds) << "the timers were not stopped";
    }
    // Other power and session events start no timer.
    m_trace.Clear();
    m_bixo.Send(WM_POWERBROADCAST, 0x12);
    m_bixo.Send(WM_WTSSESSION_CHANGE, 8);
    Pump(1500ms);
    EXPECT_EQ(RepositionRounds(m_trace), 0u);
}

TEST_F(SystemTest, RepositionTimerTakesUpTheThreeGStateSoFn10SeesNoChange)
{
    Start();   // without a 3G radio
    Notebook::SetNameSpace(187, 0x80);
    m_trace.Clear();
    m_bixo.Send(WM_WTSSESSION_CHANGE, 1);   // console connect starts the reposition timers
    ASSERT_TRUE(m_trace.WaitForLine("OnTimer()_0\n", 3000ms));
    m_bixo.Sync();
    m_trace.Clear();
    m_bixo.Key(0x01, 0x16);   // Fn+F10
    m_bixo.Sync();
    EXPECT_TRUE(m_trace.WaitForLine("Machine with 3G SKU\n"));
    Pump(200ms);   // a change line would follow at once
    EXPECT_EQ(m_trace.Count("Change Machine with 3G SKU\n"), 0u);
}

TEST_F(SystemTest, QuitSequenceFollowsThePolicyByteAndTheWayOfQuitting)
{
    enum class How { AppClose, QueryEndSession, CloseArgument };
    struct Case { const char* what; BYTE policy; How how; Calls calls; DWORD hotKeyAfter; };
    const Case cases[] = {
        { "quit request",             0x00, How::AppClose, { "EnableHotKey(0)" }, 0 },
        { "quit request, kept on",    0x27, How::AppClose, {}, 1 },
        { "end of session",           0x00, How::QueryEndSession, { "EnableHotKey(0)" }, 0 },
        { "end of session, kept on",  0x27, How::QueryEndSession, {}, 1 },
        { "other byte",               0x26, How::QueryEndSession, { "EnableHotKey(0)" }, 0 },
        // The instance started with "Close" switches the function off after the quit.
        { "\"Close\"",                0x00, How::CloseArgument, { "EnableHotKey(0)", "EnableHotKey(0)" }, 0 },
        { "\"Close\", kept on",       0x27, How::CloseArgument, { "EnableHotKey(0)" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Notebook::Reset();
        SetPolicyByte4(c.policy);
        Program bixo;
        ASSERT_TRUE(bixo.Start());
        ASSERT_TRUE(bixo.WaitForMainWindow());
        size_t before = Notebook::Calls().size();
        switch (c.how) {
        case How::AppClose:
            EXPECT_EQ(bixo.Send(kAppClose), 0);
            break;
        case How::QueryEndSession:
            // The program has ended its main window by the time it answers TRUE.
            EXPECT_EQ(bixo.Send(WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
            EXPECT_FALSE(IsWindow(bixo.MainWindow()));
            break;
        case How::CloseArgument:
            ASSERT_TRUE(Program::RunClose());
            break;
        }
        ASSERT_TRUE(bixo.WaitForExit());
        EXPECT_EQ(bixo.ExitCode(), 0u);
        EXPECT_EQ(CallsSince(before, "EnableHotKey"), c.calls);
        EXPECT_EQ(Notebook::HotKey(), c.hotKeyAfter);
    }
}

TEST_F(SystemTest, WithoutTheSessionLibraryTheProgramStartsAndQuits)
{
    // Wine reads its library overrides from the Unix environment, so the start goes through a shell.
    ASSERT_TRUE(m_bixo.StartWithUnixEnv("WINEDLLOVERRIDES='mscoree,mshtml=;wtsapi32=d'"));
    ASSERT_TRUE(m_bixo.WaitForMainWindow());
    EXPECT_EQ(Notebook::Calls("EnableHotKey"), (Calls{ "EnableHotKey(1)", "EnableHotKey(1)" }));
    size_t before = Notebook::Calls().size();
    EXPECT_EQ(m_bixo.Send(kAppClose), 0);
    ASSERT_TRUE(m_bixo.WaitForExit());
    EXPECT_EQ(CallsSince(before), (Calls{ "EnableHotKey(0)" }));
}

struct Placement { int cx, cy, x, y; };

// Where the displays go on this screen: x = W / 2 - 177, y = 2 * H / 3 - 52 (506, 460 on
// the 1366 x 768 screen of the test display).
Placement CurrentPlacement()
{
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    int cx = static_cast<int>(mode.dmPelsWidth), cy = static_cast<int>(mode.dmPelsHeight);
    return { cx, cy, cx / 2 - 177, 2 * cy / 3 - 52 };
}

std::string PlacementLine(const Placement& p)
{
    char line[128];
    snprintf(line, sizeof(line), "OnDisplayResolutionChange: CX: %d\t\tCY: %d\nPX: %d\t\tPY: %d\n", p.cx, p.cy, p.x, p.y);
    return line;
}

// The main window's own placement lines among the trace (the backdrop writes lines of its own).
std::vector<std::string> PlacementLines(const DebugCapture& trace)
{
    std::vector<std::string> lines;
    for (const std::string& line : trace.Lines())
        if (line.rfind("OnDisplayResolutionChange", 0) == 0)
            lines.push_back(line);
    return lines;
}

// The window is hidden, top-most, with its top-left corner at (x, y).
void ExpectPlacedHidden(HWND hWnd, int x, int y, const char* what)
{
    ASSERT_NE(hWnd, nullptr) << what;
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    EXPECT_EQ(rc.left, x) << what;
    EXPECT_EQ(rc.top, y) << what;
    EXPECT_FALSE(IsWindowVisible(hWnd)) << what;
    EXPECT_TRUE(GetWindowLongPtrW(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) << what;
}

// Whether the screen comes to show a display's black face at the place of the displays (or,
// with shown false, to show none there) within a bound: the window manager maps and unmaps,
// and the compositor draws, in their own time.
bool ScreenShowsDisplayAt(int x, int y, bool shown = true)
{
    return WaitFor([&] {
        Screenshot shot;
        const bool black = shot.Pixel(x + 177, y + 4) == RGB(0, 0, 0) && shot.Pixel(x + 10, y + 10) == RGB(0, 0, 0);
        return black == shown;
    }, 3000ms);
}

TEST_F(SystemTest, DisplayChangeReplacesAndHidesTheDisplaysAndTheBackdrop)
{
    Notebook::SetNameSpace(187, 0x80);   // a 3G radio: the wide backdrop
    Start();
    const Placement p = CurrentPlacement();
    const DWORD pid = m_bixo.Pid();
    HWND hWndVolume = FindWindowOf(pid, L"Volume_control_window");
    HWND hWndBrightness = FindWindowOf(pid, L"Brightness_control_window");
    HWND hWndBackdrop = FindWindowOf(pid, L"Transparent_back_window");
    HWND hWndPanel = FindWindowOf(pid, L"Transparent_control_window");

    // A showing volume display is hidden in its place; its own timer still hands the hook back.
    m_bixo.Key(0x01, 0x6E);   // Fn+F6
    m_bixo.Sync();
    ASSERT_TRUE(IsWindowVisible(hWndVolume));
    EXPECT_TRUE(ScreenShowsDisplayAt(p.x, p.y));
    m_trace.Clear();
    EXPECT_EQ(m_bixo.Send(WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600)), 0);   // the message's own size is not read
    EXPECT_TRUE(m_trace.WaitForLine(PlacementLine(p)));
    EXPECT_EQ(PlacementLines(m_trace), std::vector<std::string>{ PlacementLine(p) });
    ExpectPlacedHidden(hWndVolume, p.x, p.y, "volume display");
    ExpectPlacedHidden(hWndBrightness, p.x, p.y, "brightness display");
    ExpectPlacedHidden(hWndBackdrop, p.x, p.y, "backdrop");
    ExpectPlacedHidden(hWndPanel, p.x, p.y, "panel");
    EXPECT_TRUE(ScreenShowsDisplayAt(p.x, p.y, false));
    EXPECT_TRUE(m_trace.WaitForLine(kRestartLine, 3000ms));

    // The open wireless panel goes the same way.
    m_bixo.Key(0x01, 0x16);   // Fn+F10
    m_bixo.Sync();
    ASSERT_TRUE(IsWindowVisible(hWndBackdrop));
    EXPECT_TRUE(ScreenShowsDisplayAt(p.x, p.y));
    m_bixo.Send(WM_DISPLAYCHANGE);
    ExpectPlacedHidden(hWndBackdrop, p.x, p.y, "backdrop");
    EXPECT_TRUE(ScreenShowsDisplayAt(p.x, p.y, false));

    // Without a 3G radio the narrow backdrop sits 38 pixels further right; the line keeps the
    // level displays' x.
    Notebook::SetNameSpace(187, 0x00);
    m_trace.Clear();
    m_bixo.Send(WM_DISPLAYCHANGE);
    EXPECT_TRUE(m_trace.WaitForLine(PlacementLine(p)));
    EXPECT_EQ(PlacementLines(m_trace), std::vector<std::string>{ PlacementLine(p) });
    ExpectPlacedHidden(hWndBackdrop, p.x + 38, p.y, "narrow backdrop");
    ExpectPlacedHidden(hWndPanel, p.x + 38, p.y, "narrow panel");
    ExpectPlacedHidden(hWndVolume, p.x, p.y, "volume display");
}

} // namespace
