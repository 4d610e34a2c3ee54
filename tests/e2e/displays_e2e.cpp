// The level displays of the running program: what Fn+F4 to Fn+F8 write to the level library
// and show on the screen, the auto-hide that hands the hook back, and the click threads.
// The brightness comes from a fake WMI provider registered for CLSID_WbemLocator.
#include "Harness.h"
#include "art_geometry.h"
#include "resource.h"
#include <gtest/gtest.h>
#include <objidl.h>
#include <gdiplus.h>
#include <tlhelp32.h>
#include <memory>
#include <psapi.h>

using namespace harness;

namespace {

// ExpectShown samples fixed coordinates, so it stops at once when a screenshot does not have this
// width.
constexpr int kScreenWidth = 1366, kScreenHeight = 768;
// Integer arithmetic: 683 - 177 = 506 and 512 - 52 = 460. 177 and 52 are half of the 355 by 105
// picture, rounded down, so the display sits centred across the screen with its middle two thirds
// of the way down.
constexpr int kDisplayX = 506, kDisplayY = 460;   // 1366 / 2 - 177, 2 * 768 / 3 - 52
constexpr COLORREF kBackdrop = RGB(255, 0, 255);   // behind the displays, where they are transparent

// The auto-hide test counts this line: none while the display is still up, exactly one after it
// has hidden.
const std::string kRestartLine = "\n\n\t\tOnKBRestartNotify - Restart\n";

// Puts FakeWbem.dll in place of the platform's WMI locator for the life of the object and
// gives Wine's own registration back afterwards.
class FakeBrightnessProvider
{
public:
    // Needs write access to HKLM. Without it m_ok stays false, nothing is changed, and SetUp stops
    // the test before the program starts.
    FakeBrightnessProvider()
    {
        m_ok = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_hKey,
                               nullptr) == ERROR_SUCCESS;
        if (!m_ok)
            return;
        // Both values have to be read before the writes below replace them. The flags record
        // whether each one existed, so that the destructor can tell a missing value from an empty
        // one.
        m_hadPath = Read(L"", m_savedPath);
        m_hadModel = Read(L"ThreadingModel", m_savedModel);
        // Without this check the fake's own path would be saved as the original and put back at
        // the end, leaving the fake registered for good. The path can contain the name only if
        // Read succeeded, so m_hadPath is already true here and only m_hadModel needs setting.
        if (m_savedPath.find(L"FakeWbem") != std::wstring::npos) {
            // An earlier run that did not finish left the fake in place.
            m_savedPath = L"C:\\windows\\system32\\wbem\\wbemprox.dll";
            m_savedModel = L"Both";
            m_hadModel = true;
        }
        Write(L"", BinDir() + L"\\fakes\\wbem\\FakeWbem.dll");
        Write(L"ThreadingModel", L"Both");
    }
    // Runs when the fixture is destroyed, after TearDown has closed the program, so the
    // registration does not change under a running program.
    ~FakeBrightnessProvider()
    {
        if (!m_ok)
            return;
        Restore(L"", m_hadPath, m_savedPath);
        Restore(L"ThreadingModel", m_hadModel, m_savedModel);
        RegCloseKey(m_hKey);
    }
    bool Ok() const { return m_ok; }

    // What the provider reports as CurrentBrightness.
    static void SetBrightness(DWORD value)
    {
        // The value travels through the registry because the provider is an in-process server,
        // loaded into the program's process and not into the test's.
        RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\BixoNotebook", L"Brightness", REG_DWORD, &value, sizeof(value));
    }

private:
    // COM reads the server's DLL path from this key's default value, which the empty name L""
    // stands for, and the apartment model from ThreadingModel.
    static constexpr const wchar_t* kKey = L"Software\\Classes\\CLSID\\{4590F811-1D3A-11D0-891F-00AA004B2E24}\\InprocServer32";

