// The image button: which strip and frame it draws, its pressed state, double clicks, hover
// notifications and the ownership of its strips.
#include "Harness.h"
#include "ImageButton.h"
#include "WindowTest.h"
#include "resource.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new unit::GdiplusEnvironment);

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "RGB(" << c.r << "," << c.g << "," << c.b << ")"; }

// Strips of plain colours, one per frame, so a pixel tells which strip and frame was drawn.
constexpr Rgb kOn[4] = { { 250, 0, 0 }, { 250, 250, 0 }, { 0, 250, 0 }, { 250, 0, 250 } };
constexpr Rgb kOff[4] = { { 120, 0, 0 }, { 120, 120, 0 }, { 0, 120, 0 }, { 120, 0, 120 } };
constexpr Rgb kOther[4] = { { 0, 0, 250 }, { 0, 40, 40 }, { 0, 0, 120 }, { 40, 40, 0 } };
constexpr Rgb kSpare = { 255, 255, 255 };    // columns past the last whole frame
constexpr Rgb kSentinel = { 1, 2, 3 };       // the canvas before drawing

enum StripId : UINT { kStripOn = 501, kStripOff = 502, kStripOther = 503, kStrip250 = 504, kStripNarrowOther = 505 };

// A 24-bit bitmap resource (header and bottom-up rows) whose column c shows frame c / frameWidth.
std::vector<BYTE> StripResource(int width, int height, int frameWidth, const Rgb (&frames)[4])
{
    const int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> data(sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * height);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(data.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    BYTE* pixels = data.data() + sizeof(BITMAPINFOHEADER);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int f = x / frameWidth;
            Rgb c = f < 4 ? frames[f] : kSpare;
            BYTE* p = pixels + static_cast<size_t>(y) * stride + x * 3;
            p[0] = static_cast<BYTE>(c.b);
            p[1] = static_cast<BYTE>(c.g);
            p[2] = static_cast<BYTE>(c.r);
        }
    }
    return data;
}

// A library of our own holding the test strips, made from a copy of a stand-in and loaded as
// the resource module for the duration of a test.
class StripModule
{
public:
    StripModule()
    {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        m_path = std::wstring(temp) + L"bixo_strips_" + std::to_wstring(::GetCurrentProcessId()) + L".dll";
        if (!::CopyFileW((harness::BinDir() + L"\\TqBXPolicy.dll").c_str(), m_path.c_str(), FALSE))
            return;
        HANDLE hUpdate = ::BeginUpdateResourceW(m_path.c_str(), FALSE);
        if (hUpdate == nullptr)
            return;
        Add(hUpdate, kStripOn, StripResource(256, 64, 64, kOn));
        Add(hUpdate, kStripOff, StripResource(256, 64, 64, kOff));
        Add(hUpdate, kStripOther, StripResource(128, 32, 32, kOther));
        Add(hUpdate, kStrip250, StripResource(250, 64, 62, kOn));
        Add(hUpdate, kStripNarrowOther, StripResource(128, 32, 32, kOff));
        if (!::EndUpdateResourceW(hUpdate, FALSE))
            return;
        m_hModule = ::LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (m_hModule != nullptr)
            AfxSetResourceHandle(m_hModule);
    }
    ~StripModule()
    {
        AfxSetResourceHandle(nullptr);
        if (m_hModule != nullptr)
            ::FreeLibrary(m_hModule);
        ::DeleteFileW(m_path.c_str());
    }
    bool Loaded() const { return m_hModule != nullptr; }

private:
    static void Add(HANDLE hUpdate, UINT id, std::vector<BYTE> data)
    {
        ::UpdateResourceW(hUpdate, RT_BITMAP, MAKEINTRESOURCEW(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                          data.data(), static_cast<DWORD>(data.size()));
    }
    std::wstring m_path;
    HMODULE m_hModule = nullptr;
};

// A 32-bit canvas for DrawItem, filled with the sentinel colour.
class Canvas
{
public:
    Canvas(int width, int height) : m_cx(width), m_cy(height)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = width;
        bmi.bmiHeader.biHeight = -height;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biCompression = BI_RGB;
        m_hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_pBits), nullptr, 0);
        m_hDC = ::CreateCompatibleDC(nullptr);
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
        Clear();
    }
    ~Canvas()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteDC(m_hDC);
        ::DeleteObject(m_hBitmap);
    }
    void Clear()
    {
        ::GdiFlush();
        for (int i = 0; i < m_cx * m_cy; ++i)
            m_pBits[i] = static_cast<DWORD>((kSentinel.r << 16) | (kSentinel.g << 8) | kSentinel.b);
    }
    Rgb At(int x, int y) const
    {
        ::GdiFlush();
        DWORD v = m_pBits[y * m_cx + x];
        return Rgb{ static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF) };
    }
    HDC Dc() const { return m_hDC; }

