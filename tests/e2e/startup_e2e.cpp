// Start-up, single instance, "Close", and the faults that stop the start.
#include "Harness.h"
#include <gtest/gtest.h>
#include <cstdlib>

using namespace harness;

namespace {

// The driver record that a start must leave, in this order. Tests compare it as a prefix of the
// whole record, so calls recorded after these four do no harm, while a missing, added or swapped
// call among them fails.
const std::vector<std::string> kStartCalls = { "GetBXPolicy()=1", "EnableHotKey(1)", "GetNameSpace(187)=0x00",
                                               "EnableHotKey(1)" };

// The simulated notebook keeps its state outside the test object, so it is reset at both ends: a
// policy or result set by one test must not reach the next. Each test creates its own Program,
// since several need two at once or a changed copy.
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override { Notebook::Reset(); }
    void TearDown() override { Notebook::Reset(); }
    DebugCapture m_trace;
};

// The texts of the static controls of a message box.
std::vector<std::wstring> StaticTexts(HWND hWndBox)
{
    std::vector<std::wstring> texts;
    for (HWND h = GetWindow(hWndBox, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        wchar_t cls[32], text[512];
        GetClassNameW(h, cls, 32);
        // A message box's icon is a static control too. It has no text, so the length check drops
        // it and only readable texts remain.
        if (_wcsicmp(cls, L"Static") == 0 && GetWindowTextW(h, text, 512) > 0)
            texts.emplace_back(text);
    }
    return texts;
}

// System messages end in a line break that the box's control need not show, so both sides of a
// comparison are trimmed. Leading space is kept and still counts.
std::wstring Trimmed(std::wstring s)
{
    while (!s.empty() && iswspace(s.back()))
        s.pop_back();
    return s;
}

// The platform's text for an error code, as the start-up shows it.
std::wstring SystemText(DWORD dwError)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                   dwError, 0x0400, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring s = text != nullptr ? text : L"";
    LocalFree(text);
    return s;
}

// The icon control of a message box: its static child that shows an icon.
HWND IconControl(HWND hWndBox)
{
    for (HWND h = GetWindow(hWndBox, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        wchar_t cls[32];
        GetClassNameW(h, cls, 32);
        if (_wcsicmp(cls, L"Static") == 0 && (GetWindowLongW(h, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            return h;
    }
    return nullptr;
}

// Whether the screen shows the system icon at the control's place. Wine keeps an icon's
// pictures in the process that loaded it, so the box's icon cannot be read from here: the
// icon is drawn here over black and over white, and the pixels that come out the same both
// times (the icon's opaque ones) must be on the screen.
bool ScreenShowsIcon(HWND hWndIcon, LPCWSTR idIcon)
{
    RECT rc = {};
    GetClientRect(hWndIcon, &rc);
    POINT origin = { 0, 0 };
    ClientToScreen(hWndIcon, &origin);
    const int cx = rc.right, cy = rc.bottom;
    if (cx <= 0 || cy <= 0)
        return false;
    HICON hIcon = LoadIconW(nullptr, idIcon);   // shared: not destroyed
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = -cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> drawn[2];
    HDC hdc = CreateCompatibleDC(nullptr);
    for (int i = 0; i < 2; ++i) {
        void* pBits = nullptr;
        HBITMAP hBitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pBits, nullptr, 0);
        if (hBitmap == nullptr)
            break;
        HGDIOBJ hOld = SelectObject(hdc, hBitmap);
        RECT all = { 0, 0, cx, cy };
        FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(i == 0 ? BLACK_BRUSH : WHITE_BRUSH)));
        DrawIconEx(hdc, 0, 0, hIcon, cx, cy, 0, nullptr, DI_NORMAL);
        GdiFlush();
        drawn[i].assign(static_cast<const DWORD*>(pBits), static_cast<const DWORD*>(pBits) + cx * cy);
        SelectObject(hdc, hOld);
        DeleteObject(hBitmap);
    }
    DeleteDC(hdc);
    if (drawn[0].empty() || drawn[1].empty())
        return false;
    Screenshot screen;
    size_t opaque = 0;
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < cx; ++x) {
            DWORD pixel = drawn[0][static_cast<size_t>(y * cx + x)] & 0xFFFFFF;
            if (pixel != (drawn[1][static_cast<size_t>(y * cx + x)] & 0xFFFFFF))
                continue;
            ++opaque;
            COLORREF shown = screen.Pixel(origin.x + x, origin.y + y);
            if (shown != RGB(GetBValue(pixel), GetGValue(pixel), GetRValue(pixel)))   // DIB pixels are 0x00RRGGBB
                return false;
        }
    return opaque > static_cast<size_t>(cx * cy) / 4;
}

