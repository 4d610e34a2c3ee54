// A long mixed run against the real program: 100,000 key events of every kind (every row of
// the Fn-key table, auto-repeats, unmatched keys, panel navigation, the displays giving way to
// one another in every order, their own auto-hides and the hook's watchdog), posted as the
// hook posts them. Nothing the program holds may grow, no event may be lost or handled out
// of order, and the program must still run at the end.
#include "soak_mix.h"
#include <gtest/gtest.h>
#include <cstdio>

using namespace harness;

namespace {

// Growth allowed from the reading after the warm-up to the one after the run. Heap pages
// come and go with fragmentation (runs under Wine have shown up to about 1.1 MiB with no
// object left behind); a leak of one 355 x 105 DIB or GDI+ bitmap per step (149,100 bytes)
// would pass it within fifteen steps, one of 21 bytes per event within the run.
constexpr SIZE_T kPrivateBytesMargin = 2048 * 1024;
constexpr SIZE_T kServiceThreadCommit = 1152 * 1024;
constexpr DWORD kHandleMargin = 4;
constexpr DWORD kGuiObjectMargin = 4;

class SoakTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Notebook::Reset();
        // No call record: it would grow with every event and slow every library call.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\BixoNotebook", L"CallLog");
        ASSERT_TRUE(m_bixo.Start());
        ASSERT_TRUE(m_bixo.WaitForMainWindow());
        m_trace.FilterPid(m_bixo.Pid());
    }
    void TearDown() override
    {
        Program::RunClose();
        m_bixo.WaitForExit();
        Notebook::Reset();
    }

    // Counters once the displays have hidden themselves and the click threads have ended.
    soak::Counters Settled(DWORD programThreadsBefore = 1)
    {
        const DWORD pid = m_bixo.Pid();
        WaitFor([&] {
            for (const wchar_t* title : { L"Volume_control_window", L"Brightness_control_window", L"Transparent_back_window" })
                if (IsWindowVisible(FindWindowOf(pid, title)))
                    return false;
            return true;
        }, 5000ms);
        WaitFor([&] { return soak::CountThreadsByStart(pid).program <= programThreadsBefore; }, 3000ms);
        return soak::ReadCounters(m_bixo);
    }

    void ExpectAllHandledInOrder(const soak::Outcome& outcome)
    {
        EXPECT_EQ(outcome.failedPosts, 0u) << "posts refused: the queue overflowed";
        EXPECT_TRUE(outcome.fencesReached) << "the program stopped handling events";
        ASSERT_EQ(outcome.written.size(), outcome.expected.size()) << "Fn lines lost or added";
        auto mismatch = std::mismatch(outcome.written.begin(), outcome.written.end(), outcome.expected.begin());
        EXPECT_TRUE(mismatch.first == outcome.written.end())
            << "first difference at Fn line " << (mismatch.first - outcome.written.begin()) << ": \""
            << *mismatch.first << "\" instead of \"" << *mismatch.second << "\"";
    }

    static void Record(const char* name, const soak::Counters& c)
    {
        printf("%s: handles %lu (table %lu), GDI %lu, USER %lu, threads %lu (program %lu, Wine %lu), windows %lu, "
               "private %zu KiB, working set %zu KiB\n",
               name, c.handles, c.tableHandles, c.gdiObjects, c.userObjects, c.threads, c.programThreads,
               c.serviceThreads, c.windows, static_cast<size_t>(c.privateBytes / 1024),
               static_cast<size_t>(c.workingSet / 1024));
        fflush(stdout);
    }

    DebugCapture m_trace;
    Program m_bixo;
};

TEST_F(SoakTest, HundredThousandMixedEventsLeaveNothingBehind)
{
    // Warm-up: every kind of event and every pause, so that first-use allocations (GDI+, the
    // sound system, WMI, the panel's pictures, the shell) are made before the first reading.
    soak::MixOptions warmUp;
    warmUp.events = 3000;
    warmUp.seed = 7;
    warmUp.companionStarts = 1;
    ExpectAllHandledInOrder(soak::RunMix(m_bixo, m_trace, soak::MakeMix(warmUp)));
    ASSERT_TRUE(m_bixo.Running());
    const soak::Counters before = Settled();
    Record("before", before);

    // Fn+F11 starts the companion application each time, so it comes only a few times.
    soak::MixOptions mix;
    mix.events = 100000;
    mix.seed = 1;
    mix.companionStarts = 3;
    const std::vector<soak::Event> events = soak::MakeMix(mix);
    ASSERT_GE(soak::PostedCount(events), 100000u);
    const soak::Outcome outcome = soak::RunMix(m_bixo, m_trace, events);
    ASSERT_TRUE(m_bixo.Running()) << "the program ended during the run, exit code 0x" << std::hex << m_bixo.ExitCode();
    ExpectAllHandledInOrder(outcome);

    const soak::Counters after = Settled(before.programThreads);
    Record("after", after);
    EXPECT_LE(after.programThreads, before.programThreads) << "threads left running (click threads must end)";
    EXPECT_LE(after.serviceThreads, before.serviceThreads + 1) << "Wine's sound system keeps one device thread at most";
    EXPECT_LE(after.windows, before.windows);
    EXPECT_LE(after.tableHandles, before.tableHandles + kHandleMargin);
    EXPECT_LE(after.handles, before.handles + kHandleMargin);
    EXPECT_LE(after.gdiObjects, before.gdiObjects + kGuiObjectMargin);
    EXPECT_LE(after.userObjects, before.userObjects + kGuiObjectMargin);
    // A device thread of Wine's sound system, alive at one reading and not at the other, is
    // its stack's committed megabyte.
    const SIZE_T serviceStacks = after.serviceThreads > before.serviceThreads
                                     ? (after.serviceThreads - before.serviceThreads) * kServiceThreadCommit
                                     : 0;
    EXPECT_LE(after.privateBytes, before.privateBytes + kPrivateBytesMargin + serviceStacks)
        << "committed memory grew by " << (after.privateBytes - before.privateBytes) / 1024 << " KiB";
}

} // namespace