private:
    int m_cx, m_cy;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    HDC m_hDC = nullptr;
    DWORD* m_pBits = nullptr;
};

// The button's parent: a window object of the framework, so WM_DRAWITEM is reflected to the
// button, that counts the notifications it gets.
class TestParent : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            m_codes.push_back(HIWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> m_codes;
};

class ImageButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_strips.Loaded());
        // Shown without activation: destroying an active window makes Wine wait for the focus.
        ASSERT_TRUE(m_parent.CreateEx(WS_EX_TOPMOST, L"STATIC", L"image button test", WS_POPUP, 100, 100, 300, 200,
                                      nullptr, nullptr));
        ::ShowWindow(m_parent.m_hWnd, SW_SHOWNA);
        m_button.reset(new CImageButton);
        Attach(*m_button);
    }
    void TearDown() override
    {
        m_button.reset();
        m_parent.DestroyWindow();
    }

    // A plain push button of the parent, as a dialog template would declare it, subclassed.
    void Attach(CImageButton& button)
    {
        HWND hWnd = ::CreateWindowExW(0, L"BUTTON", L"BT", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 20, 30, 15,
                                      m_parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(1027)),
                                      ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(hWnd, nullptr);
        ASSERT_TRUE(button.SubclassWindow(hWnd));
    }

    // What DrawItem paints, sampled at (x, y) of a fresh canvas.
    Rgb Draw(UINT itemState = 0, int x = 5, int y = 5)
    {
        m_canvas.Clear();
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.itemState = itemState;
        dis.hwndItem = m_button->m_hWnd;
        dis.hDC = m_canvas.Dc();
        dis.rcItem = { 0, 0, 1, 1 };   // not used: the frame size decides
        m_button->DrawItem(&dis);
        return m_canvas.At(x, y);
    }
    // The button's rectangle in its parent, as "left,top,right,bottom".
    std::string RectInParent() const
    {
        RECT rc;
        ::GetWindowRect(m_button->m_hWnd, &rc);
        ::MapWindowPoints(nullptr, m_parent.m_hWnd, reinterpret_cast<LPPOINT>(&rc), 2);
        return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
               std::to_string(rc.bottom);
    }
    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = MAKELPARAM(5, 5)) const
    {
        ::SendMessageW(m_button->m_hWnd, message, wParam, lParam);
    }

    StripModule m_strips;
    TestParent m_parent;
    std::unique_ptr<CImageButton> m_button;
    Canvas m_canvas{ 80, 70 };
};

