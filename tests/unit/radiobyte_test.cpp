// The radio byte through the real stand-in driver: what is read, what is written, what is traced.
#include "Harness.h"
#include "RadioByte.h"
#include "Wireless_control.h"
#include <gtest/gtest.h>

namespace {

using harness::Notebook;

// Gives the two-digit uppercase form in which the Notebook records calls, such as "0x05". The
// trace lines print the same byte lowercase and unpadded, "0x5", so the two forms cannot be
// swapped in expected strings.
std::string Hex(BYTE value)
{
    char text[8];
    snprintf(text, sizeof(text), "0x%02X", value);
    return text;
}

class RadioByteTest : public ::testing::Test
{
protected:
    // The Notebook is reached through static calls and outlives each test, so it is reset both
    // before and after. The process filter limits the capture to debug output from this test
    // program.
    void SetUp() override
    {
        Notebook::Reset();
        m_capture.FilterPid(::GetCurrentProcessId());
    }
    void TearDown() override { Notebook::Reset(); }

    // Puts the byte in the driver and starts a fresh record of calls and trace lines.
    void Driver(BYTE value)
    {
        // The reset comes before the byte is stored, and the store itself does not count as a
        // recorded call. After this helper, the record holds only what the code under test does.
        Notebook::Reset();
        Notebook::SetNameSpace(NAMESPACE_WIRELESS, value);
        m_capture.Clear();
    }
    std::vector<std::string> Writes() const { return Notebook::Calls("SetNameSpace"); }
    std::vector<std::string> Reads() const { return Notebook::Calls("GetNameSpace"); }
    // The trace lines written so far (the capture hands them over asynchronously).
    std::vector<std::string> TraceLines(size_t expected)
    {
        // Waits up to 2 seconds for the expected count, then pumps 20 ms more so that surplus
        // lines also arrive and fail the caller's comparison. A timeout is not reported here; the
        // caller sees too few lines.
        harness::WaitFor([&] { return m_capture.Lines().size() >= expected; }, harness::Ms(2000));
        harness::Pump(harness::Ms(20));
        return m_capture.Lines();
    }

