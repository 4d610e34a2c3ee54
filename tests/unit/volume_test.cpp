// The volume display: the level scale, the steps and their clicks, mute, and what it writes
// to the level library (the stand-in, whose simulated volume the tests set).
#include "displays_support.h"
#include "volume_UI.h"
#include "WindowTest.h"

using displays_test::IsPicture;
using harness::Notebook;
using Lines = std::vector<std::string>;

namespace {

::testing::Environment* const g_gdiplus = ::testing::AddGlobalTestEnvironment(new displays_test::GdiplusEnvironment);

// Hold compares whole trace lines with this text, so the newline at the end has to stay.
const std::string kClick = "StartThreadSound()\n";

// Two records back the assertions: m_trace holds the debug lines, from which clicks are counted,
// and Notebook holds the library calls together with the simulated volume and mute state. SetUp
// clears the trace after Create, so output from making the window is never taken for a step or a
// click.
class VolumeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Notebook::Reset();
        ASSERT_TRUE(m_volume.Create(IDD_VOLUME_UI, nullptr));
        m_trace.Clear();
    }
    void TearDown() override
    {
        // The window goes before the pump and the Notebook is reset last, so calls recorded while
        // the threads finish do not reach the next test.
        m_volume.DestroyWindow();
        unit::Pump(unit::Ms(100));   // lets the click threads end
        Notebook::Reset();
    }

    // Holds a volume key: one step per press, each press as the main window passes it on.
    // Gives for each step whether it clicked.
    std::vector<bool> Hold(BOOL bUp, int nSteps)
    {
        // Only the trace starts empty here. The Notebook keeps its calls, so Written() adds up
        // over several Hold calls in one test.
        m_trace.Clear();
        // SetPlaySound is not called between the steps, which is what makes them one held press. A
        // test starts a new press by calling SetPlaySound(TRUE) itself.
        for (int i = 0; i < nSteps; ++i)
            m_volume.ShowVolumeUI(5, bUp);
        std::vector<bool> clicks;
        for (const std::string& line : m_trace.Lines()) {
            // The step's lookup line opens its entry and a click line after it turns that entry
            // true. The "NextVolumeNumber" line has another prefix, so a step is counted once, and
            // a click before the first lookup is dropped.
            if (line.rfind("GetVolumeVista CurrentVolumeNumber:", 0) == 0)
                clicks.push_back(false);
            else if (line == kClick && !clicks.empty())
                clicks.back() = true;
        }
        return clicks;
    }

    static Lines Written()
    {
        Lines values;
        // sizeof counts the terminating null, so it is 16 for a prefix of 15 characters.
        // "SetVolumnVista(56)" has 18 characters, and substr(15, 2) leaves "56" without the
        // closing bracket.
        for (const std::string& call : Notebook::Calls("SetVolumnVista"))
            values.push_back(call.substr(sizeof("SetVolumnVista(") - 1, call.size() - sizeof("SetVolumnVista(")));
        return values;
    }

    Cvolume_UI m_volume;
    displays_test::Trace m_trace;
};

TEST_F(VolumeTest, LevelLookupAndNextLevel)
{
    struct Case { int volume; int level; int up; int down; };
    // A volume between two levels belongs to the upper one: 8 is level 1 and 9 is already level 2.
    // Above 100 the level is 12 and a step down also gives 12, not 11, while a negative volume
    // counts as level 0.
    const Case cases[] = {
        { 0, 0, 1, 0 },     { 1, 1, 2, 0 },     { 8, 1, 2, 0 },      { 9, 2, 3, 1 },
        { 45, 6, 7, 5 },    { 88, 11, 12, 10 }, { 89, 12, 12, 11 },  { 100, 12, 12, 11 },
        { 101, 12, 12, 12 }, { 250, 12, 12, 12 }, { -5, 0, 1, 0 },
    };
    for (const Case& c : cases) {
        Notebook::SetVolume(c.volume);
        EXPECT_EQ(m_volume.GetVolumeVista(), c.level) << "volume " << c.volume;
        EXPECT_EQ(m_volume.GetNextVolumeVista(TRUE), c.up) << "volume " << c.volume;
        // m_nVolumeNumber holds the number for the latest next-level call, so it is checked before
        // the downward call replaces it.
        EXPECT_EQ(m_volume.m_nVolumeNumber, g_nVolumeNumber[c.up]);
        EXPECT_EQ(m_volume.GetNextVolumeVista(FALSE), c.down) << "volume " << c.volume;
        EXPECT_EQ(m_volume.m_nVolumeNumber, g_nVolumeNumber[c.down]);
    }
    // 45 is not on the scale, so the trace shows the number of its level, 48, and not the volume
    // that was read.
    Notebook::SetVolume(45);
    m_trace.Clear();
    m_volume.GetVolumeVista();
    m_volume.GetNextVolumeVista(TRUE);
    EXPECT_EQ(m_trace.Lines(), (Lines{ "GetVolumeVista CurrentVolumeNumber: 48\tCurrentVolumeLevel: 6\n",
                                       "GetVolumeVista NextVolumeNumber: 56\tNextVolumeLevel: 7\n" }));
    // The lookup and each next-level step read the volume on their own.
    EXPECT_EQ(Notebook::Calls("GetVolumnVista").size(), 3u * 11 + 2);
}

