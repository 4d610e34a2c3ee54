// The registry wrapper and the key-tree deletion, on the real registry under a scratch key.
#include "BixoApp.h"
#include "Registry.h"
#include <gtest/gtest.h>
#include <string>

namespace {

const wchar_t kScratch[] = L"Software\\BixoUnitTest\\Registry";

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removes whatever an interrupted run left behind, so every test starts with an empty key.
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_hScratch, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegCloseKey(m_hScratch);
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
        // RegDeleteKeyW refuses a key that still has sub-keys, so the parent goes only when
        // nothing else lives under it. The result is ignored for that reason.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\BixoUnitTest");
    }

    // Gives a path relative to HKEY_CURRENT_USER, as the wrapper calls need it. MakeKey and
    // KeyExists take the part below the scratch key instead.
    static std::wstring Path(const std::wstring& sub) { return std::wstring(kScratch) + L"\\" + sub; }

    // Creates missing levels on the way, so naming the deepest key is enough. Only the last key
    // gets the value "v", which other tests use to prove which key a handle refers to. A failed
    // assertion leaves this helper but not the calling test.
    void MakeKey(const std::wstring& sub)
    {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExW(m_hScratch, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr), ERROR_SUCCESS)
            << "key " << sub.size() << " characters";
        RegSetValueExW(hKey, L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kOne), sizeof kOne);
        RegCloseKey(hKey);
    }
    // An empty name opens the scratch key itself, which lets the tree tests ask whether the parent
    // survived.
    bool KeyExists(const std::wstring& sub) const
    {
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(m_hScratch, sub.c_str(), 0, KEY_READ, &hKey) != ERROR_SUCCESS)
            return false;
        RegCloseKey(hKey);
        return true;
    }
    // Writes exactly the given bytes, so a value may lack its NUL, have an odd length or carry a
    // size unusual for its type.
    void SetRaw(LPCWSTR name, DWORD type, const void* data, DWORD size)
    {
        ASSERT_EQ(RegSetValueExW(m_hScratch, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }
    static constexpr DWORD kOne = 1;
    HKEY m_hScratch = nullptr;
};

// Fills the record with values no registry call gives, to see which calls replace it.
void MarkRecord(CRegistry& reg)
{
    reg.m_lLastError = 0x7777;
    reg.m_dwLastType = 0x7777;
    reg.m_dwLastSize = 0x7777;
}

void ExpectRecorded(const CRegistry& reg, LONG error, DWORD type, DWORD size)
{
    EXPECT_EQ(reg.m_lLastError, error);
    EXPECT_EQ(reg.m_dwLastType, type);
    EXPECT_EQ(reg.m_dwLastSize, size);
}

TEST_F(RegistryTest, FailedOpenRecordsAndALaterSuccessfulOpenLeavesTheRecord)
{
    CRegistry reg(HKEY_CURRENT_USER);
    EXPECT_FALSE(reg.Open(HKEY_CURRENT_USER, Path(L"missing").c_str()));
    ExpectRecorded(reg, ERROR_FILE_NOT_FOUND, 0, 0);
    reg.Close();

    MakeKey(L"present");
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path(L"present").c_str()));
    ExpectRecorded(reg, ERROR_FILE_NOT_FOUND, 0, 0);
    EXPECT_TRUE(reg.ValueExists(L"v"));   // the open key is the one worked on
    reg.Close();

    // The second form takes its access mask: a read-only key refuses a write, which records
    // all the same.
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path(L"present").c_str(), KEY_READ));
    EXPECT_FALSE(reg.WriteDword(L"w", 2));
    ExpectRecorded(reg, ERROR_ACCESS_DENIED, REG_DWORD, 4);
    EXPECT_FALSE(reg.WriteString(L"s", L"abc"));
    ExpectRecorded(reg, ERROR_ACCESS_DENIED, REG_SZ, 8);
    EXPECT_FALSE(reg.ValueExists(L"w") || reg.ValueExists(L"s"));
}

