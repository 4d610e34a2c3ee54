// The keyboard hook: states of the holder, and real key events arriving as posted messages.
#include "Harness.h"
#include "KBHook.h"
#include "WindowTest.h"
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// TargetProc appends here in arrival order, the hook's flags first and the scan code second. The
// tests inject keys, pump messages and then look at this list, so it has to be emptied before each
// new count.
std::vector<std::pair<WPARAM, LPARAM>> g_events;

LRESULT CALLBACK TargetProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SCANHOOK_EVENT)
        g_events.emplace_back(wParam, lParam);
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

class HookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &TargetProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HookTestTarget";
        // The class outlives the test, so later registrations fail because the name is taken. The
        // result is ignored and the windows use the class already there.
        RegisterClassW(&wc);
        // Message-only windows are never shown and take no focus, yet receive posted messages
        // while this thread pumps.
        m_hWndA = CreateWindowExW(0, wc.lpszClassName, L"a", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        m_hWndB = CreateWindowExW(0, wc.lpszClassName, L"b", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        g_events.clear();
    }
    void TearDown() override
    {
        // The hook handle is static, so this also catches a hook that another holder started. It
        // goes before the windows its events are posted to.
        if (ScanHook::s_hHook != nullptr)
            g_KBHook.Stop();
        DestroyWindow(m_hWndA);
        DestroyWindow(m_hWndB);
    }

    // A synthetic key press and release, seen by the hook on this thread. The first input of
    // a process has Wine set up its keyboard first, which takes seconds when emulated, so the
    // wait is for the events a hook should see (up to a bound), then a little longer for any
    // that should not come.
    static void Inject(WORD vk, size_t expectedEvents = 2)
    {
        INPUT in[2] = {};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wVk = in[1].ki.wVk = vk;
        in[1].ki.dwFlags = KEYEVENTF_KEYUP;
        const size_t before = g_events.size();
        SendInput(2, in, sizeof(INPUT));
        unit::PumpUntil([&] { return g_events.size() >= before + expectedEvents; }, unit::Ms(20000));
        unit::Pump(unit::Ms(100));
    }

    HWND m_hWndA = nullptr, m_hWndB = nullptr;
};

TEST_F(HookTest, StatesOfTheHolder)
{
    CKBHook hook;
    EXPECT_FALSE(hook.m_bHooked);

    // Stop with nothing installed answers FALSE and stays unhooked.
    EXPECT_FALSE(hook.Stop());
    EXPECT_FALSE(hook.m_bHooked);

    EXPECT_TRUE(hook.Start(m_hWndA, WM_SCANHOOK_EVENT));
    HHOOK first = ScanHook::s_hHook;
    ASSERT_NE(first, nullptr);

    // A second Start replaces the hook and retargets it. The test pumps a moment before its key
    // because its subject is the holder, not a key racing the replacement: a 32-bit Wine,
    // emulated, gives a key that comes at once after a hook was replaced on the same thread to
    // no hook at all. (The program does not pump there: its restart handler sleeps 100 ms on
    // the user-interface thread after the re-install.)
    EXPECT_TRUE(hook.Start(m_hWndB, WM_SCANHOOK_EVENT));
    unit::Pump(unit::Ms(200));
    EXPECT_EQ(ScanHook::s_hwndTarget, m_hWndB);
    EXPECT_FALSE(UnhookWindowsHookEx(first)) << "the first hook should already be gone";
    Inject('A');
    ASSERT_EQ(g_events.size(), 2u) << "exactly one hook, one event per press and release";

    EXPECT_TRUE(hook.Stop());
    EXPECT_FALSE(hook.m_bHooked);
    EXPECT_EQ(ScanHook::s_hHook, nullptr);
    EXPECT_EQ(ScanHook::s_hwndTarget, m_hWndB) << "the target is kept after the hook is removed";
    g_events.clear();
    Inject('A', 0);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(HookTest, DestroyingTheHolderLeavesTheHookInstalled)
{
    {
        CKBHook hook;
        ASSERT_TRUE(hook.Start(m_hWndA, WM_SCANHOOK_EVENT));
    }
    // The handle lives in ScanHook and not in the holder, so a different holder can stop the hook
    // below.
    ASSERT_NE(ScanHook::s_hHook, nullptr);
    Inject('B');
    EXPECT_EQ(g_events.size(), 2u);
    g_KBHook.Stop();
}

TEST_F(HookTest, SyntheticKeysCarryTheInjectedBit)
{
    ASSERT_TRUE(g_KBHook.Start(m_hWndA, WM_SCANHOOK_EVENT));
    Inject(VK_SNAPSHOT);
    ASSERT_EQ(g_events.size(), 2u);
    // The mask keeps the release bit 0x80 and the injected bit 0x10 and ignores the rest, such as
    // the extended-key bit 0x01.
    EXPECT_EQ(g_events[0].first & 0x90, 0x10u);   // injected press
    EXPECT_EQ(g_events[1].first & 0x90, 0x90u);   // injected release
}

TEST_F(HookTest, RealKeysArriveWithTheirFlagsAndScanCodesAndGoOnToTheFocusWindow)
{
    harness::FocusWindow focus;
    ASSERT_TRUE(g_KBHook.Start(m_hWndA, WM_SCANHOOK_EVENT));
    struct Case { const char* key; DWORD scan; WPARAM press, release; UINT vk; };
    const Case cases[] = {
        { "Left", 0x4B, 0x01, 0x81, VK_LEFT },
        { "Right", 0x4D, 0x01, 0x81, VK_RIGHT },
        { "Return", 0x1C, 0x00, 0x80, VK_RETURN },
        { "Escape", 0x01, 0x00, 0x80, VK_ESCAPE },
        { "a", 0x1E, 0x00, 0x80, 'A' },
    };
    for (const Case& c : cases) {
        g_events.clear();
        focus.ClearKeys();
        ASSERT_EQ(harness::RunUnix(std::string("xdotool key ") + c.key), 0);
        unit::PumpUntil([&] { return g_events.size() >= 2 && focus.Keys().size() >= 2; });
        unit::Pump(unit::Ms(50));
        ASSERT_EQ(g_events.size(), 2u) << c.key;
        EXPECT_EQ(g_events[0], std::make_pair(c.press, static_cast<LPARAM>(c.scan))) << c.key;
        EXPECT_EQ(g_events[1], std::make_pair(c.release, static_cast<LPARAM>(c.scan))) << c.key;
        // The hook swallows nothing and changes nothing: the press and the release reach the
        // focus window as the keyboard made them.
        const bool extended = (c.press & LLKHF_EXTENDED) != 0;
        ASSERT_EQ(focus.Keys().size(), 2u) << c.key;
        const UINT messages[] = { WM_KEYDOWN, WM_KEYUP };
        for (size_t i = 0; i < 2; ++i) {
            const harness::FocusWindow::KeyMessage& k = focus.Keys()[i];
            EXPECT_EQ(k.message, messages[i]) << c.key;
            EXPECT_EQ(k.vk, c.vk) << c.key;
            EXPECT_EQ(k.scanCode, c.scan) << c.key;
            EXPECT_EQ(k.extended, extended) << c.key;
        }
    }
}

} // namespace
