// Start-up rules of the application object and the policy holder.
#include "BixoApp.h"
#include "Harness.h"
#include "PolicyLoader.h"
#include <gtest/gtest.h>

namespace {

struct CommandLineCase
{
    const wchar_t* commandLine;   // as the process receives it, program name first
    bool close;
};

// What the framework hands to the application: the first argument that is no flag, and
// the command tail after the program name.
bool RunsClose(const wchar_t* commandLine)
{
    CCommandLineInfo info;
    AfxParseCommandLine(info, commandLine);
    const wchar_t* tail = wcschr(commandLine, L' ');
    tail = tail ? tail + 1 : L"";
    return CBixoApp::IsCloseCommand(info.m_strFileName, tail) != FALSE;
}

TEST(CommandLine, CloseIsTheFirstArgumentThatIsNoFlagOrTheWholeTail)
{
    const CommandLineCase cases[] = {
        { L"Bixo.exe Close", true },
        { L"Bixo.exe Close extra", true },
        { L"Bixo.exe /quiet Close", true },
        { L"Bixo.exe -x Close more", true },
        { L"Bixo.exe \"Close\"", true },
        { L"Bixo.exe close", false },
        { L"Bixo.exe CLOSE", false },
        { L"Bixo.exe /Close", false },
        { L"Bixo.exe -Close", false },
        { L"Bixo.exe Close.", false },
        { L"Bixo.exe other Close", false },
        { L"Bixo.exe", false },
    };
    for (const CommandLineCase& c : cases)
        EXPECT_EQ(RunsClose(c.commandLine), c.close) << "command line: " << harness::Narrow(c.commandLine);
}

class PolicyTest : public ::testing::Test
{
protected:
    void SetUp() override { harness::Notebook::Reset(); }
    void TearDown() override { harness::Notebook::Reset(); }
};

TEST_F(PolicyTest, ExportResultAndKeepByte)
{
    struct Case { DWORD result; BYTE byte4; int expected; BOOL keepsHotKey; };
    const Case cases[] = {
        { 1, 0x00, 1, FALSE },
        { 1, 0x27, 1, TRUE },
        { 1, 0x26, 1, FALSE },
        { 7, 0x27, 7, TRUE },
        { 0, 0x27, 0, TRUE },   // not obtained: the start-up stops before the byte matters
    };
    for (const Case& c : cases) {
        BYTE policy[80] = {};
        policy[4] = c.byte4;
        policy[3] = 0x27;   // only byte 4 counts
        harness::Notebook::SetPolicy(policy, sizeof(policy));
        harness::Notebook::SetPolicyResult(c.result);
        CPolicyLoader loader;
        ASSERT_NE(loader.m_hModule, nullptr);
        ASSERT_NE(loader.m_pfnGetPolicy, nullptr);
        EXPECT_EQ(loader.GetPolicy(), c.expected);
        EXPECT_EQ(loader.KeepsHotKeyOnAtQuit(), c.keepsHotKey) << "byte 4 = " << int(c.byte4);
        EXPECT_EQ(static_cast<const void*>(&loader), static_cast<const void*>(loader.m_byPolicy));
    }
}

TEST_F(PolicyTest, BufferUntouchedUntilAsked)
{
    BYTE policy[80];
    memset(policy, 0x27, sizeof(policy));
    harness::Notebook::SetPolicy(policy, sizeof(policy));
    CPolicyLoader loader;
    for (BYTE b : loader.m_byPolicy)
        EXPECT_EQ(b, 0);
    EXPECT_TRUE(harness::Notebook::Calls("GetBXPolicy").empty());
}

} // namespace
