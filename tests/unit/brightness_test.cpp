// The brightness display: the level thresholds, the WMI connection, query and reconnect, and
// the picture of each level. A fake provider stands behind CLSID_WbemLocator.
#include "displays_support.h"
#include "Brightness_UI.h"
#include "WindowTest.h"
#include "../fakes/FakeWmi.h"
#include <thread>

using displays_test::Apartment;
using displays_test::IsPicture;
using Lines = std::vector<std::string>;

namespace {

::testing::Environment* const g_gdiplus = ::testing::AddGlobalTestEnvironment(new displays_test::GdiplusEnvironment);

TEST(BrightnessLevel, FirstThresholdAtOrAboveTheBrightness)
{
    const int rising[BRIGHTNESS_LEVEL_COUNT] = { 8, 16, 25, 33, 41, 50, 58, 66, 75, 83, 91, 100 };
    // Out of order on purpose of the cases below: 15 stops at 30 although 20 is nearer, and 35
    // passes 30, 10 and 20 and stops at 60. 95 exceeds every entry and falls back to the last
    // index, 11.
    const int notRising[BRIGHTNESS_LEVEL_COUNT] = { 30, 10, 20, 60, 40, 50, 58, 66, 75, 83, 91, 90 };
    // A pointer to the whole array keeps its length in the type, so a table of another size would
    // not compile.
    struct Case { const int (*thresholds)[BRIGHTNESS_LEVEL_COUNT]; int brightness; int level; };
    const Case cases[] = {
        { &rising, 50, 5 },     // equal to threshold 5
        { &rising, 42, 5 },     // between thresholds 4 and 5
        { &rising, 17, 2 },
        { &rising, 8, 0 },      // at the first
        { &rising, 0, 0 },      // below it
        { &rising, 100, 11 },
        { &notRising, 15, 0 },  // the first that is at or above decides
        { &notRising, 35, 3 },
        { &notRising, 95, 11 }, // above all
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrightnessLevel(*c.thresholds, c.brightness), c.level) << "brightness " << c.brightness;
}

// Runs the real display against a fake WMI locator registered with COM. Tests steer the provider
// through m_wmi, call the display, then check the counters in m_wmi, the trace lines and the
// picture chosen.
class BrightnessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_apartment.Result(), S_OK);
        // The fake locator gets a pointer to m_wmi, so a test can change the brightness or the
        // results between two calls on a live display.
        auto* pFactory = new fakes::ClassFactory([this] { return static_cast<IUnknown*>(new fakes::FakeWbemLocator(&m_wmi)); });
        m_registration = std::make_unique<fakes::ClassRegistration>(__uuidof(WbemLocator), pFactory, CLSCTX_INPROC_SERVER);
        pFactory->Release();
        ASSERT_EQ(m_registration->Result(), S_OK);
        // Taken after the registration, so what the fixture itself keeps alive is part of the
        // baseline.
        m_live = fakes::LiveObjects();
    }
    void TearDown() override
    {
        // The display goes first, while the registration is still in place as it was for the
        // baseline. Whatever then exceeds m_live was left unreleased by the display.
        m_pDisplay.reset();
        EXPECT_EQ(fakes::LiveObjects(), m_live) << "the display kept a WMI interface";
        m_registration.reset();
        EXPECT_TRUE(Apartment::EnteredOnce()) << "the display's COM use is not balanced";
    }

    // Not part of SetUp, because creation already connects and reads the brightness: a test must
    // fill in m_wmi first. The trace is cleared so that it starts with the creation's lines.
    void Create()
    {
        m_trace.Clear();
        m_pDisplay = std::make_unique<CBrightness_UI>();
        ASSERT_TRUE(m_pDisplay->Create(IDD_BRIGHTNESS_UI, nullptr));
    }

    static std::string LevelLine(int brightness, int level)
    {
        return "WMI_GetBrightnessVista BrightnessNumber: " + std::to_string(brightness) +
               "\tBrightnessLevel: " + std::to_string(level) + "\n";
    }

    // Declared first, so COM is entered before the other members exist and left after they are
    // gone.
    Apartment m_apartment;
    fakes::WmiConfig m_wmi;
    std::unique_ptr<fakes::ClassRegistration> m_registration;
    long m_live = 0;
    displays_test::Trace m_trace;
    std::unique_ptr<CBrightness_UI> m_pDisplay;
};