// Starts the program, waits for its message box, checks it and closes it; the program must end.
void ExpectStartStopsWithBox(Program& program, const wchar_t* caption, const std::wstring& text, LPCWSTR idIcon)
{
    ASSERT_TRUE(program.Start());
    HWND hWndBox = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hWndBox = FindWindowOf(program.Pid(), caption)) != nullptr; }, 10000ms));
    std::vector<std::wstring> texts;
    // The box is found by its caption as soon as it exists; its text comes with its controls.
    WaitFor([&] { return !(texts = StaticTexts(hWndBox)).empty(); }, 5000ms);
    bool found = false;
    for (const std::wstring& t : texts)
        found = found || Trimmed(t) == Trimmed(text);
    std::string seen;
    for (const std::wstring& t : texts)
        seen += "[" + Narrow(t) + "]";
    EXPECT_TRUE(found) << "message text not found: " << Narrow(text) << " among " << seen;
    // MB_TOPMOST cannot be seen here: Wine 8 gives a message box no top-most style for it.
    HWND hWndIcon = IconControl(hWndBox);
    EXPECT_NE(hWndIcon, nullptr) << "the box shows no icon";
    if (hWndIcon != nullptr) {
        EXPECT_TRUE(WaitFor([&] { return ScreenShowsIcon(hWndIcon, idIcon); }, 8000ms)) << "not the box's icon";
    }
    PostMessageW(hWndBox, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(program.WaitForExit(10000ms));
    EXPECT_TRUE(Notebook::Calls("EnableHotKey").empty()) << "the hotkey function must stay untouched";
}

TEST_F(StartupTest, MainWindowIsHiddenAtMinus100)
{
    Program bixo;
    ASSERT_TRUE(bixo.Start());
    ASSERT_TRUE(bixo.WaitForMainWindow());
    m_trace.FilterPid(bixo.Pid());
    HWND hWnd = bixo.MainWindow();
    wchar_t cls[64], title[64];
    GetClassNameW(hWnd, cls, 64);
    GetWindowTextW(hWnd, title, 64);
    EXPECT_STREQ(cls, L"TqHotKeyClass");
    EXPECT_STREQ(title, L"Bixo_Main_window");
    EXPECT_FALSE(IsWindowVisible(hWnd));
    RECT rc;
    GetWindowRect(hWnd, &rc);
    EXPECT_EQ(rc.left, -100);
    EXPECT_EQ(rc.top, -100);
    EXPECT_TRUE(m_trace.WaitForLine("CreateMutex OK\n", 3000ms));
    EXPECT_EQ(Notebook::HotKey(), 1u);
    std::vector<std::string> calls = Notebook::Calls();
    ASSERT_GE(calls.size(), kStartCalls.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4), kStartCalls);
    EXPECT_EQ(FindWindowW(L"TqHotKeyClass", nullptr), hWnd);
}

TEST_F(StartupTest, AboutBoxComesUpInTheMiddleOfTheWorkAreaAndCloses)
{
    Program bixo;
    ASSERT_TRUE(bixo.Start());
    ASSERT_TRUE(bixo.WaitForMainWindow());
    bixo.Post(WM_COMMAND, 0xE140);   // ID_APP_ABOUT
    HWND hWndBox = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        hWndBox = FindWindowOf(bixo.Pid(), L"About Bixo");
        return hWndBox != nullptr && IsWindowVisible(hWndBox);
    }, 10000ms));
    // The template's origin is the hidden main window's, off the screen: the box is centred
    // instead, also once a window manager has mapped it.
    RECT area = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    auto centred = [&] {
        RECT rc = {};
        GetWindowRect(hWndBox, &rc);
        return std::abs((rc.left + rc.right) - (area.left + area.right)) <= 2 &&
               std::abs((rc.top + rc.bottom) - (area.top + area.bottom)) <= 2;
    };
    EXPECT_TRUE(WaitFor(centred, 3000ms));
    ASSERT_TRUE(WaitForWindowManager(bixo, hWndBox));   // and what the manager does to its place is done
    RECT rc = {};
    GetWindowRect(hWndBox, &rc);
    EXPECT_TRUE(centred()) << "the About box lies at " << rc.left << "," << rc.top;

    PostMessageW(hWndBox, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(hWndBox); }, 5000ms));
    EXPECT_TRUE(bixo.Running());
}

