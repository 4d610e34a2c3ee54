// The launcher's registry reads (the framework key's string read) and the touch-pad helper
// search and wait, on the real registry and real processes.
#include "MainFrame.h"
#include "RegKey.h"
#include <gtest/gtest.h>
#include <chrono>
#include <string>

namespace {

const wchar_t kScratch[] = L"Software\\BixoUnitTest\\Launcher";
// The tests write and delete a value here under HKEY_LOCAL_MACHINE, so they need the right to
// change it.
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring BinDir()
{
    WCHAR sz[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, sz, MAX_PATH);
    std::wstring path(sz);
    return path.substr(0, path.find_last_of(L'\\'));
}

TEST(RegKey, QueryStringValueTakesOnlyWholeTextsThatFit)
{
    HKEY hScratch = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hScratch, nullptr), ERROR_SUCCESS);
    const std::wstring chars255(255, L'x');
    const std::wstring chars256(256, L'y');
    // The registry counts a NUL that follows the counted bytes in, so what follows them here
    // is a known character, never a NUL.
    const BYTE noNul[] = {'a', 0, 'b', 0, 'c', 0};
    const BYTE odd[] = {'a', 0, 'b', 0, 0, 'c'};
    const DWORD dword = 0x00410041;
    struct Case
    {
        const char* what;
        DWORD type;
        const void* data;
        DWORD size;
        LONG result;
        const wchar_t* text;   // on success
    };
    const Case cases[] = {
        {"REG_SZ", REG_SZ, L"C:\\Apps", 16, ERROR_SUCCESS, L"C:\\Apps"},
        {"REG_EXPAND_SZ stays unexpanded", REG_EXPAND_SZ, L"%TEMP%\\x", 18, ERROR_SUCCESS, L"%TEMP%\\x"},
        {"empty", REG_SZ, L"", 0, ERROR_SUCCESS, L""},
        {"only a NUL", REG_SZ, L"", 2, ERROR_SUCCESS, L""},
        {"255 characters", REG_SZ, chars255.c_str(), 512, ERROR_SUCCESS, chars255.c_str()},
        {"256 characters", REG_SZ, chars256.c_str(), 514, ERROR_MORE_DATA, nullptr},
        {"REG_DWORD", REG_DWORD, &dword, 4, ERROR_INVALID_DATA, nullptr},
        {"REG_BINARY", REG_BINARY, L"ab", 6, ERROR_INVALID_DATA, nullptr},
        {"no NUL at the end", REG_SZ, noNul, 4, ERROR_INVALID_DATA, nullptr},
        {"half a character", REG_SZ, odd, 5, ERROR_INVALID_DATA, nullptr},
    };
    CRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kScratch, KEY_READ), ERROR_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(RegSetValueExW(hScratch, L"v", 0, c.type, static_cast<const BYTE*>(c.data), c.size), ERROR_SUCCESS);
        WCHAR buffer[256];
        wmemset(buffer, L'#', 256);
        ULONG chars = 256;
        EXPECT_EQ(key.QueryStringValue(L"v", buffer, &chars), c.result);
        if (c.result == ERROR_SUCCESS) {
            EXPECT_STREQ(buffer, c.text);
            EXPECT_EQ(chars, c.size / 2);
        }
    }
    WCHAR buffer[256];
    ULONG chars = 256;
    EXPECT_EQ(key.QueryStringValue(L"absent", buffer, &chars), ERROR_FILE_NOT_FOUND);

    // A failed open keeps the key held; a successful one replaces it.
    EXPECT_NE(key.Open(HKEY_CURRENT_USER, L"Software\\BixoUnitTest\\NoSuchKey", KEY_READ), ERROR_SUCCESS);
    chars = 256;
    EXPECT_EQ(key.QueryStringValue(L"v", buffer, &chars), ERROR_INVALID_DATA);   // still the scratch key
    key.Close();
    EXPECT_EQ(key.m_hKey, nullptr);
    RegCloseKey(hScratch);
    RegDeleteKeyW(HKEY_CURRENT_USER, kScratch);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\BixoUnitTest");
}

