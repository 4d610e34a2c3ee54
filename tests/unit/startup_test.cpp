// Start-up rules of the application object and the policy holder, and the search that finds
// the policy library.
#include "BixoApp.h"
#include "Harness.h"
#include "LibraryPath.h"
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

// The policy library's search, tried with a library of a name of its own (a copy of a test
// library) put into the folders of the search in the test prefix and taken out again.
const wchar_t kProbe[] = L"BixoSearchProbe.dll";

std::wstring Lower(std::wstring s)
{
    for (wchar_t& c : s)
        c = static_cast<wchar_t>(towlower(c));
    return s;
}

// The file a module was loaded from, "" for none. Wine 8 names a module loaded from a share
// "UNC\server\share\...", without the leading backslashes.
std::wstring LoadedFrom(HMODULE hModule)
{
    wchar_t path[MAX_PATH] = {};
    if (hModule == nullptr || GetModuleFileNameW(hModule, path, MAX_PATH) == 0)
        return std::wstring();
    std::wstring name(path);
    if (name.compare(0, 4, L"UNC\\") == 0)
        name = L"\\\\" + name.substr(4);
    return Lower(name);
}

// The search's outcome for the probe: where the copy it loaded came from (freed at once, so
// that its file can go), or "" with the error of the search.
struct SearchResult
{
    std::wstring from;
    DWORD error;
};

SearchResult SearchProbe()
{
    SetLastError(0);
    HMODULE hModule = LoadLibraryFromSearchPath(kProbe);
    SearchResult result = { LoadedFrom(hModule), GetLastError() };
    if (hModule != nullptr)
        FreeLibrary(hModule);
    return result;
}

std::wstring WindowsFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetSystemWindowsDirectoryW(path, MAX_PATH);
    return path;
}

std::wstring SystemFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetSystemDirectoryW(path, MAX_PATH);
    return path;
}

class LibrarySearchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness::Notebook::Reset();
        wchar_t temp[MAX_PATH] = {}, current[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        GetCurrentDirectoryW(MAX_PATH, current);
        m_savedCurrent = current;
        m_root = Folder(std::wstring(temp) + L"bixo-search-" + std::to_wstring(GetCurrentProcessId()));
        // The current directory holds a copy throughout: it is never the one taken.
        m_current = Folder(m_root + L"\\current");
        Place(m_current);
        ASSERT_TRUE(SetCurrentDirectoryW(m_current.c_str()));
    }
    void TearDown() override
    {
        SetCurrentDirectoryW(m_savedCurrent.c_str());
        for (auto it = m_placed.rbegin(); it != m_placed.rend(); ++it)
            DeleteFileW(it->c_str());
        for (auto it = m_created.rbegin(); it != m_created.rend(); ++it)
            RemoveDirectoryW(it->c_str());
        harness::Notebook::Reset();
    }
    // The folder, created (and removed at the end) unless it exists.
    std::wstring Folder(const std::wstring& path)
    {
        if (CreateDirectoryW(path.c_str(), nullptr))
            m_created.push_back(path);
        return path;
    }
    // A copy of the test library, or of another file, as the probe in the folder; removed at the end.
    void Place(const std::wstring& folder, const std::wstring& from = harness::BinDir() + L"\\fakes\\planted\\wtsapi32.dll")
    {
        std::wstring path = folder + L"\\" + kProbe;
        m_placed.push_back(path);
        ASSERT_TRUE(CopyFileW(from.c_str(), path.c_str(), FALSE)) << harness::Narrow(path);
    }
    // Where the probe lies in the folder, as LoadedFrom gives it.
    static std::wstring ProbeIn(const std::wstring& folder) { return Lower(folder + L"\\" + kProbe); }

    std::wstring m_root, m_current, m_savedCurrent;
    std::vector<std::wstring> m_placed, m_created;
};