TEST_F(StartupTest, SecondPlainStartEndsAtTheMutexAndChangesNothing)
{
    Program bixo;
    ASSERT_TRUE(bixo.Start());
    ASSERT_TRUE(bixo.WaitForMainWindow());
    // Lets the first instance finish its start, so that none of its own calls can land after the
    // snapshot and look like the second one's.
    bixo.Sync();
    const std::vector<std::string> before = Notebook::Calls();

    // Only the exact word "Close" is the command. Another case, a leading slash or a trailing dot
    // makes a plain start, which ends at the mutex.
    for (const wchar_t* args : { L"", L"close", L"/Close", L"Close." }) {
        Program second;
        ASSERT_TRUE(second.Start(args));
        m_trace.FilterPid(second.Pid());
        m_trace.Clear();
        ASSERT_TRUE(second.WaitForExit());
        EXPECT_TRUE(m_trace.WaitForLine("CreateMutex FAIL return\n", 3000ms)) << Narrow(args);
        EXPECT_EQ(m_trace.Count("CreateMutex OK\n"), 0u);
    }
    EXPECT_EQ(Notebook::Calls(), before);
    EXPECT_TRUE(bixo.Running());
}

TEST_F(StartupTest, CloseReturnsAfterTheInstanceIsGoneAndSwitchesTheHotKeysOff)
{
    struct Case { BYTE policyByte4; std::vector<std::string> closingCalls; };
    const Case cases[] = {
        { 0x00, { "EnableHotKey(0)", "EnableHotKey(0)" } },   // the instance, then the closing process
        { 0x27, { "EnableHotKey(0)" } },                       // the policy keeps it on; "Close" switches it off
    };
    for (const Case& c : cases) {
        Notebook::Reset();
        BYTE policy[80] = {};
        policy[4] = c.policyByte4;
        Notebook::SetPolicy(policy, sizeof(policy));
        Program bixo;
        ASSERT_TRUE(bixo.Start());
        ASSERT_TRUE(bixo.WaitForMainWindow());
        bixo.Sync();
        size_t startCalls = Notebook::Calls().size();

        Program closer;
        ASSERT_TRUE(closer.Start(L"Close"));
        ASSERT_TRUE(closer.WaitForExit(15000ms));
        // The closing process returns only once the running instance's window is gone; its
        // process ends after that, on its own time.
        EXPECT_EQ(FindWindowW(L"TqHotKeyClass", nullptr), nullptr);
        EXPECT_EQ(WaitForSingleObject(bixo.Process(), 10000), WAIT_OBJECT_0);
        std::vector<std::string> calls = Notebook::Calls();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(startCalls), calls.end()), c.closingCalls);
        EXPECT_EQ(Notebook::HotKey(), 0u);
    }
}