TEST_F(ImageButtonTest, BecomesOwnerDrawnAndOneFrameLarge)
{
    EXPECT_EQ(::GetWindowLongPtrW(m_button->m_hWnd, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(Draw(), kSentinel) << "nothing is drawn before the strips are loaded";

    m_button->LoadImages(kStripOn, kStripOff, RT_BITMAP, 4);
    EXPECT_EQ(RectInParent(), "10,20,74,84");

    // 250 / 4 gives frames 62 wide: the last two columns of the strip are never shown.
    m_button->LoadSingleImage(kStrip250, RT_BITMAP, 4);
    EXPECT_EQ(RectInParent(), "10,20,72,84");
    m_button->SetOn(TRUE);
    EXPECT_EQ(Draw(0, 61), kOn[0]);
    EXPECT_EQ(Draw(0, 62), kSentinel);
    m_button->SetSelected(TRUE);
    EXPECT_EQ(Draw(0, 0), kOn[2]);    // frame 2 starts at column 124 of the strip
    EXPECT_EQ(Draw(0, 61), kOn[2]);
    EXPECT_EQ(Draw(0, 62), kSentinel);
}

TEST_F(ImageButtonTest, DrawingRules)
{
    m_button->LoadImages(kStripOn, kStripOff, RT_BITMAP, 4);
    struct Case
    {
        BOOL on, disabled, selected;
        UINT itemState;
        Rgb shown;
    };
    const Case cases[] = {
        // Disabled wins over everything: frame 0 of the off strip.
        { TRUE, TRUE, TRUE, ODS_SELECTED, kOff[0] },
        { TRUE, TRUE, FALSE, 0, kOff[0] },
        { FALSE, TRUE, TRUE, 0, kOff[0] },
        // Selected: frame 2, pressed or not.
        { TRUE, FALSE, TRUE, 0, kOn[2] },
        { TRUE, FALSE, TRUE, ODS_SELECTED, kOn[2] },
        { FALSE, FALSE, TRUE, 0, kOff[2] },
        // Pressed as the control reports it: frame 2 over frame 0.
        { TRUE, FALSE, FALSE, ODS_SELECTED, kOn[2] },
        { FALSE, FALSE, FALSE, ODS_SELECTED, kOff[2] },
        // Otherwise frame 0 of the strip that on chooses; focus alone changes nothing.
        { TRUE, FALSE, FALSE, 0, kOn[0] },
        { FALSE, FALSE, FALSE, ODS_FOCUS, kOff[0] },
    };
    for (const Case& c : cases) {
        m_button->SetOn(c.on);
        m_button->SetDisabled(c.disabled);
        m_button->SetSelected(c.selected);
        EXPECT_EQ(Draw(c.itemState), c.shown)
            << "on " << c.on << " disabled " << c.disabled << " selected " << c.selected << " state " << c.itemState;
        EXPECT_EQ(Draw(c.itemState, 63, 63), c.shown);
        EXPECT_EQ(Draw(c.itemState, 64, 5), kSentinel) << "one frame only";
    }
}

TEST_F(ImageButtonTest, PressedWhileTheLeftButtonIsDownOverIt)
{
    m_button->LoadImages(kStripOn, kStripOff, RT_BITMAP, 4);
    m_button->SetOn(TRUE);
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    EXPECT_EQ(Draw(), kOn[2]);
    Send(WM_LBUTTONUP);
    EXPECT_EQ(Draw(), kOn[0]);

    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    Send(WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(Draw(), kOn[0]) << "leaving ends the press";
    Send(WM_LBUTTONUP);

    // The whole path: the control paints, the parent reflects WM_DRAWITEM to the button.
    m_button->SetOn(FALSE);
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    ::UpdateWindow(m_button->m_hWnd);
    HDC hdc = ::GetDC(m_button->m_hWnd);
    COLORREF pressed = ::GetPixel(hdc, 30, 30);
    ::ReleaseDC(m_button->m_hWnd, hdc);
    EXPECT_EQ(pressed, RGB(kOff[2].r, kOff[2].g, kOff[2].b));
    Send(WM_LBUTTONUP);
    ::UpdateWindow(m_button->m_hWnd);
    hdc = ::GetDC(m_button->m_hWnd);
    COLORREF released = ::GetPixel(hdc, 30, 30);
    ::ReleaseDC(m_button->m_hWnd, hdc);
    EXPECT_EQ(released, RGB(kOff[0].r, kOff[0].g, kOff[0].b));
}

TEST_F(ImageButtonTest, DoubleClickIsTwoClicks)
{
    m_button->LoadImages(kStripOn, kStripOff, RT_BITMAP, 4);
    m_parent.m_codes.clear();
    Send(WM_LBUTTONDOWN, MK_LBUTTON);
    Send(WM_LBUTTONUP);
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON);
    Send(WM_LBUTTONUP);
    EXPECT_EQ(m_parent.m_codes, (std::vector<UINT>{ BN_CLICKED, BN_CLICKED }));
}

// Windows standing in for the backdrop and the panel, recording the hover notifications.
struct Receiver
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Receiver> g_received;

LRESULT CALLBACK ReceiverProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IMAGEBUTTON_HOVER || message == WM_IMAGEBUTTON_HOVER_BACK) {
        g_received.push_back({ message, wParam, lParam });
        return 0;
    }
    return ::DefWindowProcW(hWnd, message, wParam, lParam);
}

class HoverTest : public ImageButtonTest
{
protected:
    void SetUp() override
    {
        ImageButtonTest::SetUp();
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &ReceiverProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"HoverReceiver";
        ::RegisterClassW(&wc);
        // The panel's window is made first, so the order of arrival is the button's own.
        m_hWndPanel = ::CreateWindowExW(0, wc.lpszClassName, L"Transparent_control_window", WS_POPUP, 0, 0, 1, 1,
                                        nullptr, nullptr, wc.hInstance, nullptr);
        m_hWndBack = ::CreateWindowExW(0, wc.lpszClassName, L"Transparent_back_window", WS_POPUP, 0, 0, 1, 1,
                                       nullptr, nullptr, wc.hInstance, nullptr);
        g_received.clear();
        m_button->LoadImages(kStripOn, kStripOff, RT_BITMAP, 4);
    }
    void TearDown() override
    {
        ::DestroyWindow(m_hWndPanel);
        ::DestroyWindow(m_hWndBack);
        ImageButtonTest::TearDown();
    }
    HWND m_hWndPanel = nullptr, m_hWndBack = nullptr;
};