TEST_F(VolumeTest, HeldVolumeUpFromLevel3ClicksOnTheFirstStepAndAtLevels6And12)
{
    // 24 is level 3, so nine steps reach level 12 and the last two stay there. They write 100
    // again but are silent, because only arriving at 12 clicks.
    Notebook::SetVolume(24);
    std::vector<bool> clicks = Hold(TRUE, 11);
    //                                  3>4   4>5    5>6   6>7    7>8    8>9    9>10   10>11  11>12 12>12  12>12
    EXPECT_EQ(clicks, (std::vector<bool>{ true, false, true, false, false, false, false, false, true, false, false }));
    EXPECT_EQ(Written(), (Lines{ "32", "40", "48", "56", "64", "72", "80", "88", "100", "100", "100" }));
    EXPECT_TRUE(IsPicture(m_volume.m_pBackground, IDR_PNG_VOLUME_UP_12));
    EXPECT_TRUE(m_volume.IsWindowVisible());
}

TEST_F(VolumeTest, HeldVolumeDownFromLevel12ClicksOnTheFirstStepAndAtLevel6)
{
    Notebook::SetVolume(100);
    std::vector<bool> clicks = Hold(FALSE, 14);
    // Twelve steps reach level 0 at index 11. Unlike level 12 on the way up, arriving there is
    // silent, and so are the two steps that stay at 0.
    std::vector<bool> expected(14, false);
    expected[0] = true;   // 12 > 11, the first step of the press
    expected[5] = true;   // 7 > 6
    EXPECT_EQ(clicks, expected);
    EXPECT_EQ(Written(), (Lines{ "88", "80", "72", "64", "56", "48", "40", "32", "24", "16", "8", "0", "0", "0" }));
    EXPECT_TRUE(IsPicture(m_volume.m_pBackground, IDR_PNG_VOLUME_DOWN_0));
}

TEST_F(VolumeTest, EachNewPressClicksEvenAtTheEndsOfTheScale)
{
    Notebook::SetVolume(100);
    EXPECT_EQ(Hold(TRUE, 1), std::vector<bool>{ true });
    // Without this the second Hold would be silent, as the later 0 > 0 steps of a held key are.
    m_volume.SetPlaySound(TRUE);   // the key's release
    Notebook::SetVolume(0);
    EXPECT_EQ(Hold(FALSE, 1), std::vector<bool>{ true });
    EXPECT_EQ(Written(), (Lines{ "100", "0" }));
}

TEST_F(VolumeTest, AVolumeAboveTheScaleStepsToTheTopEitherWay)
{
    Notebook::SetVolume(130);
    m_volume.ShowVolumeUI(5, TRUE);
    EXPECT_TRUE(IsPicture(m_volume.m_pBackground, IDR_PNG_VOLUME_UP_12));
    // The step up wrote 100, from which a step down would give level 11, so the volume has to be
    // put back above the scale.
    Notebook::SetVolume(130);
    m_volume.ShowVolumeUI(5, FALSE);
    EXPECT_TRUE(IsPicture(m_volume.m_pBackground, IDR_PNG_VOLUME_DOWN_12));
    EXPECT_EQ(Written(), (Lines{ "100", "100" }));
    Notebook::SetVolume(130);
    Notebook::SetMute(1);
    m_volume.ToggleMute();
    EXPECT_TRUE(IsPicture(m_volume.m_pBackground, IDR_PNG_VOLUME_UP_12));
}