TEST_F(BrightnessTest, CreationReadsTheThresholdsConnectsAndRendersTheCurrentLevelHidden)
{
    // 33 equals threshold 3, so level 3 is expected.
    m_wmi.brightness = { 33 };
    Create();
    Lines expected;
    const int thresholds[BRIGHTNESS_LEVEL_COUNT] = { 8, 16, 25, 33, 41, 50, 58, 66, 75, 83, 91, 100 };
    for (int i = 0; i < BRIGHTNESS_LEVEL_COUNT; ++i) {
        expected.push_back("WMI_GetBrightnessSetVista: " + std::to_string(i) + " - " + std::to_string(thresholds[i]) + "\n");
        EXPECT_EQ(m_pDisplay->m_nBrightnessLevels[i], thresholds[i]);
    }
    // The level line comes last: the thresholds are read before the first brightness is turned
    // into a level.
    expected.push_back(LevelLine(33, 3));
    EXPECT_EQ(m_trace.Lines(), expected);

    EXPECT_EQ(m_wmi.connects, 1);
    EXPECT_EQ(m_wmi.lastNamespace, L"root\\wmi");
    EXPECT_EQ(m_wmi.queries, 1);
    EXPECT_EQ(m_wmi.lastLanguage, L"WQL");
    EXPECT_EQ(m_wmi.lastQuery, L"SELECT * FROM WmiMonitorBrightness");
    EXPECT_EQ(m_wmi.lastQueryFlags, WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY);
    // The connection is kept for the next reading, while the enumerator and the object of the
    // finished query are already released.
    EXPECT_NE(m_pDisplay->m_pWbemServices, nullptr);
    EXPECT_EQ(m_pDisplay->m_pWbemEnum, nullptr);
    EXPECT_EQ(m_pDisplay->m_pWbemObject, nullptr);

    CString title;
    m_pDisplay->GetWindowText(title);
    EXPECT_STREQ(title, L"Brightness_control_window");
    EXPECT_FALSE(m_pDisplay->IsWindowVisible());
    RECT rc = {};
    m_pDisplay->GetWindowRect(&rc);
    EXPECT_EQ(rc.right - rc.left, 355);
    EXPECT_EQ(rc.bottom - rc.top, 105);
    // The first picture comes from the down set, although no key has been pressed.
    EXPECT_TRUE(IsPicture(m_pDisplay->m_pBackground, IDR_PNG_BRIGHTNESS_DOWN_3));
}

TEST_F(BrightnessTest, EachKeyShowsTheLevelReadBackFromItsOwnSet)
{
    m_wmi.brightness = { 50 };
    Create();
    // The first argument shows the window when it is not 0; the second picks the set. The level is
    // read anew on each show, which is why the change to 100 further down moves the picture to 11.
    m_pDisplay->ShowBrightnessUI(5, FALSE);
    EXPECT_TRUE(m_pDisplay->IsWindowVisible());
    EXPECT_TRUE(IsPicture(m_pDisplay->m_pBackground, IDR_PNG_BRIGHTNESS_DOWN_5));
    m_pDisplay->ShowBrightnessUI(5, TRUE);
    EXPECT_TRUE(IsPicture(m_pDisplay->m_pBackground, IDR_PNG_BRIGHTNESS_UP_5));
    m_wmi.brightness = { 100 };
    m_pDisplay->ShowBrightnessUI(5, 7);   // any non-zero value is the up set
    EXPECT_TRUE(IsPicture(m_pDisplay->m_pBackground, IDR_PNG_BRIGHTNESS_UP_11));
    m_pDisplay->ShowBrightnessUI(5, FALSE);
    EXPECT_TRUE(IsPicture(m_pDisplay->m_pBackground, IDR_PNG_BRIGHTNESS_DOWN_11));
    // One query at creation and one for each of the four shows, over a single connection.
    EXPECT_EQ(m_wmi.queries, 5);
    EXPECT_EQ(m_wmi.connects, 1);
}