TEST_F(HoverTest, BackdropFirstThenPanelBothSent)
{
    Send(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
    // Sent, not posted: both have arrived when the button's handler returns.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].message, static_cast<UINT>(WM_IMAGEBUTTON_HOVER_BACK));
    EXPECT_EQ(g_received[1].message, static_cast<UINT>(WM_IMAGEBUTTON_HOVER));
    for (const Receiver& r : g_received) {
        EXPECT_EQ(r.wParam, static_cast<WPARAM>(IMAGEBUTTON_HOVER_CODE));
        EXPECT_EQ(r.lParam, 0) << "an id never set is sent as 0";
    }

    g_received.clear();
    m_button->SetButtonId(3);
    Send(WM_MOUSEHOVER, 0, MAKELPARAM(5, 5));
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].lParam, 3);
    EXPECT_EQ(g_received[1].lParam, 3);
}

TEST_F(HoverTest, EveryMoveOverTheButtonArmsHoverAgain)
{
    m_button->SetButtonId(2);
    unit::Pump(unit::Ms(50));
    RECT rc;
    ::GetWindowRect(m_button->m_hWnd, &rc);
    const int x = rc.left + 20, y = rc.top + 20;

    auto hoversAfterMoveTo = [&](int px, int py) {
        g_received.clear();
        ::SetCursorPos(px, py);
        unit::PumpUntil([] { return g_received.size() >= 2; }, unit::Ms(1000));
        unit::Pump(unit::Ms(300));   // a pointer at rest: no more notifications
        return g_received.size();
    };
    EXPECT_EQ(hoversAfterMoveTo(x, y), 2u);
    EXPECT_EQ(hoversAfterMoveTo(x + 3, y + 1), 2u);
    EXPECT_EQ(hoversAfterMoveTo(x + 6, y + 2), 2u);
    if (!g_received.empty()) {
        EXPECT_EQ(g_received.back().lParam, 2);
    }
    // Off the button: nothing.
    EXPECT_EQ(hoversAfterMoveTo(rc.right + 100, rc.bottom + 60), 0u);
}

TEST_F(ImageButtonTest, LoadingReplacesTheStrips)
{
    m_button->LoadImages(kStripOn, kStripOff, RT_BITMAP, 4);
    m_button->LoadImages(kStripOther, kStripNarrowOther, RT_BITMAP, 4);
    EXPECT_EQ(RectInParent(), "10,20,42,52") << "sized by the second load";
    m_button->SetOn(TRUE);
    EXPECT_EQ(Draw(), kOther[0]);
    EXPECT_EQ(Draw(0, 32, 5), kSentinel);
    m_button->SetOn(FALSE);
    EXPECT_EQ(Draw(), kOff[0]);    // the second pair's off strip uses the off colours

    // One strip for both looks.
    m_button->LoadSingleImage(kStripOther, RT_BITMAP, 4);
    EXPECT_EQ(Draw(), kOther[0]);
    m_button->SetOn(TRUE);
    EXPECT_EQ(Draw(), kOther[0]);
    m_button->SetDisabled(TRUE);
    EXPECT_EQ(Draw(), kOther[0]);
    m_button->SetDisabled(FALSE);
    m_button->SetSelected(TRUE);
    EXPECT_EQ(Draw(), kOther[2]);

    // Loading over a single strip, and destroying a button that holds one, release it once.
    m_button->LoadSingleImage(kStripOn, RT_BITMAP, 4);
    m_button->LoadImages(kStripOn, kStripOff, RT_BITMAP, 4);
    EXPECT_EQ(Draw(), kOn[2]);
    m_button->LoadSingleImage(kStripOff, RT_BITMAP, 4);
    m_button.reset();
    EXPECT_TRUE(::IsWindow(m_parent.m_hWnd));
}

TEST_F(ImageButtonTest, MissingStripDrawsNothing)
{
    m_button->LoadImages(999, 998, RT_BITMAP, 4);
    EXPECT_EQ(RectInParent(), "10,20,10,20");
    m_button->SetOn(TRUE);
    EXPECT_EQ(Draw(), kSentinel);

    // No frames at all gives frames of no width rather than a division by zero.
    m_button->LoadImages(kStripOn, kStripOff, RT_BITMAP, 0);
    EXPECT_EQ(RectInParent(), "10,20,10,84");
    EXPECT_EQ(Draw(), kSentinel);
}