TEST_F(RegistryTest, OpenPathRemembersThePathAndAlwaysRecords)
{
    CRegistry reg(HKEY_CURRENT_USER);
    EXPECT_TRUE(reg.m_strPath.IsEmpty());
    EXPECT_FALSE(reg.OpenPath(HKEY_CURRENT_USER, Path(L"missing").c_str()));
    // The path is stored even though the open failed.
    EXPECT_EQ(reg.m_strPath, Path(L"missing").c_str());
    ExpectRecorded(reg, ERROR_FILE_NOT_FOUND, 0, 0);
    reg.Close();

    ASSERT_TRUE(reg.OpenPath(HKEY_CURRENT_USER, kScratch));
    EXPECT_EQ(reg.m_strPath, kScratch);
    ExpectRecorded(reg, ERROR_SUCCESS, 0, 0);
    reg.Close();
    EXPECT_EQ(reg.m_strPath, kScratch);   // kept after closing

    // A null path opens the root key itself and replaces the remembered path with an empty one.
    EXPECT_TRUE(reg.OpenPath(HKEY_CURRENT_USER, nullptr, KEY_READ));
    EXPECT_TRUE(reg.m_strPath.IsEmpty());
}

TEST_F(RegistryTest, CreateAndOpenSubKeyRecordEveryOutcome)
{
    CRegistry reg(HKEY_CURRENT_USER);
    // Success, type 0 and size 0 could also be a fresh object's state. With the marks in place,
    // the zeros below can only come from Create.
    MarkRecord(reg);
    ASSERT_TRUE(reg.Create(HKEY_CURRENT_USER, Path(L"made\\deeper").c_str()));
    ExpectRecorded(reg, ERROR_SUCCESS, 0, 0);
    EXPECT_TRUE(reg.WriteDword(L"x", 7));
    reg.Close();
    EXPECT_TRUE(KeyExists(L"made\\deeper"));

    // A fresh object opens a child of its root key; the child then takes its place.
    CRegistry child(HKEY_CURRENT_USER);
    ASSERT_TRUE(child.OpenSubKey(Path(L"made").c_str()));
    ExpectRecorded(child, ERROR_SUCCESS, 0, 0);
    // A failed open leaves what the platform put in the handle; the key held before is the
    // caller's to close.
    HKEY hMade = child.m_hKey;
    EXPECT_FALSE(child.OpenSubKey(L"absent"));
    ExpectRecorded(child, ERROR_FILE_NOT_FOUND, 0, 0);
    // Closes the earlier key only if the failed open replaced the handle. If the handle is
    // unchanged, child.Close() below releases it, and closing it here as well would release it
    // twice.
    if (child.m_hKey != hMade)
        RegCloseKey(hMade);
    child.Close();

    CRegistry readOnly(HKEY_CURRENT_USER);
    // The key exists already, so Create opens it, and the access mask applies just as it does in
    // Open.
    ASSERT_TRUE(readOnly.Create(HKEY_CURRENT_USER, Path(L"made").c_str(), KEY_READ));
    EXPECT_FALSE(readOnly.WriteDword(L"x", 1));
}

TEST_F(RegistryTest, EnumKeyReportsSubKeysInTurnThenFalseLeavingTheString)
{
    struct Case { int subKeys; };
    for (Case c : {Case{0}, Case{3}}) {
        SCOPED_TRACE(c.subKeys);
        // Clears the children of the previous case, which would otherwise be counted in this one.
        RegDeleteTreeW(m_hScratch, L"parent");
        MakeKey(L"parent");
        for (int i = 0; i < c.subKeys; ++i)
            MakeKey(L"parent\\child" + std::to_wstring(i));

        CRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path(L"parent").c_str()));
        MarkRecord(reg);
        for (int i = 0; i < c.subKeys; ++i) {
            CString name;
            EXPECT_TRUE(reg.EnumKey(name, static_cast<DWORD>(i)));
            EXPECT_EQ(name, (L"child" + std::to_wstring(i)).c_str());
        }
        CString unchanged(L"before");
        // The index equals the number of sub-keys, one past the last. With no sub-keys this is
        // index 0.
        EXPECT_FALSE(reg.EnumKey(unchanged, static_cast<DWORD>(c.subKeys)));
        EXPECT_EQ(unchanged, L"before");
        // Neither the successful calls nor the final failing one touch the record, so a caller
        // cannot learn from m_lLastError why an enumeration ended.
        ExpectRecorded(reg, 0x7777, 0x7777, 0x7777);
    }
}