TEST_F(LibrarySearchTest, FoldersInTheStandardOrderWithoutTheCurrentDirectory)
{
    const std::wstring path1 = Folder(m_root + L"\\path1"), path2 = Folder(m_root + L"\\path2");
    harness::EnvironmentVariable path(L"PATH", path1 + L";" + path2);
    ASSERT_TRUE(path.Ok());
    const std::wstring order[] = {
        harness::BinDir(),                     // the program's folder
        SystemFolder(),
        Folder(WindowsFolder() + L"\\System"),  // the 16-bit system folder
        WindowsFolder(),
        path1,
        path2,
    };
    for (const std::wstring& folder : order)
        Place(folder);
    // Each copy taken away lets the next folder's be found.
    for (const std::wstring& folder : order) {
        SearchResult result = SearchProbe();
        EXPECT_EQ(result.from, ProbeIn(folder)) << "error " << result.error;
        ASSERT_TRUE(DeleteFileW((folder + L"\\" + kProbe).c_str()));
    }
    SearchResult result = SearchProbe();
    EXPECT_EQ(result.from, L"") << "the copy in the current directory";
    EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(LibrarySearchTest, OnlyAbsoluteFoldersOnThePath)
{
    // Wine reaches a share "\\server\share" through the prefix's dosdevices\unc\server\share.
    wchar_t prefix[MAX_PATH] = {};
    ASSERT_NE(GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH), 0u) << "the prefix holds the share";
    std::wstring unc = L"Z:" + std::wstring(prefix) + L"/dosdevices/unc";
    for (wchar_t& c : unc)
        c = c == L'/' ? L'\\' : c;
    Folder(unc);
    Folder(unc + L"\\bixo-search");
    const std::wstring share = Folder(unc + L"\\bixo-search\\share");
    const std::wstring below = Folder(m_current + L"\\below");
    const std::wstring rooted = m_current.substr(2) + L"\\below";   // on the current directory's drive
    const std::wstring drive = m_current.substr(0, 2);
    std::wstring slashed = Folder(m_root + L"\\absolute") + L"/";
    for (wchar_t& c : slashed)
        c = c == L'\\' ? L'/' : c;
    const std::wstring semicolon = Folder(m_root + L"\\semi;colon");

    // Each entry alone on PATH, with a copy where it leads; the ones that depend on the current
    // directory are never searched.
    struct Case { const char* what; std::wstring entry; std::wstring copyIn; std::wstring loadedFrom; };
    const Case cases[] = {
        { "the current directory", L".", m_current, L"" },
        { "empty entries", L";;", m_current, L"" },
        { "relative", L"below", below, L"" },
        { "relative to the current directory of a drive", drive + L"below", below, L"" },
        { "rooted on the current drive", rooted, below, L"" },
        { "absolute, though below the current directory", below, below, below },
        { "absolute with forward slashes", slashed, m_root + L"\\absolute", m_root + L"\\absolute" },
        { "quoted, with a ';' in its name", L"\"" + semicolon + L"\"", semicolon, semicolon },
        { "a share", L"\\\\bixo-search\\share", share, L"\\\\bixo-search\\share" },
    };
    for (const Case& c : cases) {
        harness::EnvironmentVariable path(L"PATH", c.entry);
        ASSERT_TRUE(path.Ok());
        const bool own = c.copyIn != m_current;   // the current directory keeps its copy
        if (own)
            Place(c.copyIn);
        SearchResult result = SearchProbe();
        if (!c.loadedFrom.empty()) {
            EXPECT_EQ(result.from, ProbeIn(c.loadedFrom)) << c.what << ": error " << result.error;
        } else {
            EXPECT_EQ(result.from, L"") << c.what;
            EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << c.what;
        }
        if (own)
            DeleteFileW((c.copyIn + L"\\" + kProbe).c_str());
    }
}

TEST_F(LibrarySearchTest, TheFirstCopyFoundIsTakenOrReportsItsOwnError)
{
    // Folders on PATH that hold no copy come first: one whose name no file can have, and a file
    // named as a folder. Then the first folder of the case, then one with a good copy.
    const std::wstring file = m_root + L"\\a file";
    HANDLE hFile = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
    m_placed.push_back(file);
    const char text[] = "not a library";   // an empty file would be refused for its size instead
    DWORD written = 0;
    WriteFile(hFile, text, sizeof(text) - 1, &written, nullptr);
    CloseHandle(hFile);
    ASSERT_EQ(written, sizeof(text) - 1);
    const std::wstring first = m_root + L"\\first", second = Folder(m_root + L"\\second");
    harness::EnvironmentVariable path(L"PATH", m_root + L"\\bad<|>name;" + file + L";" + first + L";" + second);
    ASSERT_TRUE(path.Ok());
    Place(second);

    // A copy whose own import is missing is the end-to-end test's: Wine 8 keeps such a file
    // mapped after the failed load, so this process could not delete it.
    enum class First { Missing, FolderOfTheName, NotALibrary };
    struct Case { const char* what; First first; DWORD error; };
    const Case cases[] = {
        { "no first folder", First::Missing, 0 },
        { "a folder of the library's name", First::FolderOfTheName, 0 },
        { "a copy that is no library", First::NotALibrary, ERROR_BAD_EXE_FORMAT },
    };
    for (const Case& c : cases) {
        if (c.first != First::Missing)
            Folder(first);
        if (c.first == First::FolderOfTheName)
            Folder(first + L"\\" + kProbe);
        else if (c.first == First::NotALibrary)
            Place(first, file);
        SearchResult result = SearchProbe();
        if (c.error == 0) {
            EXPECT_EQ(result.from, ProbeIn(second)) << c.what << ": error " << result.error;
        } else {
            EXPECT_EQ(result.from, L"") << c.what << ": a later copy stood in for the first";
            EXPECT_EQ(result.error, c.error) << c.what;
        }
        DeleteFileW((first + L"\\" + kProbe).c_str());
        RemoveDirectoryW((first + L"\\" + kProbe).c_str());
        RemoveDirectoryW(first.c_str());
    }
}

} // namespace