TEST_F(BrightnessTest, TheInstanceEnumeratedLastWinsAndNoneReadsAsZero)
{
    m_wmi.brightness = { 90, 70 };
    Create();
    m_trace.Clear();
    m_pDisplay->ShowBrightnessUI(5, TRUE);
    // 70 lies above threshold 7 (66) and not above threshold 8 (75), so the level is 8. The 90
    // listed first has no effect.
    EXPECT_EQ(m_trace.Lines(), Lines{ LevelLine(70, 8) });
    EXPECT_TRUE(IsPicture(m_pDisplay->m_pBackground, IDR_PNG_BRIGHTNESS_UP_8));

    m_wmi.brightness = {};
    m_trace.Clear();
    m_pDisplay->ShowBrightnessUI(5, TRUE);
    EXPECT_EQ(m_trace.Lines(), Lines{ LevelLine(0, 0) });
    EXPECT_TRUE(IsPicture(m_pDisplay->m_pBackground, IDR_PNG_BRIGHTNESS_UP_0));
}

TEST_F(BrightnessTest, AFailedQueryDropsTheConnectionAndTheNextShowReconnects)
{
    m_wmi.brightness = { 60 };
    Create();
    m_wmi.hrQuery = WBEM_E_FAILED;
    m_trace.Clear();
    m_pDisplay->ShowBrightnessUI(5, FALSE);
    // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
    // The failed query counts as brightness 0, hence level 0.
    EXPECT_EQ(m_trace.Lines(), (Lines{ "Fail to query\n", LevelLine(0, 0) }));
    EXPECT_EQ(m_pDisplay->m_pWbemServices, nullptr);
    EXPECT_EQ(m_pDisplay->m_pWbemLocator, nullptr);
    EXPECT_TRUE(m_pDisplay->IsWindowVisible()) << "the display shows some level anyway";

    m_wmi.hrQuery = S_OK;
    m_trace.Clear();
    m_pDisplay->ShowBrightnessUI(5, FALSE);
    // One connection from the creation and one from this show, which found the services pointer
    // null.
    EXPECT_EQ(m_wmi.connects, 2);
    EXPECT_EQ(m_trace.Lines(), Lines{ LevelLine(60, 7) });
    EXPECT_NE(m_pDisplay->m_pWbemServices, nullptr);
}

TEST_F(BrightnessTest, WhileTheConnectionFailsEveryShowTriesAgain)
{
    m_wmi.hrConnect = WBEM_E_ACCESS_DENIED;
    m_wmi.brightness = { 60 };
    Create();   // its own connection, then the first reading's
    // Creation connects once and fails, and the first reading finds no connection and tries again,
    // so there are two attempts before any key is pressed.
    EXPECT_EQ(m_wmi.connects, 2);
    EXPECT_EQ(m_pDisplay->m_pWbemServices, nullptr);
    m_pDisplay->ShowBrightnessUI(5, TRUE);
    m_pDisplay->ShowBrightnessUI(5, TRUE);
    EXPECT_EQ(m_wmi.connects, 4);
    // Without a connection no query is sent; the reading is 0 and the level 0 picture is shown.
    EXPECT_EQ(m_wmi.queries, 0);
    EXPECT_TRUE(IsPicture(m_pDisplay->m_pBackground, IDR_PNG_BRIGHTNESS_UP_0));

    m_wmi.hrConnect = S_OK;
    m_pDisplay->ShowBrightnessUI(5, TRUE);
    EXPECT_EQ(m_wmi.connects, 5);
    EXPECT_TRUE(IsPicture(m_pDisplay->m_pBackground, IDR_PNG_BRIGHTNESS_UP_7));
}