TEST_F(RegistryTest, EnumKeyTakesNamesOfUpTo99Characters)
{
    struct Case { size_t length; bool reported; };
    // With its NUL, a name of 99 characters takes 100 places and is reported; one of 100
    // characters takes 101 and is not. False therefore does not always mean the end of the list, a
    // fact the last test of this file builds on.
    for (Case c : {Case{99, true}, Case{100, false}}) {
        SCOPED_TRACE(c.length);
        RegDeleteTreeW(m_hScratch, L"parent");
        std::wstring name(c.length, L'n');
        MakeKey(L"parent\\" + name);
        CRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path(L"parent").c_str()));
        CString got(L"before");
        EXPECT_EQ(reg.EnumKey(got, 0) != FALSE, c.reported);
        EXPECT_EQ(got, c.reported ? name.c_str() : L"before");
    }
}

TEST_F(RegistryTest, DeleteSubKeyDeletesOnlyALeafAndAlwaysRecords)
{
    MakeKey(L"inner\\leaf");
    // Built on another root: the delete works on the root it is given, not on the key held.
    CRegistry reg(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.DeleteSubKey(HKEY_CURRENT_USER, Path(L"inner").c_str()));
    EXPECT_NE(reg.m_lLastError, ERROR_SUCCESS);
    ExpectRecorded(reg, reg.m_lLastError, 0, 0);
    EXPECT_TRUE(KeyExists(L"inner\\leaf"));

    MarkRecord(reg);
    EXPECT_TRUE(reg.DeleteSubKey(HKEY_CURRENT_USER, Path(L"inner\\leaf").c_str()));
    ExpectRecorded(reg, ERROR_SUCCESS, 0, 0);
    EXPECT_FALSE(KeyExists(L"inner\\leaf"));
}

// A handle released twice would close whatever key was given the same handle value since.
TEST_F(RegistryTest, CloseTwiceOrCloseThenDestroyReleasesTheHandleOnce)
{
    MakeKey(L"a");
    MakeKey(L"b");
    // In the first round Close is called twice and the destructor then runs on a closed object; in
    // the second only the destructor follows the single Close.
    for (bool destroyAfterClose : {false, true}) {
        SCOPED_TRACE(destroyAfterClose);
        HKEY hOther = nullptr;
        {
            CRegistry reg(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, Path(L"a").c_str()));
            reg.Close();
            EXPECT_EQ(reg.m_hKey, nullptr);
            // Opened right after the release, so this key may receive the handle value that "a"
            // had. The object must have forgotten that value by now.
            ASSERT_EQ(RegOpenKeyExW(m_hScratch, L"b", 0, KEY_READ, &hOther), ERROR_SUCCESS);
            if (!destroyAfterClose)
                reg.Close();
        }
        DWORD value = 0, size = sizeof value;
        // Runs after the inner block, when the destructor is done. The query fails if a second
        // release closed this handle.
        EXPECT_EQ(RegQueryValueExW(hOther, L"v", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
        RegCloseKey(hOther);
    }
}

TEST_F(RegistryTest, ClosedObjectRefusesValueCallsAndCanBeOpenedAgain)
{
    CRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kScratch));
    reg.Close();
    EXPECT_FALSE(reg.WriteDword(L"x", 1));
    EXPECT_NE(reg.m_lLastError, ERROR_SUCCESS);
    CString name(L"same");
    // The name must come through unchanged, as it does at the end of an enumeration.
    EXPECT_FALSE(reg.EnumKey(name, 0));
    EXPECT_EQ(name, L"same");
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kScratch));
    EXPECT_TRUE(reg.WriteDword(L"x", 1));
}