    // Leaves value untouched and returns false when the registry value cannot be read.
    bool Read(const wchar_t* name, std::wstring& value) const
    {
        wchar_t buffer[MAX_PATH] = L"";
        // One character of the zeroed buffer is held back, so the text stays terminated even if
        // the stored string has no terminator of its own.
        DWORD cb = sizeof(buffer) - sizeof(wchar_t), type = 0;
        if (RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &cb) != ERROR_SUCCESS)
            return false;
        value = buffer;
        return true;
    }
    void Write(const wchar_t* name, const std::wstring& value) const
    {
        // The size is in bytes and includes the terminator: "Both" is stored as (4 + 1) * 2 = 10
        // bytes.
        RegSetValueExW(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    // A value that did not exist before is deleted and not written back empty, since an empty
    // value is not the same as none.
    void Restore(const wchar_t* name, bool had, const std::wstring& value) const
    {
        if (had)
            Write(name, value);
        else
            RegDeleteValueW(m_hKey, name);
    }

    HKEY m_hKey = nullptr;
    bool m_ok = false;
    bool m_hadPath = false, m_hadModel = false;
    std::wstring m_savedPath, m_savedModel;
};

// A plain window of one colour over the whole screen, below the displays.
class Backdrop
{
public:
    // No painting code is needed: DefWindowProcW fills the window with the class brush when its
    // background is erased. The pump gives those messages time to be handled before a test takes a
    // screenshot.
    Backdrop()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BixoTestBackdrop";
        m_hBrush = CreateSolidBrush(kBackdrop);
        wc.hbrBackground = m_hBrush;
        RegisterClassW(&wc);
        m_hWnd = CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"Bixo test backdrop", WS_POPUP | WS_VISIBLE, 0, 0,
                                 kScreenWidth, kScreenHeight, nullptr, nullptr, wc.hInstance, nullptr);
        Pump(200ms);
    }
    ~Backdrop()
    {
        // The window goes first, because a class cannot be unregistered while a window of it
        // exists.
        DestroyWindow(m_hWnd);
        UnregisterClassW(L"BixoTestBackdrop", GetModuleHandleW(nullptr));
        DeleteObject(m_hBrush);
    }

private:
    HWND m_hWnd = nullptr;
    HBRUSH m_hBrush = nullptr;
};