TEST_F(BrightnessTest, HidingReadsNothingAndReleasingTwiceIsHarmless)
{
    m_wmi.brightness = { 20 };
    Create();
    m_pDisplay->ShowBrightnessUI(0, TRUE);
    EXPECT_FALSE(m_pDisplay->IsWindowVisible());
    EXPECT_EQ(m_wmi.queries, 1);

    // Hidden by its owner: the timer is killed and the main window hears nothing; hidden by
    // its own timer, it is told before the display hides.
    HWND hWndDisplay = m_pDisplay->m_hWnd;
    displays_test::FakeMainWindow mainWindow(&hWndDisplay);
    m_pDisplay->ShowBrightnessUI(5, TRUE);
    m_pDisplay->ShowBrightnessUI(0, TRUE);
    EXPECT_FALSE(m_pDisplay->IsWindowVisible());
    unit::Pump(unit::Ms(2300));
    EXPECT_EQ(mainWindow.m_nRestarts, 0);
    EXPECT_FALSE(m_pDisplay->IsWindowVisible());
    m_pDisplay->ShowBrightnessUI(5, TRUE);
    ASSERT_TRUE(unit::PumpUntil([&] { return !m_pDisplay->IsWindowVisible(); }, unit::Ms(4000)));
    EXPECT_EQ(mainWindow.m_nRestarts, 1);
    EXPECT_TRUE(mainWindow.m_bDisplayVisibleAtRestart);

    m_pDisplay->ReleaseWmi();
    m_pDisplay->ReleaseWmi();
    EXPECT_EQ(fakes::LiveObjects(), m_live);
    m_pDisplay->ShowBrightnessUI(5, FALSE);   // connects again
    EXPECT_EQ(m_wmi.connects, 2);
}

TEST_F(BrightnessTest, ConnectingAgainLetsGoOfTheHeldConnection)
{
    m_wmi.brightness = { 20 };
    Create();
    m_pDisplay->InitWmi();
    EXPECT_EQ(m_wmi.connects, 2);
    EXPECT_NE(m_pDisplay->m_pWbemServices, nullptr);
    m_pDisplay->ShowBrightnessUI(5, TRUE);
    EXPECT_EQ(m_wmi.connects, 2) << "the new connection serves";
    // The fixture checks that no WMI interface is kept and that COM is left once.
}

// CoInitialize fails on a thread that is already in the multi-threaded apartment: the
// display says so on standard output and still connects.
TEST(BrightnessInit, ACoInitializeFailureIsPrintedAndTheConnectionStillTried)
{
    std::string output;
    int connects = 0;
    // Needs a thread of its own: the multi-threaded apartment entered here must not affect the
    // thread the other tests run on.
    std::thread worker([&] {
        ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        {
            fakes::WmiConfig wmi;
            wmi.brightness = { 45 };
            auto* pFactory = new fakes::ClassFactory([&wmi] { return static_cast<IUnknown*>(new fakes::FakeWbemLocator(&wmi)); });
            fakes::ClassRegistration registration(__uuidof(WbemLocator), pFactory, CLSCTX_INPROC_SERVER);
            pFactory->Release();
            // No window is created; InitWmi and the query are called directly on the object. The
            // inner block ends the display and the registration before CoUninitialize runs.
            CBrightness_UI display;
            ::testing::internal::CaptureStdout();
            display.InitWmi();
            output = ::testing::internal::GetCapturedStdout();
            // The reading uses the connection InitWmi made, so the count of connections stays at
            // 1.
            EXPECT_EQ(display.QueryCurrentBrightness(), 45);
            display.ReleaseWmi();
            // Copied out because wmi ends with this block.
            connects = wmi.connects;
        }
        ::CoUninitialize();
    });
    // The output and the count are written by the worker, so they may be read only after the join.
    worker.join();
    char expected[64];
    snprintf(expected, sizeof(expected), "CoInitialize returned 0x%x:", static_cast<unsigned>(RPC_E_CHANGED_MODE));
    EXPECT_EQ(output, expected);
    EXPECT_EQ(connects, 1);
}

} // namespace