TEST_F(StartupTest, CloseWithoutAnInstanceStillDeletesTheKeyTreeAndSwitchesOff)
{
    const std::wstring product = L"SOFTWARE\\TALQOR\\BIXO";
    for (const wchar_t* sub : { L"\\one\\two", L"\\one\\other", L"\\second" }) {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (product + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(hKey, L"value", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
        RegCloseKey(hKey);
    }
    ASSERT_EQ(FindWindowW(L"TqHotKeyClass", nullptr), nullptr);

    Program closer;
    ASSERT_TRUE(closer.Start(L"Close"));
    m_trace.FilterPid(closer.Pid());
    ASSERT_TRUE(closer.WaitForExit());
    EXPECT_TRUE(m_trace.WaitForLine("APP Close", 3000ms));
    EXPECT_EQ(Notebook::Calls(), std::vector<std::string>{ "EnableHotKey(0)" });
    EXPECT_EQ(m_trace.Count("CreateMutex OK\n"), 0u);

    HKEY hKey = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, product.c_str(), 0, KEY_READ, &hKey), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\TALQOR", 0, KEY_READ, &hKey), ERROR_SUCCESS);   // only the tree goes
    RegCloseKey(hKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\TALQOR");
}

// A window of the main window's class, with no instance and so no mutex, stops the start once
// the hotkey function is on, without a message.
TEST_F(StartupTest, AWindowOfTheMainClassStopsTheStartAfterTheHotKeysAreOn)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TqHotKeyClass";
    ASSERT_NE(RegisterClassW(&wc), 0);
    HWND hWnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hWnd, nullptr);

    Program bixo;
    ASSERT_TRUE(bixo.Start());
    m_trace.FilterPid(bixo.Pid());
    EXPECT_TRUE(bixo.WaitForExit());
    EXPECT_TRUE(m_trace.WaitForLine("CreateMutex OK\n", 3000ms));
    EXPECT_EQ(Notebook::Calls(), (std::vector<std::string>{ "GetBXPolicy()=1", "EnableHotKey(1)" }));
    EXPECT_EQ(Notebook::HotKey(), 1u);
    EXPECT_EQ(FindWindowW(L"TqHotKeyClass", nullptr), hWnd) << "no window of its own";
    DestroyWindow(hWnd);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

TEST_F(StartupTest, MissingHotkeyDriverLibraryRefusesTheStart)
{
    ProgramCopy copy;
    copy.Remove(L"BixoIoCtl.dll");
    Program bixo(copy.Exe());
    // Either outcome passes: the process is not created, or it ends while loading. In both, none
    // of the program's own code runs, so the driver record stays empty.
    if (!bixo.Start()) {
        SUCCEED() << "the platform refused to create the process";
        return;
    }
    ASSERT_TRUE(bixo.WaitForExit(10000ms));
    EXPECT_EQ(bixo.ExitCode(), 0xC0000135u);   // STATUS_DLL_NOT_FOUND
    EXPECT_TRUE(Notebook::Calls().empty());
}

TEST_F(StartupTest, MissingPolicyLibraryShowsThePlatformText)
{
    ProgramCopy copy;
    copy.Remove(L"TqBXPolicy.dll");
    const std::wstring expected = SystemText(ERROR_MOD_NOT_FOUND);
    ASSERT_FALSE(expected.empty());
    Program bixo(copy.Exe());
    ExpectStartStopsWithBox(bixo, L"BIXO Utility", expected, IDI_HAND);   // the stop sign
}

TEST_F(StartupTest, PolicyLibraryFromTheCurrentDirectoryIsNotLoaded)
{
    // A policy library in the working directory must not stand in for the missing one.
    ProgramCopy copy;
    copy.Remove(L"TqBXPolicy.dll");
    ProgramCopy elsewhere;
    Program bixo(copy.Exe());
    // The second copy still has the library and serves as the working directory. If the program
    // searched there, it would start normally and the box awaited below would not appear.
    ASSERT_TRUE(bixo.Start(L"", elsewhere.Dir()));
    HWND hWndBox = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hWndBox = FindWindowOf(bixo.Pid(), L"BIXO Utility")) != nullptr; }, 10000ms));
    PostMessageW(hWndBox, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(bixo.WaitForExit());
    EXPECT_TRUE(Notebook::Calls().empty());
}

