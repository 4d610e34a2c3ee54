// The layered PNG window design: placement, loading and rendering, and the auto-hide that
// tells the main window before the window hides.
#include "displays_support.h"
#include "WindowTest.h"
#include "resource.h"

using displays_test::FakeMainWindow;
using displays_test::IsPicture;

namespace {

::testing::Environment* const g_gdiplus = ::testing::AddGlobalTestEnvironment(new displays_test::GdiplusEnvironment);

// The smallest display of the design: shows and hides, with the default hide step.
class CTestDisplay : public CLayeredPngDialog
{
public:
    CTestDisplay() : CLayeredPngDialog(IDD_VOLUME_UI, nullptr) {}
    void Show()
    {
        RestartAutoHideTimer();
        ShowWindow(SW_SHOW);
    }
    UINT m_nPeriod = 2000;

protected:
    LPCWSTR GetWindowTitle() const override { return L"Layered_test_window"; }
    UINT GetAutoHidePeriod() const override { return m_nPeriod; }
};

RECT WindowRect(HWND hWnd)
{
    RECT rc = {};
    ::GetWindowRect(hWnd, &rc);
    return rc;
}

POINT ExpectedCorner()
{
    // Uses the pixel size of the current display mode, not the work area, so a taskbar does not
    // shift the expected corner. dmSize must be set before the call.
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    ::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return OsdPlacement(static_cast<int>(mode.dmPelsWidth), static_cast<int>(mode.dmPelsHeight));
}

TEST(OsdPlacement, CentresTheDisplayTwoThirdsDown)
{
    struct Case { int cx, cy; LONG x, y; };
    // The figures match a 355 x 105 picture with each part rounded down by itself. For 1366 x 768,
    // x is 683 - 177 = 506, where halving the difference would give 505, and y is 512 - 52 = 460.
    const Case cases[] = {
        { 1024, 768, 335, 460 }, { 1366, 768, 506, 460 }, { 1280, 800, 463, 481 },
        { 1365, 768, 505, 460 }, { 800, 600, 223, 348 },
    };
    for (const Case& c : cases) {
        POINT pt = OsdPlacement(c.cx, c.cy);
        EXPECT_EQ(pt.x, c.x) << c.cx << "x" << c.cy;
        EXPECT_EQ(pt.y, c.y) << c.cx << "x" << c.cy;
    }
    // The third argument moves the corner right: 506 + 38 = 544.
    EXPECT_EQ(OsdPlacement(1366, 768, 38).x, 544);   // the narrow backdrop
}

class LayeredTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_display.Create(IDD_VOLUME_UI, nullptr));
        // A plain copy of the handle, whose address the tests hand to FakeMainWindow.
        m_hWndDisplay = m_display.m_hWnd;
    }

    CTestDisplay m_display;
    HWND m_hWndDisplay = nullptr;
};