// The program's own picture, decoded from Bixo.exe, as 32-bit ARGB pixels.
struct Picture
{
    int width = 0, height = 0;
    std::vector<DWORD> argb;
    // Rows lie one after another without padding: in a picture 355 wide, (3, 2) is element 2 * 355
    // + 3 = 713. The coordinates are not checked, so callers stay within width and height.
    DWORD At(int x, int y) const { return argb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// Copies the PNG resource into a memory stream, lets GDI+ decode it and copies the pixels out. Any
// step that fails leaves the picture empty with width 0, which the caller has to check.
Picture LoadPicture(UINT id)
{
    Picture picture;
    // Mapped as data, so none of the program's code runs in the test process.
    HMODULE hExe = LoadLibraryExW((BinDir() + L"\\Bixo.exe").c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (hExe == nullptr)
        return picture;
    HRSRC hRsrc = FindResourceW(hExe, MAKEINTRESOURCEW(id), L"PNG");
    DWORD cb = hRsrc ? SizeofResource(hExe, hRsrc) : 0;
    const void* pData = hRsrc ? LockResource(LoadResource(hExe, hRsrc)) : nullptr;
    IStream* pStream = nullptr;
    // TRUE makes the stream own its memory, which is freed by the Release below.
    if (pData != nullptr && cb != 0 && CreateStreamOnHGlobal(nullptr, TRUE, &pStream) == S_OK) {
        pStream->Write(pData, cb, nullptr);
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) {
            {
                // The inner block destroys the bitmap before GdiplusShutdown; GDI+ objects must
                // not outlive the library's session.
                Gdiplus::Bitmap bitmap(pStream);
                Gdiplus::BitmapData data = {};
                Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
                // Asking for 32bppARGB makes GDI+ convert whatever format the PNG has, so each
                // pixel arrives as one DWORD with alpha in the top byte.
                if (bitmap.GetLastStatus() == Gdiplus::Ok &&
                    bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
                    picture.width = all.Width;
                    picture.height = all.Height;
                    picture.argb.resize(static_cast<size_t>(all.Width) * static_cast<size_t>(all.Height));
                    // Copied row by row because the stride is GDI+'s choice and may differ from
                    // width * 4.
                    for (int y = 0; y < all.Height; ++y)
                        memcpy(&picture.argb[static_cast<size_t>(y) * static_cast<size_t>(all.Width)],
                               static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                               static_cast<size_t>(all.Width) * 4);
                    bitmap.UnlockBits(&data);
                }
            }
            Gdiplus::GdiplusShutdown(token);
        }
        pStream->Release();
    }
    // The resource bytes belong to the module, so it is released only after they have been copied
    // to the stream and decoded.
    FreeLibrary(hExe);
    return picture;
}

// The bytes are widened to int before the subtraction, so nothing wraps. 10 and 13 count as near,
// 10 and 14 do not.
bool Near(BYTE a, BYTE b) { return (a > b ? a - b : b - a) <= 3; }

// Pixels of the screen at (left, top) that differ from what the picture composed over the
// backdrop gives there: opaque pixels must show the picture, transparent ones the backdrop.
int MismatchedPixels(const Screenshot& shot, int left, int top, const Picture& picture)
{
    // An empty picture gives 0, the same as a perfect match, so the caller must first make sure
    // that the picture was loaded.
    int bad = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            DWORD p = picture.At(x, y);
            // The picture holds 0xAARRGGBB while a COLORREF has red in its lowest byte, so the
            // channels are taken apart and rebuilt: 0xFF102030 becomes RGB(0x10, 0x20, 0x30).
            BYTE a = static_cast<BYTE>(p >> 24);
            COLORREF expected;
            if (a == 255)
                expected = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            else if (a == 0)
                expected = kBackdrop;
            else
                continue;   // the anti-aliased rim blends; its exact values are the compositor's
            COLORREF got = shot.Pixel(left + x, top + y);
            if (!Near(GetRValue(got), GetRValue(expected)) || !Near(GetGValue(got), GetGValue(expected)) ||
                !Near(GetBValue(got), GetBValue(expected)))
                ++bad;
        }
    }
    return bad;
}

// Reads one pixel per bar; the first bar of a display at (506, 460) is read at (641, 534). A bar
// that is not pure white must be exactly the unlit grey, otherwise the test fails but the count
// goes on.
int WhiteBars(const Screenshot& shot, int left, int top)
{
    int white = 0;
    for (int i = 0; i < art_geometry::kBarCount; ++i) {
        COLORREF c = shot.Pixel(left + art_geometry::kBarX[i], top + art_geometry::kBarY);
        if (c == RGB(art_geometry::kLitBar, art_geometry::kLitBar, art_geometry::kLitBar))
            ++white;
        else
            EXPECT_EQ(c, RGB(art_geometry::kUnlitBar, art_geometry::kUnlitBar, art_geometry::kUnlitBar)) << "bar " << i;
    }
    return white;
}