    harness::DebugCapture m_capture;
};

std::string StatusLine(const char* hex) { return std::string("Bixo Read Wireless Status [ulData] = ") + hex + "[ZUMT]"; }

TEST_F(RadioByteTest, ReadingSetsTheFiveMembersAndWritesTwoLines)
{
    // 0x93 is 1001 0011: bits 0 (WiFi), 1 (Bluetooth), 4 (flight mode) and 7 (3G SKU) are set, and
    // bit 6 (3G on) is clear.
    Driver(0x93);
    CWireless_control panel;   // no window: the radio operations do not need one
    panel.ReadWirelessStatus();
    EXPECT_EQ(panel.m_bWifiOn, 1);
    EXPECT_EQ(panel.m_bBtOn, 1);
    EXPECT_EQ(panel.m_bFlightMode, 1);
    EXPECT_EQ(panel.m_b3GOn, 0);
    EXPECT_EQ(panel.m_b3GSku, 1);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(TraceLines(2), (std::vector<std::string>{
        StatusLine("0x93"), "Bixo Read Wireless Status\nBT: 1\nWIFI: 1\n3G:0\nSW: 1\n2sec: 0\n" }));

    // The second line shows bits 1, 0, 6, 4 and 5; bits 2, 3 and 7 only in the first.
    const struct { BYTE value; const char* first; const char* second; } cases[] = {
        { 0x05, "0x5", "Bixo Read Wireless Status\nBT: 0\nWIFI: 1\n3G:0\nSW: 0\n2sec: 0\n" },
        { 0x00, "0x0", "Bixo Read Wireless Status\nBT: 0\nWIFI: 0\n3G:0\nSW: 0\n2sec: 0\n" },
        { 0x6C, "0x6c", "Bixo Read Wireless Status\nBT: 0\nWIFI: 0\n3G:1\nSW: 0\n2sec: 1\n" },
    };
    for (const auto& c : cases) {
        Driver(c.value);
        panel.ReadWirelessStatus();
        EXPECT_EQ(TraceLines(2), (std::vector<std::string>{ StatusLine(c.first), c.second })) << Hex(c.value);
    }
    // These follow from the last case, 0x6C (0110 1100): bit 6 is set and bit 0 is clear. The same
    // panel served all the cases, so each read has to replace the members.
    EXPECT_EQ(panel.m_b3GOn, 1);
    EXPECT_EQ(panel.m_bWifiOn, 0);
}

TEST_F(RadioByteTest, SwitchWritesOneBitAndReadsAgain)
{
    struct Case
    {
        BYTE before;
        int nType;
        int nCmd;
        int written;   // -1: nothing is written
    };
    // Command 5 sets the bit of the switch and 0 clears it, leaving the other seven alone: 0x81
    // with Bluetooth on gives 0x81 | 0x02 = 0x83, and 0x9F with flight mode off gives 0x9F & ~0x10
    // = 0x8F.
    const Case cases[] = {
        { 0x81, SWITCH_BT, 5, 0x83 },
        { 0x83, SWITCH_WIFI, 0, 0x82 },
        { 0x80, SWITCH_3G, 5, 0xC0 },
        { 0x9F, SWITCH_FLYMODE, 0, 0x8F },
        { 0x02, SWITCH_BT, 5, 0x02 },        // already on: written all the same
        { 0x0C, SWITCH_WIFI, 5, 0x0D },      // bits 2 and 3 go back as read
        { 0xFF, SWITCH_3G, 0, 0xBF },
        { 0x93, SWITCH_BT, 1, -1 },          // neither 5 nor 0
        { 0x93, SWITCH_WIFI, 6, -1 },
        { 0x93, 7, 5, -1 },                  // no switch id
        { 0x93, 0, 0, -1 },
        { 0x93, -1, 5, -1 },
    };
    CWireless_control panel;
    for (const Case& c : cases) {
        SCOPED_TRACE("byte " + Hex(c.before) + " type " + std::to_string(c.nType) + " cmd " + std::to_string(c.nCmd));
        Driver(c.before);
        panel.SetSwitchWireless(c.nType, c.nCmd);

        const BYTE after = c.written < 0 ? c.before : static_cast<BYTE>(c.written);
        // The whole call list is compared, so order counts: read, write if the command is valid,
        // read again. The second read takes place even when nothing was written.
        std::vector<std::string> expectedCalls = { "GetNameSpace(187)=" + Hex(c.before) };
        if (c.written >= 0)
            expectedCalls.push_back("SetNameSpace(187," + Hex(after) + ")");
        expectedCalls.push_back("GetNameSpace(187)=" + Hex(after));
        EXPECT_EQ(Notebook::Calls(), expectedCalls);
        EXPECT_EQ(Notebook::NameSpace(NAMESPACE_WIRELESS), after);

        char line[64];
        // This line is traced for refused commands too and then shows the unchanged byte. With the
        // two status lines of the re-read, that makes three in every case.
        snprintf(line, sizeof(line), "Bixo Set Switch Wireless [ulSetData] = 0x%x", after);
        std::vector<std::string> lines = TraceLines(3);
        // Stops the test here if lines are missing, since the next checks index into the vector.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], line);
        // Reuses the hex text at the end of the line built above, for example "0x83".
        EXPECT_EQ(lines[1], StatusLine(&line[strlen("Bixo Set Switch Wireless [ulSetData] = ")]));

        // The members show the re-read byte.
        EXPECT_EQ(panel.m_bBtOn, (after & 0x02) ? 1 : 0);
        EXPECT_EQ(panel.m_bWifiOn, (after & 0x01) ? 1 : 0);
        EXPECT_EQ(panel.m_b3GOn, (after & 0x40) ? 1 : 0);
        EXPECT_EQ(panel.m_bFlightMode, (after & 0x10) ? 1 : 0);
    }
}

TEST_F(RadioByteTest, QuestionsReadTheDriverEveryTime)
{
    CWireless_control panel;
    const struct { BYTE value; BOOL sku; BOOL flight; } cases[] = {
        { 0x80, TRUE, FALSE }, { 0xFF, TRUE, TRUE }, { 0x7F, FALSE, TRUE }, { 0x10, FALSE, TRUE }, { 0x00, FALSE, FALSE },
    };
    for (const auto& c : cases) {
        Driver(c.value);
        EXPECT_EQ(panel.Is3GSku(), c.sku) << Hex(c.value);
        EXPECT_EQ(panel.IsFlightMode(), c.flight) << Hex(c.value);
        EXPECT_EQ(panel.Is3GSku(), c.sku) << Hex(c.value);
        // Three questions give three reads, so no answer may come from a remembered byte.
        EXPECT_EQ(Reads().size(), 3u) << Hex(c.value);
        EXPECT_TRUE(Writes().empty());
    }
}

TEST_F(RadioByteTest, StartInFlightModeFlags)
{
    const struct { BYTE value; BOOL set; } questions[] = { { 0x20, TRUE }, { 0xFF, TRUE }, { 0xDF, FALSE }, { 0x00, FALSE } };
    for (const auto& q : questions) {
        Driver(q.value);
        EXPECT_EQ(Is2SecFlagSet(), q.set) << Hex(q.value);
        EXPECT_TRUE(Writes().empty());
    }

    // SetFlightModeFlag sets bit 4 (0x20 becomes 0x30) and Clear2SecFlag clears bit 5 (0x3F
    // becomes 0x1F). Where the bit already has the wanted state, as in 0x9C and 0xCC, the same
    // byte is still written once.
    const struct { void (*change)(); BYTE before; BYTE after; } changes[] = {
        { &SetFlightModeFlag, 0x20, 0x30 },
        { &SetFlightModeFlag, 0x9C, 0x9C },
        { &Clear2SecFlag, 0x30, 0x10 },
        { &Clear2SecFlag, 0x3F, 0x1F },
        { &Clear2SecFlag, 0xCC, 0xCC },
    };
    for (const auto& c : changes) {
        Driver(c.before);
        c.change();
        EXPECT_EQ(Writes(), (std::vector<std::string>{ "SetNameSpace(187," + Hex(c.after) + ")" })) << Hex(c.before);
        EXPECT_EQ(Notebook::NameSpace(NAMESPACE_WIRELESS), c.after);
    }
    // No trace lines from the free functions.
    harness::Pump(harness::Ms(50));
    EXPECT_TRUE(m_capture.Lines().empty());
}

} // namespace