TEST_F(LayeredTest, PlacedHiddenAndEmptyUntilTheFirstRenderGivesItThePicture)
{
    CString title;
    m_display.GetWindowText(title);
    EXPECT_STREQ(title, L"Layered_test_window");
    POINT corner = ExpectedCorner();
    RECT rc = WindowRect(m_hWndDisplay);
    EXPECT_EQ(rc.left, corner.x);
    EXPECT_EQ(rc.top, corner.y);
    // Creation fixes only the corner; the size stays zero until a render takes it from the
    // picture.
    EXPECT_EQ(rc.right - rc.left, 0);
    EXPECT_EQ(rc.bottom - rc.top, 0);
    EXPECT_FALSE(m_display.IsWindowVisible());
    EXPECT_TRUE(m_display.GetExStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(m_display.m_pBackground, nullptr);

    ASSERT_TRUE(m_display.LoadPngBackground(IDR_PNG_VOLUME_UP_3));
    EXPECT_EQ(m_display.m_nImageWidth, 355);
    EXPECT_EQ(m_display.m_nImageHeight, 105);
    EXPECT_TRUE(IsPicture(m_display.m_pBackground, IDR_PNG_VOLUME_UP_3));
    EXPECT_EQ(m_display.RenderLayered(255), 0);
    rc = WindowRect(m_hWndDisplay);
    EXPECT_EQ(rc.left, corner.x);
    EXPECT_EQ(rc.top, corner.y);
    EXPECT_EQ(rc.right - rc.left, 355);
    EXPECT_EQ(rc.bottom - rc.top, 105);
    EXPECT_TRUE(m_display.GetExStyle() & WS_EX_LAYERED);
    // Rendering gives the window its content and size but does not show it.
    EXPECT_FALSE(m_display.IsWindowVisible());
}

TEST_F(LayeredTest, AShownDisplayStaysPutAndOnlyAPlacementMovesIt)
{
    const POINT corner = ExpectedCorner();
    ASSERT_TRUE(m_display.LoadPngBackground(IDR_PNG_VOLUME_UP_3));
    m_display.RenderLayered(255);
    m_display.Show();
    ASSERT_TRUE(m_display.IsWindowVisible());
    // As a window manager asks when it has put a window elsewhere.
    ::SetWindowPos(m_hWndDisplay, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT rc = WindowRect(m_hWndDisplay);
    EXPECT_EQ(rc.left, corner.x);
    EXPECT_EQ(rc.top, corner.y);
    EXPECT_EQ(rc.right - rc.left, 355) << "only the move is refused";

    // A placement hides the window, and so it moves it (as on a display change); hidden, the
    // window goes where it is put.
    ::SetWindowPos(m_hWndDisplay, HWND_TOPMOST, corner.x + 10, corner.y + 20, 0, 0, SWP_HIDEWINDOW);
    rc = WindowRect(m_hWndDisplay);
    EXPECT_EQ(rc.left, corner.x + 10);
    EXPECT_EQ(rc.top, corner.y + 20);
    EXPECT_FALSE(m_display.IsWindowVisible());
    ::SetWindowPos(m_hWndDisplay, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(WindowRect(m_hWndDisplay).left, corner.x);
}

TEST_F(LayeredTest, EachLoadDecodesAfreshAndReplacesTheImageHeld)
{
    ASSERT_TRUE(m_display.LoadPngBackground(IDR_PNG_VOLUME_MUTE));
    // Loading the same picture twice must still leave a valid image, not one released along with
    // its predecessor.
    ASSERT_TRUE(m_display.LoadPngBackground(IDR_PNG_VOLUME_MUTE));
    EXPECT_TRUE(IsPicture(m_display.m_pBackground, IDR_PNG_VOLUME_MUTE));
    ASSERT_TRUE(m_display.LoadPngBackground(IDR_PNG_VOLUME_DOWN_12));
    EXPECT_TRUE(IsPicture(m_display.m_pBackground, IDR_PNG_VOLUME_DOWN_12));
    // The counter-check shows that IsPicture can tell two pictures apart, without which the checks
    // above would prove little.
    EXPECT_FALSE(IsPicture(m_display.m_pBackground, IDR_PNG_VOLUME_UP_12));
}

TEST_F(LayeredTest, AMissingPictureIsAnEmptyImageThatLeavesTheWindowAsItWas)
{
    ASSERT_TRUE(m_display.LoadPngBackground(IDR_PNG_VOLUME_UP_0));
    m_display.RenderLayered(255);
    RECT before = WindowRect(m_hWndDisplay);

    displays_test::Trace trace;
    trace.Clear();
    // The load reports success even for a missing resource, so a caller can recognise the case
    // only by the zero width and height.
    EXPECT_TRUE(m_display.LoadPngBackground(4321));   // no such resource
    ASSERT_NE(m_display.m_pBackground, nullptr);
    EXPECT_EQ(m_display.m_nImageWidth, 0);
    EXPECT_EQ(m_display.m_nImageHeight, 0);
    m_display.RenderLayered(255);
    RECT after = WindowRect(m_hWndDisplay);
    // Rendering an empty image must not shrink the window to nothing: it keeps the size of the
    // picture before.
    EXPECT_TRUE(::EqualRect(&before, &after));
    EXPECT_EQ(trace.Count("Load Png Background Failed"), 0u);
}

TEST_F(LayeredTest, AutoHideTellsTheMainWindowFirstThenHidesOnce)
{
    // Lives only as long as the test, so the tests that need no main window do not find this one.
    FakeMainWindow mainWindow(&m_hWndDisplay);
    m_display.Show();
    EXPECT_TRUE(m_display.IsWindowVisible());
    ASSERT_TRUE(unit::PumpUntil([&] { return !m_display.IsWindowVisible(); }, unit::Ms(6000)));
    EXPECT_EQ(mainWindow.m_nRestarts, 1);
    EXPECT_TRUE(mainWindow.m_bDisplayVisibleAtRestart) << "the send must come before the hide";
    // Longer than the 2000 ms period, so a timer still running would have fired again by now.
    unit::Pump(unit::Ms(2500));   // the timer is gone: no second message
    EXPECT_EQ(mainWindow.m_nRestarts, 1);
}

TEST_F(LayeredTest, ARunOfShowsHidesOnePeriodAfterTheLast)
{
    FakeMainWindow mainWindow(&m_hWndDisplay);
    m_display.Show();
    // Leaves 500 ms of the first period. If the second show did not restart the timer, the message
    // would come about 500 ms after it and miss the lower bound of 1900 ms.
    unit::Pump(unit::Ms(1500));
    m_display.Show();
    auto second = std::chrono::steady_clock::now();
    ASSERT_TRUE(unit::PumpUntil([&] { return !m_display.IsWindowVisible(); }, unit::Ms(6000)));
    ASSERT_EQ(mainWindow.m_nRestarts, 1);
    // Measured from the message and not from the end of the pumping, which may notice the hide a
    // little later.
    auto firedAfter = mainWindow.m_lastRestart - second;
    EXPECT_GT(firedAfter, unit::Ms(1900));
    EXPECT_LT(firedAfter, unit::Ms(2600));
}

// Hides by the owner are each display's own show operation with show code 0: see the volume
// and brightness tests.
TEST_F(LayeredTest, OtherTimersSendNothingAndLeaveTheAutoHideRunning)
{
    FakeMainWindow mainWindow(&m_hWndDisplay);
    m_display.m_nPeriod = 300;
    m_display.Show();
    m_display.SendMessage(WM_TIMER, 7, 0);
    EXPECT_TRUE(m_display.IsWindowVisible());
    EXPECT_EQ(mainWindow.m_nRestarts, 0);
    ASSERT_TRUE(unit::PumpUntil([&] { return !m_display.IsWindowVisible(); }, unit::Ms(3000)));
    EXPECT_EQ(mainWindow.m_nRestarts, 1);
}

TEST_F(LayeredTest, WithoutAMainWindowTheAutoHideStillHides)
{
    // A main window of the running program would receive the message and spoil the case, so the
    // test insists that there is none.
    ASSERT_EQ(::FindWindowW(nullptr, L"Bixo_Main_window"), nullptr);
    m_display.m_nPeriod = 300;
    m_display.Show();
    EXPECT_TRUE(unit::PumpUntil([&] { return !m_display.IsWindowVisible(); }, unit::Ms(4000)));
    // The timer was killed: showing without a new period keeps the window up.
    m_display.ShowWindow(SW_SHOW);
    // Again over twice the period, so a timer left alive would have hidden the window.
    unit::Pump(unit::Ms(700));
    EXPECT_TRUE(m_display.IsWindowVisible());
}

} // namespace
