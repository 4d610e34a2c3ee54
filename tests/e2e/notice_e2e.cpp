// The flight-mode notice of the running program: shown once for a start-in-flight-mode
// request, in the user's language, black on white, and hidden (never destroyed) by OK,
// Enter, Esc and the close box.
#include "Harness.h"
#include "resource.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace harness;

namespace {

constexpr int kNamespaceWireless = 187;
constexpr BYTE kBitFlightMode = 0x10;
constexpr BYTE kBitStartInFlightMode = 0x20;

struct NoticeSearch { DWORD pid; HWND found; };

// A lambda would have the compiler's default calling convention, not the callback's.
BOOL CALLBACK FindNoticeProc(HWND hWnd, LPARAM lParam)
{
    auto* s = reinterpret_cast<NoticeSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(hWnd, &owner);
    if (owner == s->pid && GetDlgItem(hWnd, IDC_FLIGHTMODE_TEXT1) != nullptr) {
        s->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

// The notice among the program's top-level windows: the dialog that holds the first text.
HWND FindNotice(DWORD pid)
{
    NoticeSearch search = { pid, nullptr };
    EnumWindows(&FindNoticeProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring TextOf(HWND hWnd)
{
    wchar_t text[512] = {};
    SendMessageTimeoutW(hWnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, nullptr);
    return text;
}

// Starts the program with the given radio byte and returns its notice window.
HWND StartWith(Program& bixo, BYTE byWireless, const char* locale = "en_US.UTF-8")
{
    Notebook::SetNameSpace(kNamespaceWireless, byWireless);
    if (!bixo.StartWithUnixEnv(std::string("LC_ALL=") + locale) || !bixo.WaitForMainWindow())
        return nullptr;
    return FindNotice(bixo.Pid());
}

// Wine leaves the caption to the window manager, which draws a frame of its own; with
// Decorated off Wine draws the caption itself, as Windows would, so the close box and the
// small icon of the notice's own caption are on the screen to be checked.
class WineDrawsCaptions : public WineX11Setting
{
public:
    WineDrawsCaptions() : WineX11Setting(L"Software\\Wine\\X11 Driver", L"Decorated", L"N") {}
};

class NoticeTest : public ::testing::Test
{
protected:
    void SetUp() override { Notebook::Reset(); }
    void TearDown() override { Notebook::Reset(); }
    WineDrawsCaptions m_captions;
};

TEST_F(NoticeTest, RequestShowsTheNoticeOnceAndIsConsumed)
{
    {
        Program bixo;
        HWND hWndNotice = StartWith(bixo, kBitStartInFlightMode);
        ASSERT_NE(hWndNotice, nullptr);
        EXPECT_TRUE(IsWindowVisible(hWndNotice));
        EXPECT_EQ(GetWindow(hWndNotice, GW_OWNER), bixo.MainWindow());
        // Flight mode goes on before the notice shows, then the request bit goes.
        EXPECT_EQ(Notebook::Calls("SetNameSpace(187"),
                  (std::vector<std::string>{ "SetNameSpace(187,0x30)", "SetNameSpace(187,0x10)" }));
        EXPECT_EQ(Notebook::NameSpace(kNamespaceWireless), kBitFlightMode);
    }
    // The request is gone, so the next start leaves the notice hidden.
    Notebook::Reset();
    Program bixo;
    HWND hWndNotice = StartWith(bixo, kBitFlightMode);
    ASSERT_NE(hWndNotice, nullptr);
    EXPECT_FALSE(IsWindowVisible(hWndNotice));
    EXPECT_TRUE(Notebook::Calls("SetNameSpace").empty());
}

TEST_F(NoticeTest, TextsFollowTheInterfaceLanguage)
{
    struct Case { const char* locale; const wchar_t* title; const wchar_t* text1; const wchar_t* ok; };
    const Case cases[] = {
        { "de_DE.UTF-8", L"Flugprofil",
          L"Sie haben Ihren Computer im Flugprofil gestartet.\nWLAN, Bluetooth und 3G sind deaktiviert.", L"OK" },
        { "es_ES.UTF-8", L"Modo vuelo",
          L"Ha iniciado su ordenador en modo vuelo.\nWifi, Bluetooth y 3G están desactivados.", L"Aceptar" },
        // Danish has texts of its own but keeps the English title.
        { "da_DK.UTF-8", L"Flight Mode",
          L"Du har startet din pc i Flight-tilstand.\nWifi, Bluetooth og 3G er alle slukket.", L"OK" },
        { "en_US.UTF-8", L"Flight Mode",
          L"You started your computer in Flight mode\nWifi, Bluetooth and 3G are all off.", L"OK" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        Notebook::Reset();
        Program bixo;
        HWND hWndNotice = StartWith(bixo, kBitStartInFlightMode, c.locale);
        ASSERT_NE(hWndNotice, nullptr);
        EXPECT_EQ(TextOf(hWndNotice), c.title);
        EXPECT_EQ(TextOf(GetDlgItem(hWndNotice, IDC_FLIGHTMODE_TEXT1)), c.text1);
        EXPECT_EQ(TextOf(GetDlgItem(hWndNotice, IDOK)), c.ok);
        EXPECT_NE(TextOf(GetDlgItem(hWndNotice, IDC_FLIGHTMODE_TEXT2)), L"Static");
    }
}

RECT WindowRect(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return rc;
}

TEST_F(NoticeTest, StaticControlsDrawBlackOnWhite)
{
    Program bixo;
    HWND hWndNotice = StartWith(bixo, kBitStartInFlightMode);
    ASSERT_NE(hWndNotice, nullptr);
    Pump(500ms);
    Screenshot shot;
    ASSERT_GT(shot.Width(), 0);
    const COLORREF white = RGB(255, 255, 255);

    // Each text: only greys, from white behind it to black in its strokes.
    for (int id : { IDC_FLIGHTMODE_TEXT1, IDC_FLIGHTMODE_TEXT2 }) {
        RECT rc = WindowRect(GetDlgItem(hWndNotice, id));
        int darkest = 255;
        bool allGrey = true;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                COLORREF c = shot.Pixel(x, y);
                allGrey = allGrey && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
                darkest = std::min<int>(darkest, GetRValue(c));
            }
        EXPECT_TRUE(allGrey) << "control " << id;
        EXPECT_EQ(darkest, 0) << "control " << id;
        EXPECT_EQ(shot.Pixel(rc.right - 2, rc.bottom - 2), white) << "control " << id;
    }
    // The white band, and below it, beside the button, the dialog's own colour.
    RECT rcBand = WindowRect(GetDlgItem(hWndNotice, IDC_STATIC));
    EXPECT_EQ(shot.Pixel(rcBand.left + 5, rcBand.bottom - 5), white);
    EXPECT_EQ(shot.Pixel(rcBand.left + 5, rcBand.bottom + 5), GetSysColor(COLOR_3DFACE));
    if (HasFailure())
        shot.SavePng(L"Z:\\tmp\\bixo-notice-colours.png");
}

// Where a click on the notice's caption lands in its close box.
POINT CloseBoxPoint(HWND hWnd)
{
    RECT rc = WindowRect(hWnd);
    RECT rcClient = {};
    GetClientRect(hWnd, &rcClient);
    POINT ptClient = { 0, 0 };
    ClientToScreen(hWnd, &ptClient);
    int y = (rc.top + ptClient.y) / 2;
    for (int x = rc.right - 1; x > rc.left; --x) {
        DWORD_PTR hit = 0;
        SendMessageTimeoutW(hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, 5000, &hit);
        if (hit == HTCLOSE)
            return { x - 2, y };
    }
    return { -1, -1 };
}

TEST_F(NoticeTest, OkEnterEscAndTheCloseBoxHideItWithoutDestroyingIt)
{
    enum class How { OkButton, Enter, Esc, CloseBox };
    struct Case { How how; const char* name; };
    const Case cases[] = { { How::OkButton, "OK" }, { How::Enter, "Enter" }, { How::Esc, "Esc" },
                           { How::CloseBox, "close box" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notebook::Reset();
        Program bixo;
        HWND hWndNotice = StartWith(bixo, kBitStartInFlightMode);
        ASSERT_NE(hWndNotice, nullptr);
        ASSERT_TRUE(IsWindowVisible(hWndNotice));
        switch (c.how) {
        case How::OkButton: {
            RECT rc = WindowRect(GetDlgItem(hWndNotice, IDOK));
            RunUnix("xdotool mousemove --sync " + std::to_string((rc.left + rc.right) / 2) + " " +
                    std::to_string((rc.top + rc.bottom) / 2) + " click 1");
            break;
        }
        case How::Enter:
        case How::Esc:
            RunUnix("xdotool search --name '^Flight Mode$' windowfocus --sync");
            RunUnix(std::string("xdotool key ") + (c.how == How::Enter ? "Return" : "Escape"));
            break;
        case How::CloseBox: {
            POINT pt = CloseBoxPoint(hWndNotice);
            ASSERT_GE(pt.x, 0) << "no close box";
            RunUnix("xdotool mousemove --sync " + std::to_string(pt.x) + " " + std::to_string(pt.y) + " click 1");
            break;
        }
        }
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(hWndNotice); }, 3000ms));
        bixo.Sync();
        Pump(300ms);
        EXPECT_TRUE(IsWindow(hWndNotice));
        EXPECT_FALSE(IsWindowVisible(hWndNotice));
        EXPECT_TRUE(bixo.Running());
    }
}

} // namespace