TEST_F(StartupTest, PolicyLibraryOnThePathIsLoadedUnlessTheEntryIsRelative)
{
    // None beside the program; a copy in a folder on PATH. The program inherits this
    // process's PATH, so the entry is set here for the time of the start.
    ProgramCopy copy;
    copy.Remove(L"TqBXPolicy.dll");
    ProgramCopy onPath;
    const std::wstring folder = onPath.Dir();
    const std::wstring parent = folder.substr(0, folder.find_last_of(L'\\'));
    const std::wstring name = folder.substr(folder.find_last_of(L'\\') + 1);
    struct Case { const char* what; std::wstring entry; std::wstring current; bool starts; };
    const Case cases[] = {
        { "absolute", folder, L"", true },
        { "the current directory", L".", folder, false },
        { "relative to the current directory", name, parent, false },
    };
    for (const Case& c : cases) {
        Notebook::Reset();
        EnvironmentVariable path(L"PATH", c.entry);
        ASSERT_TRUE(path.Ok());
        Program bixo(copy.Exe());
        ASSERT_TRUE(bixo.Start(L"", c.current)) << c.what;
        if (c.starts) {
            ASSERT_TRUE(bixo.WaitForMainWindow()) << c.what;
            EXPECT_EQ(Notebook::Calls("GetBXPolicy"), std::vector<std::string>{ "GetBXPolicy()=1" }) << c.what;
            ASSERT_TRUE(Program::RunClose(copy.Exe()));
        } else {
            HWND hWndBox = nullptr;
            ASSERT_TRUE(WaitFor([&] { return (hWndBox = FindWindowOf(bixo.Pid(), L"BIXO Utility")) != nullptr; }, 10000ms))
                << c.what;
            PostMessageW(hWndBox, WM_COMMAND, IDOK, 0);
            EXPECT_TRUE(Notebook::Calls().empty()) << c.what;
        }
        ASSERT_TRUE(bixo.WaitForExit()) << c.what;
    }
}

TEST_F(StartupTest, PolicyLibraryThatCannotBeLoadedShowsItsOwnErrorAndNoOtherCopyIsTaken)
{
    // Beside the program, a library whose own import is found nowhere: the platform reports
    // it as a missing module. A good copy on PATH must not stand in for it.
    ProgramCopy copy;
    copy.Replace(L"TqBXPolicy.dll", BinDir() + L"\\fakes\\missingdependency\\MissingDependency.dll");
    ProgramCopy onPath;
    EnvironmentVariable path(L"PATH", onPath.Dir());
    ASSERT_TRUE(path.Ok());
    Program bixo(copy.Exe());
    ExpectStartStopsWithBox(bixo, L"BIXO Utility", SystemText(ERROR_MOD_NOT_FOUND), IDI_HAND);
    EXPECT_TRUE(Notebook::Calls().empty());
}

TEST_F(StartupTest, SessionLibraryFromTheCurrentDirectoryIsNotLoaded)
{
    // The session binding loads wtsapi32.dll at start and at quit. A file of that name in the
    // working directory records its own loading and must never be the one taken, even with the
    // unsafe search order that looks in the current directory before the system folder (and
    // Wine told to prefer such a file to its own library): a plain load by name takes it there.
    MachineDword unsafeSearch(L"System\\CurrentControlSet\\Control\\Session Manager", L"SafeDllSearchMode", 0);
    ASSERT_TRUE(unsafeSearch.Ok());
    Program bixo;
    ASSERT_TRUE(bixo.StartWithUnixEnv("WINEDLLOVERRIDES='mscoree,mshtml=;wtsapi32=n,b'", L"",
                                      BinDir() + L"\\fakes\\planted"));
    ASSERT_TRUE(bixo.WaitForMainWindow());
    ASSERT_TRUE(Program::RunClose());
    ASSERT_TRUE(bixo.WaitForExit());
    for (const std::string& call : Notebook::Calls())
        EXPECT_EQ(call.find("Loaded("), std::string::npos) << call;
    EXPECT_EQ(Notebook::Calls("EnableHotKey").back(), "EnableHotKey(0)") << "the program must have started and quit";
}

TEST_F(StartupTest, PolicyNotObtainedShowsTheNotice)
{
    {
        Notebook::SetPolicyResult(0);
        Program bixo;
        ExpectStartStopsWithBox(bixo, L"KAMVERO HotKey Utility", L"The policy of NoteBook load fail.", IDI_EXCLAMATION);
    }
    {
        Notebook::Reset();
        ProgramCopy copy;
        copy.Replace(L"TqBXPolicy.dll", BinDir() + L"\\fakes\\noexport\\TqBXPolicy.dll");
        Program bixo(copy.Exe());
        ExpectStartStopsWithBox(bixo, L"KAMVERO HotKey Utility", L"The policy of NoteBook load fail.", IDI_EXCLAMATION);
    }
}

} // namespace