// A strip of another resource type is decoded from the resource's bytes (here the backdrop's
// PNG); such a load replaces only the on strip.
TEST_F(ImageButtonTest, EncodedStripOfAnotherResourceType)
{
    AfxSetResourceHandle(nullptr);   // the program's own resources
    m_button->LoadImages(IDR_PNG_WIRELESS_BACK_3G, 0, L"PNG", 5);
    EXPECT_EQ(RectInParent(), "10,20,81,125") << "355 / 5 by 105";
    m_button->SetOn(TRUE);
    EXPECT_EQ(Draw(0, 35, 50), (Rgb{ 0, 0, 0 })) << "the opaque black box";
    m_button->SetOn(FALSE);
    EXPECT_EQ(Draw(0, 35, 50), kSentinel) << "no off strip on a new button";
}

// The program's own eight strips: 256 x 64 in four frames, the flight-mode on strip stored
// with the 12-byte core header.
TEST(ProgramStrips, AllEightLoadAsFourFramesOf64)
{
    TestParent parent;
    ASSERT_TRUE(parent.CreateEx(0, L"STATIC", L"strips", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    const struct { UINT id; bool on; } strips[] = {
        { IDB_FLYMODE_OFF, false }, { IDB_FLYMODE_ON, true }, { IDB_3G_ON, true }, { IDB_3G_OFF, false },
        { IDB_BT_OFF, false }, { IDB_BT_ON, true }, { IDB_WIFI_OFF, false }, { IDB_WIFI_ON, true },
    };
    for (const auto& s : strips) {
        SCOPED_TRACE("strip " + std::to_string(s.id));
        CImageButton button;
        HWND hWnd = ::CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | BS_PUSHBUTTON, 5, 5, 20, 20, parent.m_hWnd,
                                      nullptr, ::GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(button.SubclassWindow(hWnd));
        button.LoadSingleImage(s.id, RT_BITMAP, 4);
        RECT rc;
        ::GetClientRect(hWnd, &rc);
        EXPECT_EQ(rc.right, 64);
        EXPECT_EQ(rc.bottom, 64);

        // Frame 0: the icon in white or grey on black; frame 2 adds the white outline.
        Canvas canvas(64, 64);
        DRAWITEMSTRUCT dis = {};
        dis.hDC = canvas.Dc();
        button.DrawItem(&dis);
        const Rgb icon = s.on ? Rgb{ 255, 255, 255 } : Rgb{ 128, 128, 128 };
        int iconPixels = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                iconPixels += canvas.At(x, y) == icon;
        EXPECT_GT(iconPixels, 100);
        EXPECT_EQ(canvas.At(0, 0), (Rgb{ 0, 0, 0 }));
        EXPECT_EQ(canvas.At(1, 32), (Rgb{ 0, 0, 0 }));
        button.SetSelected(TRUE);
        button.DrawItem(&dis);
        EXPECT_EQ(canvas.At(1, 32), (Rgb{ 255, 255, 255 })) << "outline of the selected look";
    }
    parent.DestroyWindow();
    // With the heap's tail checks on (the next test), a load that wrote past a block shows here.
    EXPECT_TRUE(::HeapValidate(::GetProcessHeap(), 0, nullptr)) << "a strip's load wrote past the end of a heap block";
}

// Loading the strips writes nothing past the memory it asks for: the test above once more, in
// a process of its own with the heap's tail checks on. A write a few bytes past a small block
// changes nothing that can be seen otherwise, until the heap is walked at the program's end.
TEST(ProgramStrips, LoadWithinTheirMemory)
{
    wchar_t exe[MAX_PATH] = L"";
    ASSERT_NE(::GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
    const std::wstring path = exe, name = path.substr(path.find_last_of(L"\\/") + 1);
    const std::wstring options = L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\" + name;
    harness::MachineDword tailChecks(options.c_str(), L"GlobalFlag", 0x90 /* tail checks, the whole heap checked on every call */);
    ASSERT_TRUE(tailChecks.Ok());
    EXPECT_EQ(harness::Program::RunToEnd(L"--gtest_filter=ProgramStrips.AllEightLoadAsFourFramesOf64", std::chrono::milliseconds(60000), path), 0);
}

} // namespace