// A running copy of the stand-in under the helper's file name, in capitals.
class RunningHelper
{
public:
    RunningHelper()
    {
        m_dir = BinDir() + L"\\fakes\\touchpad";
        CreateDirectoryW(m_dir.c_str(), nullptr);
        m_exe = m_dir + L"\\APOINT.EXE";
        CopyFileW((BinDir() + L"\\fakes\\companion\\CompanionStandIn.exe").c_str(), m_exe.c_str(), FALSE);
        // The child inherits this variable when it is created. It is cleared again afterwards so
        // that processes started later do not get it.
        SetEnvironmentVariableW(L"BIXO_STANDIN_LOG", (m_dir + L"\\helper.log").c_str());
        std::wstring cmd = L"\"" + m_exe + L"\" /stay";
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        // CreateProcessW may write to the command line, so it gets the string's own buffer and not
        // a constant.
        m_started = CreateProcessW(m_exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, m_dir.c_str(), &si, &m_pi) != FALSE;
        SetEnvironmentVariableW(L"BIXO_STANDIN_LOG", nullptr);
        // It writes its log once it runs, and by then its modules can be listed.
        std::wstring log = m_dir + L"\\helper.log";
        // Waits at most 300 * 10 ms, about 3 seconds, and not at all when the process did not
        // start.
        for (int i = 0; m_started && i < 300 && GetFileAttributesW(log.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            Sleep(10);
    }
    ~RunningHelper()
    {
        if (m_started) {
            TerminateProcess(m_pi.hProcess, 0);
            // The file of a running program cannot be deleted, so the process must have ended
            // first. The directory goes last because it has to be empty.
            WaitForSingleObject(m_pi.hProcess, 5000);
            CloseHandle(m_pi.hProcess);
            CloseHandle(m_pi.hThread);
        }
        DeleteFileW(m_exe.c_str());
        DeleteFileW((m_dir + L"\\helper.log").c_str());
        RemoveDirectoryW(m_dir.c_str());
    }
    bool Started() const { return m_started; }
    DWORD Pid() const { return m_pi.dwProcessId; }

private:
    std::wstring m_dir, m_exe;
    PROCESS_INFORMATION m_pi = {};
    bool m_started = false;
};

TEST(TouchpadHelper, FoundByItsFileNameWithoutRegardToCase)
{
    CMainFrame frame;
    // The search answers -1 when it finds no helper, so this check needs a machine where none is
    // running.
    EXPECT_EQ(frame.FindTouchpadHelperProcess(), static_cast<DWORD>(-1));
    EXPECT_FALSE(frame.IsTouchpadHelperProcess(GetCurrentProcessId()));
    EXPECT_FALSE(frame.IsTouchpadHelperProcess(0xFFFFFFF0));   // no such process

    RunningHelper helper;
    ASSERT_TRUE(helper.Started());
    EXPECT_TRUE(frame.IsTouchpadHelperProcess(helper.Pid()));
    EXPECT_EQ(frame.FindTouchpadHelperProcess(), helper.Pid());
}

class WaitForHelperTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too, so no Run value is left to affect another test.
    void TearDown() override { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, L"apoint"); }
    static void SetRunValue(const wchar_t* text)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, L"apoint", REG_SZ, text,
                                  static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
    }
    static long long MillisecondsOf(CMainFrame& frame)
    {
        // The steady clock is not moved by changes to the system time. The wait blocks its caller,
        // so the difference is its whole length.
        auto start = std::chrono::steady_clock::now();
        frame.WaitForTouchpadHelper();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    CMainFrame m_frame;
};

// The wait's pauses are what is measured here: none without a Run value, 100 ms and 3000 ms
// for a running helper, 71 pauses of 100 ms and no 3000 ms for one that never appears.
TEST_F(WaitForHelperTest, PausesFollowTheRunValueAndTheHelper)
{
    // The machine may have a value of its own, which would turn the first case into a real wait.
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kRunKey, L"apoint");
    EXPECT_LT(MillisecondsOf(m_frame), 100);
    // An empty text must count as no helper, just like a missing value.
    SetRunValue(L"");
    EXPECT_LT(MillisecondsOf(m_frame), 100);

    SetRunValue(L"C:\\Program Files\\Touchpad\\Apoint.exe");
    {
        // The inner scope ends the helper before the case that needs it absent.
        RunningHelper helper;
        ASSERT_TRUE(helper.Started());
        long long ms = MillisecondsOf(m_frame);
        // 100 + 3000 ms are the pauses themselves; the 1500 ms above them allow for the search and
        // a slow machine.
        EXPECT_GE(ms, 3100);
        EXPECT_LT(ms, 3100 + 1500);
    }
    // The searches between the pauses take time too, so 71 of them are timed alone and added to
    // the limit. If they take 900 ms, the limit is 7100 + 900 + 1500 = 9500 ms, while a final 3000
    // ms pause would bring the wait to about 11000 ms.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 71; ++i)
        m_frame.FindTouchpadHelperProcess();
    long long searches = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    long long ms = MillisecondsOf(m_frame);
    EXPECT_GE(ms, 7100);
    EXPECT_LT(ms, 7100 + searches + 1500);   // no 3000 ms pause at the end
}

} // namespace