// The worker threads alive in the program: those that the C runtime started, which in the
// program only AfxBeginThread does (the sound system starts helpers of its own that come
// and go as they please).
size_t WorkerThreads(HANDLE hProcess)
{
    HMODULE modules[256];
    DWORD cb = 0;
    MODULEINFO crt = {};
    // SIZE_MAX reports failure, as 0 would look like the "no threads left" that the tests wait
    // for.
    if (!EnumProcessModules(hProcess, modules, sizeof(modules), &cb))
        return SIZE_MAX;
    // cb is the size needed for all modules and can exceed the array, hence the second bound.
    for (DWORD i = 0; i < cb / sizeof(HMODULE) && i < 256; ++i) {
        wchar_t name[MAX_PATH] = L"";
        // The runtime's address range is what identifies its threads: their start address lies
        // inside msvcrt.dll.
        if (GetModuleBaseNameW(hProcess, modules[i], name, MAX_PATH) && _wcsicmp(name, L"msvcrt.dll") == 0)
            GetModuleInformation(hProcess, modules[i], &crt, sizeof(crt));
    }
    if (crt.lpBaseOfDll == nullptr)
        return SIZE_MAX;
    using NtQueryInformationThreadFn = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
    auto pfnQuery = reinterpret_cast<NtQueryInformationThreadFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    size_t n = 0;
    // A thread snapshot covers the whole system whatever process id is passed, so the loop filters
    // by owner.
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 te = {};
    te.dwSize = sizeof(te);
    for (BOOL more = Thread32First(hSnap, &te); more; more = Thread32Next(hSnap, &te)) {
        if (te.th32OwnerProcessID != GetProcessId(hProcess))
            continue;
        HANDLE hThread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, te.th32ThreadID);
        BYTE* pStart = nullptr;
        // A thread that ended after the snapshot cannot be opened and is not counted. The range is
        // half-open: the address just past the image is outside it.
        if (hThread != nullptr && pfnQuery(hThread, 9 /* ThreadQuerySetWin32StartAddress */, &pStart, sizeof(pStart), nullptr) == 0 &&
            pStart >= static_cast<BYTE*>(crt.lpBaseOfDll) && pStart < static_cast<BYTE*>(crt.lpBaseOfDll) + crt.SizeOfImage)
            ++n;
        if (hThread != nullptr)
            CloseHandle(hThread);
    }
    CloseHandle(hSnap);
    return n;
}

class DisplaysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_provider.Ok()) << "cannot register the fake brightness provider";
        Notebook::Reset();
        FakeBrightnessProvider::SetBrightness(50);
        ASSERT_TRUE(m_bixo.Start());
        ASSERT_TRUE(m_bixo.WaitForMainWindow());
        m_trace.FilterPid(m_bixo.Pid());
        m_bixo.Sync();
        m_hWndVolume = FindWindowOf(m_bixo.Pid(), L"Volume_control_window");
        m_hWndBrightness = FindWindowOf(m_bixo.Pid(), L"Brightness_control_window");
        ASSERT_NE(m_hWndVolume, nullptr);
        ASSERT_NE(m_hWndBrightness, nullptr);
    }
    void TearDown() override
    {
        // Ended by its own quit sequence, within a bound, not by a fault on the way out (the
        // 32-bit program once faulted there on a heap that a strip's load had overrun) and not
        // left hanging in it. The bound is the one the 32-bit stage's other quit tests allow.
        if (m_bixo.Process() != nullptr) {
            EXPECT_TRUE(Program::RunClose()) << "\"Close\" did not return: the running instance did not quit";
            const bool exited = m_bixo.WaitForExit(10000ms);
            EXPECT_TRUE(exited) << "the program did not end its quit sequence within 10 s";
            if (exited) {
                EXPECT_EQ(m_bixo.ExitCode(), 0u);
            }
        }
        Notebook::Reset();
    }

    // One key event, handled to its end.
    void Key(WPARAM flags, LPARAM scan)
    {
        m_bixo.Key(flags, scan);
        m_bixo.Sync();
    }

    // The display's picture on the screen is exactly picture id, at the display's place, once
    // the window manager has mapped it and the compositor has drawn it.
    void ExpectShown(HWND hWnd, UINT id, int whiteBars)
    {
        ASSERT_TRUE(IsWindowVisible(hWnd));
        ASSERT_TRUE(WaitForWindowManager(m_bixo, hWnd));
        RECT rc = {};
        GetWindowRect(hWnd, &rc);
        EXPECT_EQ(rc.left, kDisplayX);
        EXPECT_EQ(rc.top, kDisplayY);
        EXPECT_EQ(rc.right - rc.left, art_geometry::kPictureWidth);
        EXPECT_EQ(rc.bottom - rc.top, art_geometry::kPictureHeight);
        Picture picture = LoadPicture(id);
        ASSERT_EQ(picture.width, art_geometry::kPictureWidth);
        Screenshot shot;
        int bad = 0;
        WaitFor([&] {
            shot = Screenshot();
            bad = MismatchedPixels(shot, kDisplayX, kDisplayY, picture);
            return bad == 0;
        }, 3000ms);
        ASSERT_EQ(shot.Width(), kScreenWidth);
        const int r = art_geometry::kPictureWidth - 1, b = art_geometry::kPictureHeight - 1;
        for (POINT corner : { POINT{ 0, 0 }, POINT{ r, 0 }, POINT{ 0, b }, POINT{ r, b } })
            EXPECT_EQ(shot.Pixel(kDisplayX + corner.x, kDisplayY + corner.y), kBackdrop)
                << "corner " << corner.x << "," << corner.y << " is not transparent";
        EXPECT_EQ(shot.Pixel(kDisplayX + art_geometry::kPictureWidth / 2, kDisplayY + 4), RGB(0, 0, 0));
        EXPECT_EQ(WhiteBars(shot, kDisplayX, kDisplayY), whiteBars);
        EXPECT_EQ(bad, 0) << "picture " << id << " is not what the screen shows";
        if (bad != 0 || HasFailure())
            shot.SavePng(L"Z:\\tmp\\displays_e2e_" + std::to_wstring(id) + L".png");
    }

    // Members are built in this order and destroyed in reverse: the fake provider and the backdrop
    // are in place before the program object exists and outlast it.
    FakeBrightnessProvider m_provider;
    Backdrop m_backdrop;
    DebugCapture m_trace;
    Program m_bixo;
    HWND m_hWndVolume = nullptr, m_hWndBrightness = nullptr;
};

