// Fn+F11 on the running program: the companion application's five places in the machine's
// registry, the path started for each and its trace line; and "Close" removing the product's
// key tree. A stand-in records every start with the path it was started from.
#include "Harness.h"
#include <gtest/gtest.h>
#include <shlobj.h>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace harness;

namespace {

const wchar_t kPlace1[] = L"SOFTWARE\\Palvo\\Lounge";
const wchar_t kPlace2[] = L"Wow6432Node\\SOFTWARE\\Palvo\\Lounge";
const wchar_t kPlace3[] = L"SOFTWARE\\PALVO";
const wchar_t kPlace4[] = L"Wow6432Node\\SOFTWARE\\PALVO";
const std::string kFnF11Line = "Fn+F11 - Palvo Lounge software!!!";
const std::string kRegistryLine = "launch from registry key\n";
const std::string kDefaultLine = "launch from default path\n";

std::wstring CompanionDir() { return BinDir() + L"\\fakes\\companion"; }
std::wstring LogPath() { return CompanionDir() + L"\\launch.log"; }

std::wstring ProgramFiles()
{
    WCHAR sz[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, sz);
    return sz;
}

// One start as the stand-in recorded it.
struct Start
{
    std::string module;
    std::string commandLine;
};

std::string Unquoted(const std::string& text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

std::vector<Start> Starts()
{
    std::vector<Start> starts;
    std::ifstream in(Narrow(LogPath()));
    for (std::string line; std::getline(in, line);) {
        size_t tab = line.find('\t');
        starts.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
    }
    return starts;
}

void SetString(const wchar_t* key, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ)
{
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, name, type, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
}

void SetDword(const wchar_t* key, const wchar_t* name, DWORD value)
{
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, key, name, REG_DWORD, &value, sizeof value), ERROR_SUCCESS);
}

// Removes every place; the Wow6432Node key directly under the root goes too once it is empty
// (a prefix has none of its own there).
void RemovePlaces()
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Palvo");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Wow6432Node\\SOFTWARE\\Palvo");
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Wow6432Node\\SOFTWARE");
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Wow6432Node");
}

class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RemovePlaces();
        DeleteFileW(LogPath().c_str());
        SetEnvironmentVariableW(L"BIXO_STANDIN_LOG", LogPath().c_str());   // inherited by the program and what it starts
        Notebook::Reset();
    }
    void TearDown() override
    {
        if (m_bixo.Running()) {
            Program::RunClose();
            m_bixo.WaitForExit();
        }
        RemovePlaces();
        for (const std::wstring& copy : m_copies)
            DeleteFileW(copy.c_str());
        if (!m_defaultDir.empty()) {
            DeleteFileW((m_defaultDir + L"\\Lounge.exe").c_str());
            RemoveDirectoryW(m_defaultDir.c_str());
        }
        DeleteFileW(LogPath().c_str());
        SetEnvironmentVariableW(L"BIXO_STANDIN_LOG", nullptr);
        Notebook::Reset();
    }

    // A copy of the stand-in under its own name, so the start shows which place named it.
    std::wstring StandIn(const std::wstring& name)
    {
        std::wstring path = CompanionDir() + L"\\" + name;
        EXPECT_TRUE(CopyFileW((CompanionDir() + L"\\CompanionStandIn.exe").c_str(), path.c_str(), FALSE));
        m_copies.push_back(path);
        return path;
    }
    std::wstring StandInAtDefaultPlace()
    {
        m_defaultDir = ProgramFiles() + L"\\Palvo Lounge";
        CreateDirectoryW(m_defaultDir.c_str(), nullptr);
        std::wstring path = m_defaultDir + L"\\Lounge.exe";
        EXPECT_TRUE(CopyFileW((CompanionDir() + L"\\CompanionStandIn.exe").c_str(), path.c_str(), FALSE));
        return path;
    }

    void StartBixo()
    {
        ASSERT_TRUE(m_bixo.Start());
        ASSERT_TRUE(m_bixo.WaitForMainWindow());
        m_trace.FilterPid(m_bixo.Pid());
        m_bixo.Sync();
    }

    // Presses Fn+F11 and returns the program's trace lines and the starts it caused.
    std::vector<std::string> PressFnF11(size_t startsBefore)
    {
        m_trace.Clear();
        m_bixo.Key(0x01, 0x01);
        m_bixo.Sync();
        // The shell has created the process by the time the key is handled; the stand-in writes
        // its line as it runs. A moment more shows that nothing else was started.
        WaitFor([&] { return Starts().size() > startsBefore; }, 10000ms);
        Pump(500ms);
        return m_trace.Lines();
    }

    DebugCapture m_trace;
    Program m_bixo;
    std::vector<std::wstring> m_copies;
    std::wstring m_defaultDir;
};