TEST_F(RegistryTest, WriteStringStoresTheTextWithItsNulAndReadsItBack)
{
    CRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kScratch));
    EXPECT_TRUE(reg.WriteString(L"s", L"abc"));
    // Size counts bytes and includes the NUL: (3 + 1) characters of 2 bytes make 8.
    ExpectRecorded(reg, ERROR_SUCCESS, REG_SZ, 8);

    BYTE raw[16] = {};
    DWORD type = 0, size = sizeof raw;
    // Reads through the platform call rather than ReadString, so a mistake shared by the wrapper's
    // write and read would still show.
    ASSERT_EQ(RegQueryValueExW(m_hScratch, L"s", nullptr, &type, raw, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(memcmp(raw, L"abc", 8), 0);

    MarkRecord(reg);
    CString text;
    EXPECT_TRUE(reg.ReadString(L"s", text));
    EXPECT_EQ(text, L"abc");
    ExpectRecorded(reg, ERROR_SUCCESS, REG_SZ, 8);
}

TEST_F(RegistryTest, ReadStringTakesUpTo200BytesOfAnyValue)
{
    const std::wstring chars120(120, L'x');
    const std::wstring chars100(100, L'y');
    const wchar_t withNul[] = L"ab\0cd";
    const BYTE oddBytes[] = {'h', 0, 'i', 0, '!'};
    struct Case
    {
        const char* what;
        DWORD type;
        const void* data;
        DWORD size;
        BOOL result;
        LONG error;
        const wchar_t* text;   // the string afterwards
    };
    // The limit is on bytes: 121 characters take 242 and are refused, while 100 characters take
    // exactly 200 and pass even without a NUL. Five odd bytes give two whole characters, "hi". The
    // type is not checked, only recorded.
    const Case cases[] = {
        {"120 characters and NUL", REG_SZ, chars120.c_str(), 242, FALSE, ERROR_MORE_DATA, L"unchanged"},
        // Binary, since Wine reports a REG_SZ without its NUL two bytes longer than stored.
        {"200 bytes without NUL", REG_BINARY, chars100.c_str(), 200, TRUE, ERROR_SUCCESS, chars100.c_str()},
        {"stops at the first NUL", REG_SZ, withNul, sizeof withNul, TRUE, ERROR_SUCCESS, L"ab"},
        {"odd last byte dropped", REG_BINARY, oddBytes, sizeof oddBytes, TRUE, ERROR_SUCCESS, L"hi"},
        {"empty value", REG_SZ, L"", 0, TRUE, ERROR_SUCCESS, L""},
    };
    CRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kScratch));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRaw(L"s", c.type, c.data, c.size);
        CString text(L"unchanged");
        EXPECT_EQ(reg.ReadString(L"s", text), c.result);
        EXPECT_EQ(text, c.text);
        // The recorded size is that of the stored value, not of the text returned: 12 for "ab\0cd"
        // with its NUL although only "ab" comes back, and 242 for the refused value.
        ExpectRecorded(reg, c.error, c.type, c.size);
    }
    CString text(L"unchanged");
    EXPECT_FALSE(reg.ReadString(L"absent", text));
    EXPECT_EQ(reg.m_lLastError, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(text, L"unchanged");
}

TEST_F(RegistryTest, ReadDwordTakesUpTo4BytesOfAnyValue)
{
    const BYTE eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const BYTE two[2] = {0x34, 0x12};
    const DWORD dword = 0xCAFEF00D;
    struct Case
    {
        const char* what;
        DWORD type;
        const void* data;
        DWORD size;
        BOOL result;
        LONG error;
        DWORD value;
    };
    // Bytes are taken in little-endian order whatever the type: 34 12 gives 0x1234, and L"a" with
    // its NUL (61 00 00 00) gives 0x61. More than 4 bytes fail and leave the caller's variable
    // alone.
    const Case cases[] = {
        {"a DWORD", REG_DWORD, &dword, 4, TRUE, ERROR_SUCCESS, 0xCAFEF00D},
        {"one character and NUL", REG_SZ, L"a", 4, TRUE, ERROR_SUCCESS, 0x00000061},
        {"8 bytes", REG_BINARY, eight, 8, FALSE, ERROR_MORE_DATA, 0x5A5A5A5A},
        {"2 bytes fill the low half", REG_BINARY, two, 2, TRUE, ERROR_SUCCESS, 0x1234},
    };
    CRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kScratch));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRaw(L"d", c.type, c.data, c.size);
        // A non-zero start shows two things: a refused read keeps 0x5A5A5A5A, and a 2-byte read
        // clears the upper half, since the result is 0x00001234 and not 0x5A5A1234.
        DWORD value = 0x5A5A5A5A;
        EXPECT_EQ(reg.ReadDword(L"d", value), c.result);
        EXPECT_EQ(value, c.value);
        ExpectRecorded(reg, c.error, c.type, c.size);
    }
}