TEST_F(DisplaysTest, VolumeUpFrom45Writes56AndShowsUpPicture285)
{
    Notebook::SetVolume(45);
    Key(0x01, 0x6F);   // the brightness display first: the volume key takes the screen from it
    ASSERT_TRUE(IsWindowVisible(m_hWndBrightness));
    Key(0x01, 0x6E);
    EXPECT_EQ(Notebook::Calls("SetVolumnVista"), std::vector<std::string>{ "SetVolumnVista(56)" });
    EXPECT_EQ(Notebook::Volume(), 56);
    EXPECT_TRUE(m_trace.WaitForLine("StartThreadSound()\n")) << "the first press after the start clicks";
    EXPECT_FALSE(IsWindowVisible(m_hWndBrightness));
    ExpectShown(m_hWndVolume, IDR_PNG_VOLUME_UP_7, 7);
}

// The same start, level 6, goes one step down to level 5: 5 * 8 = 40, with 5 white bars.
TEST_F(DisplaysTest, VolumeDownFrom45Writes40AndShowsDownPicture270)
{
    Notebook::SetVolume(45);
    Key(0x01, 0x64);
    EXPECT_EQ(Notebook::Calls("SetVolumnVista"), std::vector<std::string>{ "SetVolumnVista(40)" });
    ExpectShown(m_hWndVolume, IDR_PNG_VOLUME_DOWN_5, 5);
}

// Mute acts on the 0x81 event, unlike the volume steps, which act on 0x01. The volume stays at 45
// throughout, and unmuting shows it as level 6 without writing it again.
TEST_F(DisplaysTest, MuteShowsPicture290WithoutAClickAndUnmuteClicks)
{
    Notebook::SetVolume(45);
    Key(0x81, 0x62);
    EXPECT_EQ(Notebook::Mute(), 1);
    EXPECT_EQ(Notebook::Volume(), 45);
    EXPECT_EQ(m_trace.Count("StartThreadSound()\n"), 0u);
    ExpectShown(m_hWndVolume, IDR_PNG_VOLUME_MUTE, 0);

    Key(0x81, 0x62);
    EXPECT_EQ(Notebook::Mute(), 0);
    EXPECT_EQ(Notebook::Volume(), 45);
    EXPECT_TRUE(Notebook::Calls("SetVolumnVista").empty());
    EXPECT_TRUE(m_trace.WaitForLine("StartThreadSound()\n"));
    ExpectShown(m_hWndVolume, IDR_PNG_VOLUME_UP_6, 6);
}