TEST_F(VolumeTest, MuteToggleBothWays)
{
    Notebook::SetVolume(45);
    // Only calls from this index on are compared, which leaves out whatever was recorded earlier.
    size_t before = Notebook::Calls().size();
    m_volume.ToggleMute();
    Lines calls = Notebook::Calls();
    EXPECT_EQ(Lines(calls.begin() + static_cast<long>(before), calls.end()),
              (Lines{ "GetMuteVista()=0", "GetMuteVista()=0", "SetMuteVista(1)" }));
    EXPECT_EQ(Notebook::Mute(), 1);
    EXPECT_TRUE(IsPicture(m_volume.m_pBackground, IDR_PNG_VOLUME_MUTE));
    EXPECT_TRUE(m_volume.IsWindowVisible());
    EXPECT_EQ(m_trace.Count(kClick), 0u);

    m_volume.SetPlaySound(FALSE);
    before = Notebook::Calls().size();
    m_volume.ToggleMute();
    calls = Notebook::Calls();
    // Unlike muting, unmuting also reads the volume, because the picture shows the level: 45 gives
    // level 6.
    EXPECT_EQ(Lines(calls.begin() + static_cast<long>(before), calls.end()),
              (Lines{ "GetMuteVista()=1", "GetMuteVista()=1", "SetMuteVista(0)", "GetVolumnVista()=45" }));
    EXPECT_EQ(Notebook::Mute(), 0);
    EXPECT_EQ(Notebook::Volume(), 45);
    EXPECT_TRUE(IsPicture(m_volume.m_pBackground, IDR_PNG_VOLUME_UP_6));
    EXPECT_EQ(m_trace.Count(kClick), 1u) << "unmuting clicks whatever the click flag says";
    EXPECT_FALSE(m_volume.m_bPlaySound) << "the toggle leaves the click flag alone";
}

TEST_F(VolumeTest, AVolumeKeyWhileMutedUnmutesThenStepsByTheClickRule)
{
    Notebook::SetVolume(45);
    Notebook::SetMute(1);
    m_volume.SetPlaySound(FALSE);
    size_t before = Notebook::Calls().size();
    // The unmute inside a volume step is silent, unlike ToggleMute. The click flag is off and the
    // step goes from 6 to 7, which is not a clicking level.
    EXPECT_EQ(Hold(TRUE, 1), std::vector<bool>{ false });
    Lines calls = Notebook::Calls();
    EXPECT_EQ(Lines(calls.begin() + static_cast<long>(before), calls.end()),
              (Lines{ "GetMuteVista()=1", "SetMuteVista(0)", "GetVolumnVista()=45", "GetVolumnVista()=45",
                      "SetVolumnVista(56)" }));
    EXPECT_TRUE(IsPicture(m_volume.m_pBackground, IDR_PNG_VOLUME_UP_7));
}

TEST_F(VolumeTest, HidingWhileHiddenTouchesNothing)
{
    size_t before = Notebook::Calls().size();
    m_volume.ShowVolumeUI(0, FALSE);
    EXPECT_FALSE(m_volume.IsWindowVisible());
    EXPECT_EQ(Notebook::Calls().size(), before);
    EXPECT_EQ(m_volume.m_pBackground, nullptr);

    // Hidden by its owner: the timer is killed and the main window hears nothing; hidden by
    // its own timer, it is told before the display hides.
    HWND hWndVolume = m_volume.m_hWnd;
    displays_test::FakeMainWindow mainWindow(&hWndVolume);
    m_volume.ShowVolumeUI(5, TRUE);
    m_volume.ShowVolumeUI(0, FALSE);
    EXPECT_FALSE(m_volume.IsWindowVisible());
    unit::Pump(unit::Ms(2300));
    EXPECT_EQ(mainWindow.m_nRestarts, 0);
    EXPECT_FALSE(m_volume.IsWindowVisible());

    m_volume.ShowVolumeUI(5, TRUE);
    ASSERT_TRUE(unit::PumpUntil([&] { return !m_volume.IsWindowVisible(); }, unit::Ms(4000)));
    EXPECT_EQ(mainWindow.m_nRestarts, 1);
    EXPECT_TRUE(mainWindow.m_bDisplayVisibleAtRestart);
}

} // namespace
