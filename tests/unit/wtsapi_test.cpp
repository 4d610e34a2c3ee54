// The session-notification binding, the version code and the display placement that the
// main window applies at a display change.
#include "WTSAPI.h"
#include "LayeredPngDialog.h"
#include <gtest/gtest.h>
#include <string>

namespace {

bool SessionLibraryLoaded()
{
    return ::GetModuleHandleW(L"wtsapi32.dll") != nullptr;
}

// Every test starts and must end with the library out of the process, so that its presence
// shows whether the loads and frees of a binding balance.
class WTSAPITest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(SessionLibraryLoaded()) << "something else holds wtsapi32.dll"; }
    void TearDown() override { EXPECT_FALSE(SessionLibraryLoaded()); }
};

TEST_F(WTSAPITest, LoadResolvesBothFunctionsFromTheSystemFolder)
{
    CWTSAPI binding;
    EXPECT_EQ(binding.m_hModule, nullptr);
    ASSERT_TRUE(binding.Load());
    HMODULE hModule = ::GetModuleHandleW(L"wtsapi32.dll");
    ASSERT_NE(hModule, nullptr);
    EXPECT_EQ(binding.m_hModule, hModule);
    EXPECT_EQ(reinterpret_cast<void*>(binding.m_pfnWTSRegisterSessionNotification),
              reinterpret_cast<void*>(::GetProcAddress(hModule, "WTSRegisterSessionNotification")));
    EXPECT_EQ(reinterpret_cast<void*>(binding.m_pfnWTSUnRegisterSessionNotification),
              reinterpret_cast<void*>(::GetProcAddress(hModule, "WTSUnRegisterSessionNotification")));
    EXPECT_NE(binding.m_pfnWTSRegisterSessionNotification, nullptr);
    EXPECT_NE(binding.m_pfnWTSUnRegisterSessionNotification, nullptr);

    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(hModule, path, MAX_PATH);
    std::wstring lower(path);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(towlower(c));
    EXPECT_NE(lower.find(L"\\system32\\wtsapi32.dll"), std::wstring::npos);

    binding.Unload();
    EXPECT_EQ(binding.m_hModule, nullptr);
    EXPECT_EQ(binding.m_pfnWTSRegisterSessionNotification, nullptr);
    EXPECT_EQ(binding.m_pfnWTSUnRegisterSessionNotification, nullptr);
    EXPECT_FALSE(SessionLibraryLoaded());
}

TEST_F(WTSAPITest, BindingReleasesExactlyTheLoadItMade)
{
    // With one load of the test's own held, a binding that frees too often makes the library
    // vanish early, and one that frees too seldom keeps it after the test's own free.
    struct Case { const char* name; void (*use)(CWTSAPI&); };
    const Case cases[] = {
        { "never loaded",            [](CWTSAPI&) {} },
        { "loaded",                  [](CWTSAPI& b) { b.Load(); } },
        { "loaded twice",            [](CWTSAPI& b) { b.Load(); b.Load(); } },
        { "loaded, unloaded",        [](CWTSAPI& b) { b.Load(); b.Unload(); } },
        { "loaded, unloaded twice",  [](CWTSAPI& b) { b.Load(); b.Unload(); b.Unload(); } },
        { "unloaded, loaded",        [](CWTSAPI& b) { b.Unload(); b.Load(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HMODULE hOwn = ::LoadLibraryW(L"wtsapi32.dll");
        ASSERT_NE(hOwn, nullptr);
        {
            CWTSAPI binding;
            c.use(binding);
            EXPECT_TRUE(SessionLibraryLoaded());
        }
        EXPECT_TRUE(SessionLibraryLoaded());
        ::FreeLibrary(hOwn);
        EXPECT_FALSE(SessionLibraryLoaded());
    }
}

OSVERSIONINFOEXW Version(DWORD platform, DWORD major, DWORD minor, const wchar_t* csd = L"")
{
    OSVERSIONINFOEXW v = {};
    v.dwOSVersionInfoSize = sizeof(v);
    v.dwPlatformId = platform;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    wcsncpy(v.szCSDVersion, csd, 127);
    return v;
}

TEST(OSVersion, ClassifiesEveryRowOfTheTable)
{
    struct Case { DWORD platform, major, minor; const wchar_t* csd; int code; };
    const Case cases[] = {
        { 2, 5, 1, L"Service Pack 3", 7 },   // XP
        { 2, 5, 0, L"", 6 },                 // 2000
        { 2, 4, 0, L"Service Pack 6", 0 },   // NT 4.0
        { 2, 3, 51, L"", 0 },                // NT 3.51
        { 2, 5, 2, L"", -1 },                // Server 2003
        { 2, 6, 0, L"", -1 },
        { 2, 6, 1, L"", -1 },                // 7
        { 2, 10, 0, L"", -1 },
        { 1, 4, 0, L" C", 2 },               // 95 OSR2
        { 1, 4, 0, L" B", 1 },               // 95
        { 1, 4, 0, L"C", 1 },                // only the second character counts
        { 1, 4, 0, L"", 1 },
        { 1, 4, 10, L" A", 4 },              // 98 SE
        { 1, 4, 10, L"", 3 },                // 98
        { 1, 4, 10, L" C", 3 },
        { 1, 4, 90, L"", 5 },                // Me
        { 1, 4, 90, L" A", 5 },
        { 1, 4, 3, L"", -1 },
        { 1, 5, 0, L"", -1 },
        { 1, 3, 0, L"", -1 },
        { 0, 5, 1, L"", -1 },                // Win32s
        { 0, 4, 0, L" C", -1 },
        { 3, 5, 1, L"", -1 },                // CE
        { 3, 4, 0, L"", -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyOSVersion(Version(c.platform, c.major, c.minor, c.csd)), c.code)
            << "platform " << c.platform << ", " << c.major << "." << c.minor;
}

TEST(DisplayChangePlacement, OddScreenSizesRoundTowardZero)
{
    POINT pt = OsdPlacement(1367, 769);
    EXPECT_EQ(pt.x, 506);
    EXPECT_EQ(pt.y, 460);
    EXPECT_EQ(OsdPlacement(1367, 769, 38).x, 544);
}

} // namespace