using Lines = std::vector<std::string>;

TEST_F(LauncherTest, FirstCompletePlaceIsStartedWithItsTraceLine)
{
    const std::wstring dir = CompanionDir();
    const std::wstring place1 = StandIn(L"Place1.exe"), place2 = StandIn(L"Place2.exe");
    const std::wstring setup3 = StandIn(L"Setup3.exe"), setup4 = StandIn(L"Setup4.exe");
    const std::wstring tooLong(256, L'x');
    // A setup path of exactly 255 characters, the most that a value read takes: a copy of the
    // stand-in under a name that fills it.
    const std::wstring prefix = dir + L"\\Setup3";
    const std::wstring setup255 = StandIn(L"Setup3" + std::wstring(255 - prefix.size() - 4, L'5') + L".exe");
    ASSERT_EQ(setup255.size(), 255u);

    struct Case
    {
        const char* what;
        std::function<void()> install;
        std::wstring started;   // the path as the program hands it to the shell
        Lines trace;
    };
    const Case cases[] = {
        {"place 1 wins over place 3",
         [&] {
             SetString(kPlace1, L"INSTALLDIR", dir);
             SetString(kPlace1, L"APPLICATIONNAME", L"Place1.exe");
             SetString(kPlace3, L"SetupPath1", setup3);
         },
         place1, {kFnF11Line, kRegistryLine}},
        {"place 1 without its application name falls to place 2",
         [&] {
             SetString(kPlace1, L"INSTALLDIR", dir);
             SetString(kPlace2, L"INSTALLDIR", dir, REG_EXPAND_SZ);
             SetString(kPlace2, L"APPLICATIONNAME", L"Place2.exe");
         },
         place2, {kFnF11Line, kRegistryLine}},
        {"an install folder of 256 characters falls to place 3",
         [&] {
             SetString(kPlace1, L"INSTALLDIR", tooLong);
             SetString(kPlace1, L"APPLICATIONNAME", L"Place1.exe");
             SetString(kPlace3, L"SetupPath1", setup3);
         },
         setup3, {kFnF11Line}},
        {"a setup path of 255 characters is started",
         [&] {
             SetString(kPlace3, L"SetupPath1", setup255);
             SetString(kPlace4, L"SetupPath1", setup4);
         },
         setup255, {kFnF11Line}},
        {"place 4 after a REG_DWORD at place 3",
         [&] {
             SetDword(kPlace3, L"SetupPath1", 1);
             SetString(kPlace4, L"SetupPath1", setup4);
         },
         setup4, {kFnF11Line}},
        {"an install folder ending in a backslash",
         [&] {
             SetString(kPlace2, L"INSTALLDIR", dir + L"\\");
             SetString(kPlace2, L"APPLICATIONNAME", L"Place2.exe");
         },
         dir + L"\\\\Place2.exe", {kFnF11Line, kRegistryLine}},
    };
    StartBixo();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemovePlaces();
        c.install();
        size_t before = Starts().size();
        Lines trace = PressFnF11(before);
        std::vector<Start> starts = Starts();
        ASSERT_EQ(starts.size(), before + 1);
        // The shell hands the path on, quoted, exactly as it was formed; the platform tidies
        // the module's own path.
        EXPECT_EQ(Unquoted(starts.back().commandLine), Narrow(c.started));
        EXPECT_EQ(trace, c.trace);
    }
}

TEST_F(LauncherTest, NothingInstalledStartsTheDefaultPathEachPress)
{
    const std::wstring lounge = StandInAtDefaultPlace();
    StartBixo();
    for (size_t press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        Lines trace = PressFnF11(press);
        std::vector<Start> starts = Starts();
        ASSERT_EQ(starts.size(), press + 1);
        EXPECT_EQ(starts.back().module, Narrow(lounge));
        EXPECT_EQ(trace, (Lines{kFnF11Line, kDefaultLine}));
    }
}

TEST_F(LauncherTest, CloseRemovesTheProductKeyTree)
{
    const wchar_t kProduct[] = L"SOFTWARE\\TALQOR\\BIXO";
    for (const wchar_t* sub : {L"\\one\\two\\three", L"\\one\\two\\sibling", L"\\one\\other", L"\\second"}) {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(kProduct) + sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(hKey, L"value", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
        RegCloseKey(hKey);
    }
    StartBixo();
    ASSERT_TRUE(Program::RunClose());
    EXPECT_TRUE(m_bixo.WaitForExit());

    HKEY hKey = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kProduct, 0, KEY_READ, &hKey), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\TALQOR", 0, KEY_READ, &hKey), ERROR_SUCCESS);   // only the tree goes
    RegCloseKey(hKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\TALQOR");
}

} // namespace