TEST_F(DisplaysTest, BrightnessKeysShowTheReportedLevelFromEachSet)
{
    // Thresholds 8, 16, 25, 33, 41, 50, ...: 50 is level 5.
    FakeBrightnessProvider::SetBrightness(50);
    Key(0x01, 0x6E);   // the volume display first: the brightness key takes the screen from it
    ASSERT_TRUE(IsWindowVisible(m_hWndVolume));
    Key(0x01, 0x6F);
    EXPECT_TRUE(m_trace.WaitForLine("WMI_GetBrightnessVista BrightnessNumber: 50\tBrightnessLevel: 5\n"));
    EXPECT_FALSE(IsWindowVisible(m_hWndVolume));
    ExpectShown(m_hWndBrightness, IDR_PNG_BRIGHTNESS_DOWN_5, 6);

    FakeBrightnessProvider::SetBrightness(100);
    Key(0x01, 0x59);
    EXPECT_TRUE(m_trace.WaitForLine("WMI_GetBrightnessVista BrightnessNumber: 100\tBrightnessLevel: 11\n"));
    ExpectShown(m_hWndBrightness, IDR_PNG_BRIGHTNESS_UP_11, 12);

    // A volume key takes the screen from the brightness display.
    Key(0x01, 0x6E);
    EXPECT_FALSE(IsWindowVisible(m_hWndBrightness));
    EXPECT_TRUE(IsWindowVisible(m_hWndVolume));
}

TEST_F(DisplaysTest, EachKeyHidesTheWindowsItTakesTheScreenFrom)
{
    // Fn+F4 to Fn+F8 hide the wireless panel, Fn+F7 and Fn+F8 the volume display, Fn+F4 to
    // Fn+F6 the brightness display, and Fn+F10 both level displays. A row mostly finds its
    // window left showing by the row before; otherwise it shows it with that window's own key.
    const HWND hWndBack = FindWindowOf(m_bixo.Pid(), L"Transparent_back_window");
    const HWND hWndPanel = FindWindowOf(m_bixo.Pid(), L"Transparent_control_window");
    ASSERT_NE(hWndBack, nullptr);
    ASSERT_NE(hWndPanel, nullptr);
    struct FnKey { const char* name; WPARAM flags; LPARAM scan; };
    const FnKey fn4 = { "Fn+F4", 0x81, 0x62 }, fn5 = { "Fn+F5", 0x01, 0x64 }, fn6 = { "Fn+F6", 0x01, 0x6E },
                fn7 = { "Fn+F7", 0x01, 0x6F }, fn8 = { "Fn+F8", 0x01, 0x59 }, fn10 = { "Fn+F10", 0x01, 0x16 };
    struct Window { const char* name; FnKey shownBy; std::vector<HWND> hWnds; };
    const Window volume = { "volume display", fn6, { m_hWndVolume } };
    const Window brightness = { "brightness display", fn7, { m_hWndBrightness } };
    const Window panel = { "wireless panel", fn10, { hWndBack, hWndPanel } };
    struct Row { const Window& shown; FnKey key; };
    const Row rows[] = {
        { panel, fn4 }, { volume, fn7 }, { brightness, fn10 }, { panel, fn5 }, { volume, fn8 }, { brightness, fn4 },
        { volume, fn10 }, { panel, fn7 }, { brightness, fn5 }, { panel, fn6 }, { panel, fn8 }, { brightness, fn6 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key.name) + " on the " + row.shown.name);
        if (!IsWindowVisible(row.shown.hWnds[0]))
            Key(row.shown.shownBy.flags, row.shown.shownBy.scan);
        for (HWND hWnd : row.shown.hWnds)
            ASSERT_TRUE(IsWindowVisible(hWnd));
        Key(row.key.flags, row.key.scan);
        for (HWND hWnd : row.shown.hWnds)
            EXPECT_FALSE(IsWindowVisible(hWnd));
    }
}