TEST_F(RegistryTest, WriteDwordRecordsAndSetDwordLeavesTheRecord)
{
    CRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kScratch));
    EXPECT_TRUE(reg.WriteDword(L"w", 0x11223344));
    ExpectRecorded(reg, ERROR_SUCCESS, REG_DWORD, 4);

    MarkRecord(reg);
    EXPECT_TRUE(reg.SetDword(L"s", 0x55667788));
    // SetDword stores the same kind of value as WriteDword, as the read below confirms, but its
    // outcome is known only from the return value.
    ExpectRecorded(reg, 0x7777, 0x7777, 0x7777);

    DWORD value = 0;
    EXPECT_TRUE(reg.ReadDword(L"s", value));
    EXPECT_EQ(value, 0x55667788u);
    ExpectRecorded(reg, ERROR_SUCCESS, REG_DWORD, 4);
}

TEST_F(RegistryTest, ValueExistsAndDeleteValue)
{
    CRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.Open(HKEY_CURRENT_USER, kScratch));
    reg.WriteString(L"s", L"text");
    EXPECT_TRUE(reg.ValueExists(L"s"));
    // Type and size stay 0 although the value exists as a 10-byte string; only the error field
    // says anything about it.
    ExpectRecorded(reg, ERROR_SUCCESS, 0, 0);
    EXPECT_TRUE(reg.DeleteValue(L"s"));
    ExpectRecorded(reg, ERROR_SUCCESS, 0, 0);
    EXPECT_FALSE(reg.ValueExists(L"s"));
    // A missing value is recorded as an error, so asking about one overwrites the record of the
    // call before.
    ExpectRecorded(reg, ERROR_FILE_NOT_FOUND, 0, 0);
}

TEST_F(RegistryTest, TreeThreeLevelsDeepIsDeletedAndItsParentKept)
{
    // Only the deepest keys are named; the levels between, such as "tree\a" and "tree\b\b1", are
    // created on the way. A key with sub-keys cannot be deleted directly, so the deletion has to
    // empty each branch from the bottom up.
    for (const wchar_t* sub : {L"tree\\a\\a1\\a11", L"tree\\a\\a2", L"tree\\b\\b1\\b11", L"tree\\b\\b1\\b12", L"tree\\c"})
        MakeKey(sub);
    CBixoApp::DeleteRegistryTree(HKEY_CURRENT_USER, Path(L"tree").c_str());
    EXPECT_FALSE(KeyExists(L"tree"));
    EXPECT_TRUE(KeyExists(L""));

    // A key that does not exist leaves nothing to do.
    CBixoApp::DeleteRegistryTree(HKEY_CURRENT_USER, Path(L"tree").c_str());
    EXPECT_TRUE(KeyExists(L""));
}

// Under Wine the registry grants every access its caller asks for, so a key that cannot be
// deleted is made the one way the platform refuses: it keeps a sub-key, here one whose name
// the enumeration cannot report.
TEST_F(RegistryTest, TreeDeletionStopsAtAKeyItCannotDelete)
{
    // One character more than EnumKey can report.
    const std::wstring longName(100, L'z');
    MakeKey(L"tree\\a\\gone");
    MakeKey(L"tree\\b\\gone");
    MakeKey(L"tree\\b\\stuck\\under");
    // The name starts with z and so sorts after "under", which is therefore still reached. The
    // long name then looks like the end of the list, and deleting "stuck" fails because this key
    // remains in it.
    MakeKey(L"tree\\b\\stuck\\" + longName);
    MakeKey(L"tree\\c\\kept");

    CBixoApp::DeleteRegistryTree(HKEY_CURRENT_USER, Path(L"tree").c_str());
    // Sub-keys go in enumeration order, so what comes before the stuck key is gone, its own
    // reachable sub-keys are gone, and its level and those above stop there.
    EXPECT_FALSE(KeyExists(L"tree\\a"));
    EXPECT_FALSE(KeyExists(L"tree\\b\\gone"));
    EXPECT_FALSE(KeyExists(L"tree\\b\\stuck\\under"));
    EXPECT_TRUE(KeyExists(L"tree\\b\\stuck\\" + longName));
    EXPECT_TRUE(KeyExists(L"tree\\b\\stuck"));
    // "c" sorts after "b", so the deletion ended before reaching it, although nothing in it stands
    // in the way.
    EXPECT_TRUE(KeyExists(L"tree\\c\\kept"));
}

} // namespace