TEST_F(DisplaysTest, HidesTwoSecondsAfterTheLastOfARunAndHandsTheHookBack)
{
    FocusWindow focus;
    Notebook::SetVolume(24);
    using Clock = std::chrono::steady_clock;
    // The brightness key's release has no row and would arm the hook watchdog, which the end
    // of the test must find unarmed: only the volume key is released.
    struct Case { const char* what; LPARAM scan; bool release; HWND hWnd; };
    const Case cases[] = { { "volume display", 0x6E, true, m_hWndVolume },
                           { "brightness display", 0x6F, false, m_hWndBrightness } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_trace.Clear();
        Clock::time_point lastPress, lastPressHandled;
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                Pump(700ms);
            lastPress = Clock::now();
            Key(0x01, c.scan);
            lastPressHandled = Clock::now();
            if (c.release)
                Key(0x81, c.scan);
        }
        Pump(1600ms);
        EXPECT_TRUE(IsWindowVisible(c.hWnd)) << "the display hides no sooner than 2000 ms after the last press";
        EXPECT_EQ(m_trace.Count(kRestartLine), 0u);
        // The display tells the main window before it hides, so the line dates the expiry.
        ASSERT_TRUE(m_trace.WaitForLine(kRestartLine, 3000ms));
        const auto expired = Clock::now();
        EXPECT_GE(expired - lastPress, 1980ms);
        // The margin leaves room for the slow capture of an emulated run and still tells a
        // 2000 ms period from a 3000 ms one.
        EXPECT_LE(expired - lastPressHandled, 2600ms) << "the level displays hide 2000 ms after the last press";
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(c.hWnd); }, 5000ms));
        // Every line the program has written by now is here: one restart for the run.
        ASSERT_TRUE(m_bixo.Sync());
        ASSERT_TRUE(m_trace.Flush());
        EXPECT_EQ(m_trace.Count(kRestartLine), 1u);
    }
    EXPECT_EQ(Notebook::Calls("SetVolumnVista"),
              (std::vector<std::string>{ "SetVolumnVista(32)", "SetVolumnVista(40)", "SetVolumnVista(48)" }));

    // The hook is back: a real key without a row of its own reaches the main window, which
    // answers it by arming its hook watchdog; nothing else arms it.
    ASSERT_EQ(RunUnix("xdotool key a"), 0);
    EXPECT_TRUE(m_trace.WaitForLine("KBHook - Restart\n", 13000ms));
}

TEST_F(DisplaysTest, TwoQuickClicksRunOnTwoWorkerThreadsThatEnd)
{
    Notebook::SetVolume(45);
    // Starting from zero means that any worker thread found at the end was left by the clicks.
    ASSERT_EQ(WorkerThreads(m_bixo.Process()), 0u);
    m_trace.Clear();
    Key(0x01, 0x6E);   // the first press after the start clicks
    // The release matters: a press clicks again only after the key has been let go.
    Key(0x81, 0x6E);
    Key(0x01, 0x6E);   // and so does the next press
    EXPECT_TRUE(WaitFor([&] { return m_trace.Count("ThreadSound\n") == 2 && m_trace.Count("AfxEndThread()\n") == 2; }));
    EXPECT_EQ(m_trace.Count("StartThreadSound()\n"), 2u);
    // Polled because a thread can still be alive for a moment after tracing its last line. A
    // failed count gives SIZE_MAX, which does not pass as zero.
    EXPECT_TRUE(WaitFor([&] { return WorkerThreads(m_bixo.Process()) == 0; }, 3000ms))
        << WorkerThreads(m_bixo.Process()) << " threads left by the clicks";
}

} // namespace
