// Collections, rectangles and points as registry values in the archive's layout: the exact
// bytes both ways, the read limits, what is recorded and the errors that reach the caller.
#include "Registry.h"
#include <gtest/gtest.h>
#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Both the setup and the teardown of the fixture delete this key with everything under it, so
// nothing worth keeping may be stored here. Its parent is shared with the scratch key of the fuzz
// tests.
const wchar_t kScratch[] = L"Software\\BixoUnitTest\\Archive";

// Joins a literal header to a generated body, so a long expected value stays readable: {0xFE,
// 0xFF} and 65534 zero bytes give one vector of 65536 bytes.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Spells out UTF-16 with the low byte first, as the archive stores wide text: 0x1234 becomes 34
// 12. No terminator is added, because stored strings carry a length instead.
Bytes WideChars(const std::wstring& text)
{
    Bytes bytes;
    for (wchar_t ch : text) {
        bytes.push_back(static_cast<BYTE>(ch & 0xFF));
        bytes.push_back(static_cast<BYTE>(ch >> 8));
    }
    return bytes;
}

// The character at index 0 is 0x161, at 1 it is 'b', at 7 it is 0x168. The high byte that every
// seventh character carries would be lost by any step that narrowed the text. No character is 0,
// so passing the result on through c_str() keeps its full length.
std::wstring Pattern(size_t length)
{
    std::wstring text;
    for (size_t i = 0; i < length; ++i)
        text += static_cast<wchar_t>(L'a' + i % 26 + (i % 7 == 0 ? 0x100 : 0));   // some above 0xFF
    return text;
}

// Copies the list from head to tail so that a test can compare order and content in one step.
// GetNext both returns the element and moves pos on, which is why the loop has no step of its own.
std::vector<std::wstring> Strings(const CStringList& list)
{
    std::vector<std::wstring> out;
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
        out.emplace_back(list.GetNext(pos).GetString());
    return out;
}

// The decayed return type of GetAt sets the element type, so a CWordArray gives a vector of WORD
// and a CStringArray a vector of CString holding copies, not references into the array.
template <class ARRAY> auto Elements(const ARRAY& array)
{
    std::vector<std::decay_t<decltype(array.GetAt(0))>> out;
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        out.push_back(array.GetAt(i));
    return out;
}

// Gives each test an empty scratch key open in m_reg. Store and Stored go to the registry API
// directly through the key's handle, so a writer is checked without trusting a reader, and a
// reader without a writer. Neither touches the three recorded fields that MarkRecord and
// ExpectRecorded work on.
class ArchiveValueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears what an interrupted run may have left behind. The result is ignored because the
        // key is normally absent.
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
        // A failure here keeps the test body from running, so the tests can use m_hKey without
        // checking it.
        ASSERT_TRUE(m_reg.Create(HKEY_CURRENT_USER, kScratch));
    }
    void TearDown() override
    {
        // The handle goes first: Windows keeps a deleted key until its last open handle is closed.
        m_reg.Close();
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
        // RegDeleteKeyW refuses a key that still has subkeys, so the shared parent goes away only
        // when no other scratch key is left in it.
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\BixoUnitTest");
    }

    // Asks for the size first, then fetches the data into a buffer of that size. A missing value
    // fails both expectations and gives an empty vector, and the test goes on.
    Bytes Stored(LPCWSTR name, DWORD* pType = nullptr)
    {
        DWORD type = 0, size = 0;
        EXPECT_EQ(RegQueryValueExW(m_reg.m_hKey, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        Bytes data(size);
        EXPECT_EQ(RegQueryValueExW(m_reg.m_hKey, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        if (pType)
            *pType = type;
        return data;
    }
    // Stores any bytes under any type, including layouts that the writers do not produce. An empty
    // vector makes a value of length zero. The assertion ends only this helper, so the calling
    // test continues after a failure.
    void Store(LPCWSTR name, const Bytes& data, DWORD type = REG_BINARY)
    {
        ASSERT_EQ(RegSetValueExW(m_reg.m_hKey, name, 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    }
    // The fields describe the latest recorded operation, so call this before the next read or
    // write through m_reg. Calls to Store or Stored in between do no harm.
    void ExpectRecorded(LONG error, DWORD type, DWORD size)
    {
        EXPECT_EQ(m_reg.m_lLastError, error);
        EXPECT_EQ(m_reg.m_dwLastType, type);
        EXPECT_EQ(m_reg.m_dwLastSize, size);
    }
    // Fills the record with a number that none of the tests expects from a real operation. Without
    // it, a call that recorded nothing could pass on the values left by the case before; a record
    // that still shows 0x7777 proves that nothing was written to it.
    void MarkRecord()
    {
        m_reg.m_lLastError = 0x7777;
        m_reg.m_dwLastType = 0x7777;
        m_reg.m_dwLastSize = 0x7777;
    }

    CRegistry m_reg{HKEY_CURRENT_USER};
};

// The layouts, written: each writer's value holds exactly these bytes, and the write records
// its own type and the byte count.
TEST_F(ArchiveValueTest, WritesTheLayout)
{
    // The lambdas below capture these by reference, which holds because the cases run inside this
    // same function.
    const std::wstring s255 = Pattern(255), s300 = Pattern(300);
    struct Case
    {
        const char* what;
        std::function<BOOL(CRegistry&)> write;
        Bytes bytes;
        // The writer's own number, not the registry's type: 3 for a collection, 1 for a rectangle,
        // 2 for a point. All of them are stored as REG_BINARY, which the loop checks separately.
        DWORD recordedType;
    };
    // The list "abc" takes 12 bytes: count 01 00, wide marker FF FE FF, length 03, then three
    // 2-byte characters. A length of 255 no longer fits the single byte, since FF there announces
    // a 16-bit length; 300 is 0x012C, stored as 2C 01. A count of 65535 collides with its own
    // escape FF FF in the same way and moves to 32 bits. A rectangle is five double words in the
    // order top, bottom, left, right, 0, so 1, 2, 3, 4 is stored as 2, 4, 1, 3, 0 in 2 + 5 * 4 =
    // 22 bytes.
    const Case cases[] = {
        {"empty string list", [](CRegistry& r) { CStringList l; return r.WriteCollection(L"v", l); }, {0x00, 0x00}, 3},
        {"empty byte array", [](CRegistry& r) { CByteArray a; return r.WriteCollection(L"v", a); }, {0x00, 0x00}, 3},
        {"string list abc",
         [](CRegistry& r) { CStringList l; l.AddTail(L"abc"); return r.WriteCollection(L"v", l); },
         {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x03, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}, 3},
        {"string list head to tail",
         [](CRegistry& r) { CStringList l; l.AddTail(L"b"); l.AddHead(L"a"); return r.WriteCollection(L"v", l); },
         {0x02, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 0x61, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 0x62, 0x00}, 3},
        {"string array of one empty string",
         [](CRegistry& r) { CStringArray a; a.SetSize(1); return r.WriteCollection(L"v", a); },
         {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x00}, 3},
        {"word array 1, 0x1234",
         [](CRegistry& r) { CWordArray a; a.Add(1); a.Add(0x1234); return r.WriteCollection(L"v", a); },
         {0x02, 0x00, 0x01, 0x00, 0x34, 0x12}, 3},
        {"double-word array",
         [](CRegistry& r) { CDWordArray a; a.Add(0x11223344); a.Add(0xFFFFFFFE); return r.WriteCollection(L"v", a); },
         {0x02, 0x00, 0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0xFF, 0xFF}, 3},
        {"byte array", [](CRegistry& r) { CByteArray a; a.Add(0xFF); a.Add(0); a.Add(7); return r.WriteCollection(L"v", a); },
         {0x03, 0x00, 0xFF, 0x00, 0x07}, 3},
        {"string of 255 characters",
         [&](CRegistry& r) { CStringArray a; a.Add(s255.c_str()); return r.WriteCollection(L"v", a); },
         Concat({{0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}, WideChars(s255)}), 3},
        {"string of 300 characters",
         [&](CRegistry& r) { CStringArray a; a.Add(s300.c_str()); return r.WriteCollection(L"v", a); },
         Concat({{0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}, WideChars(s300)}), 3},
        {"count 65534", [](CRegistry& r) { CByteArray a; a.SetSize(65534); return r.WriteCollection(L"v", a); },
         Concat({{0xFE, 0xFF}, Bytes(65534, 0)}), 3},
        {"count 65535", [](CRegistry& r) { CByteArray a; a.SetSize(65535); return r.WriteCollection(L"v", a); },
         Concat({{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, Bytes(65535, 0)}), 3},
        {"rectangle 1, 2, 3, 4", [](CRegistry& r) { return r.WriteRect(L"v", CRect(1, 2, 3, 4)); },
         {0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00}, 1},
        {"rectangle with negative coordinates", [](CRegistry& r) { return r.WriteRect(L"v", CRect(-1, -2, 3, 0x7FFFFFFF)); },
         {0x05, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00}, 1},
        {"point -5, 6", [](CRegistry& r) { CPoint pt(-5, 6); CPoint* p = &pt; return r.WritePoint(L"v", p); },
         {0x05, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00}, 2},
    };
    // Every case overwrites the same value, so the comparison with the stored bytes also shows
    // that a shorter value leaves no tail of a longer one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkRecord();
        EXPECT_TRUE(c.write(m_reg));
        ExpectRecorded(ERROR_SUCCESS, c.recordedType, static_cast<DWORD>(c.bytes.size()));
        DWORD type = 0;
        EXPECT_EQ(Stored(L"v", &type), c.bytes);
        EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    }
}

// The layouts, read: stored bytes load into the collection given, and the read records the
// registry's type and size.
TEST_F(ArchiveValueTest, ReadsTheLayout)
{
    const std::wstring s255 = Pattern(255), s300 = Pattern(300);
    const std::string ansi300(300, 'q');
    struct Case
    {
        const char* what;
        Bytes bytes;
        // Returns nothing, so a failed ASSERT inside one of these lambdas ends that case only and
        // the loop goes on to the next.
        std::function<void(CRegistry&)> readAndCheck;
    };
    const Case cases[] = {
        {"string list abc", {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x03, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00},
         [](CRegistry& r) {
             CStringList l;
             // The old entry must be gone afterwards: reading a list replaces its contents rather
             // than adding to them.
             l.AddTail(L"old");
             EXPECT_TRUE(r.ReadStringList(L"v", l));
             EXPECT_EQ(Strings(l), (std::vector<std::wstring>{L"abc"}));
         }},
        {"string array of one empty string", {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x00},
         [](CRegistry& r) {
             CStringArray a;
             // The one element does two jobs: it gives the array the count that the read keeps,
             // and its text must be replaced by the empty string.
             a.Add(L"old");
             EXPECT_TRUE(r.ReadStringArray(L"v", a));
             ASSERT_EQ(a.GetSize(), 1);
             EXPECT_EQ(a.GetAt(0), L"");
         }},
        {"word array 1, 0x1234", {0x02, 0x00, 0x01, 0x00, 0x34, 0x12},
         [](CRegistry& r) {
             CWordArray a;
             // The size has to be set before the read. An array left at size 0 would come back
             // empty even though the value holds two words.
             a.SetSize(2);
             EXPECT_TRUE(r.ReadWordArray(L"v", a));
             EXPECT_EQ(Elements(a), (std::vector<WORD>{1, 0x1234}));
         }},
        {"byte array", {0x03, 0x00, 0xFF, 0x00, 0x07},
         [](CRegistry& r) {
             CByteArray a;
             a.SetSize(3);
             EXPECT_TRUE(r.ReadByteArray(L"v", a));
             EXPECT_EQ(Elements(a), (std::vector<BYTE>{0xFF, 0x00, 0x07}));
         }},
        {"string of 255 characters", Concat({{0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}, WideChars(s255)}),
         [&](CRegistry& r) {
             CStringList l;
             EXPECT_TRUE(r.ReadStringList(L"v", l));
             EXPECT_EQ(Strings(l), (std::vector<std::wstring>{s255}));
         }},
        {"count in the long form", Concat({{0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00}, WideChars(L"\u1234\u5678")}),
         [](CRegistry& r) {
             // A writer would store a count of 2 in two bytes, but the reader also accepts it
             // behind the FF FF escape. The four text bytes 34 12 78 56 then serve as the two
             // words.
             CWordArray a;
             a.SetSize(2);
             EXPECT_TRUE(r.ReadWordArray(L"v", a));
             EXPECT_EQ(Elements(a), (std::vector<WORD>{0x1234, 0x5678}));
         }},
        {"ANSI strings without the marker", {0x02, 0x00, 0x03, 'a', 'b', 'c', 0x00},
         [](CRegistry& r) {
             // With no FF FE FF in front, the first byte is the length itself and each character
             // takes one byte. The final 00 is a second string of length 0, not a terminator of
             // the first.
             CStringList l;
             EXPECT_TRUE(r.ReadStringList(L"v", l));
             EXPECT_EQ(Strings(l), (std::vector<std::wstring>{L"abc", L""}));
         }},
        {"ANSI string with a 16-bit length",
         Concat({{0x01, 0x00, 0xFF, 0x2C, 0x01}, Bytes(ansi300.begin(), ansi300.end())}),
         [](CRegistry& r) {
             CStringArray a;
             a.SetSize(1);
             EXPECT_TRUE(r.ReadStringArray(L"v", a));
             EXPECT_EQ(a.GetAt(0), std::wstring(300, L'q').c_str());
         }},
        {"ANSI string with a 32-bit length", {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00, 'x', 'y', 'z'},
         [](CRegistry& r) {
             // Two escapes in a row: FF leaves the 8-bit form, FF FF leaves the 16-bit form, and
             // 03 00 00 00 is the length.
             CStringList l;
             EXPECT_TRUE(r.ReadStringList(L"v", l));
             EXPECT_EQ(Strings(l), (std::vector<std::wstring>{L"xyz"}));
         }},
        {"wide string with a 32-bit length", Concat({{0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00},
                                                     WideChars(L"hi")}),
         [](CRegistry& r) {
             CStringList l;
             EXPECT_TRUE(r.ReadStringList(L"v", l));
             EXPECT_EQ(Strings(l), (std::vector<std::wstring>{L"hi"}));
         }},
        {"rectangle 1, 2, 3, 4",
         {0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00},
         [](CRegistry& r) {
             // All four fields start with a value that is not expected, so a field that the read
             // skipped would show.
             CRect rc(9, 9, 9, 9);
             CRect* p = &rc;
             EXPECT_TRUE(r.ReadRect(L"v", p));
             EXPECT_EQ(rc, CRect(1, 2, 3, 4));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(L"v", c.bytes);
        MarkRecord();
        c.readAndCheck(m_reg);
        // The test on the name, true for any case that does not start with "rectangle", leaves out
        // the rectangle read, which records its own type 1 and size 16 instead of what the
        // registry reports.
        if (std::string(c.what).rfind("rectangle", 0) != 0)
            ExpectRecorded(ERROR_SUCCESS, REG_BINARY, static_cast<DWORD>(c.bytes.size()));
    }
}

// A write that the registry refuses returns FALSE and still records its type and byte count.
TEST_F(ArchiveValueTest, RefusedWritesReturnFalseAndRecord)
{
    // Reopening with KEY_READ gives a handle without the right to set values, so each write fails
    // with access denied. The teardown deletes the key by its path and does not depend on this
    // handle.
    m_reg.Close();
    ASSERT_TRUE(m_reg.Open(HKEY_CURRENT_USER, kScratch, KEY_READ));
    struct Case
    {
        const char* what;
        std::function<BOOL(CRegistry&)> write;
        DWORD recordedType;
        // The size of the serialized bytes, although none of them are stored: 2 + 3 + 1 + 6 = 12
        // for the list "abc", 2 + 4 = 6 for one double word.
        DWORD size;
    };
    const Case cases[] = {
        {"string list", [](CRegistry& r) { CStringList l; l.AddTail(L"abc"); return r.WriteCollection(L"v", l); }, 3, 12},
        {"string array", [](CRegistry& r) { CStringArray a; a.Add(L"a"); return r.WriteCollection(L"v", a); }, 3, 8},
        {"byte array", [](CRegistry& r) { CByteArray a; a.Add(7); return r.WriteCollection(L"v", a); }, 3, 3},
        {"word array", [](CRegistry& r) { CWordArray a; a.Add(7); return r.WriteCollection(L"v", a); }, 3, 4},
        {"double-word array", [](CRegistry& r) { CDWordArray a; a.Add(7); return r.WriteCollection(L"v", a); }, 3, 6},
        {"rectangle", [](CRegistry& r) { return r.WriteRect(L"v", CRect(1, 2, 3, 4)); }, 1, 22},
        {"point", [](CRegistry& r) { CPoint pt(1, 2); CPoint* p = &pt; return r.WritePoint(L"v", p); }, 2, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkRecord();
        EXPECT_FALSE(c.write(m_reg));
        ExpectRecorded(ERROR_ACCESS_DENIED, c.recordedType, c.size);
        // The key was created empty for this test, so finding no value proves that the refused
        // write left nothing behind.
        EXPECT_EQ(RegQueryValueExW(m_reg.m_hKey, L"v", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    }
}

// The empty string in the middle must survive as an element of its own, and the last one has a
// character above 0xFF.
TEST_F(ArchiveValueTest, StringListsRoundTripAndAnEmptyOneEmptiesTheTarget)
{
    CStringList three;
    three.AddTail(L"first");
    three.AddTail(L"");
    three.AddTail(L"third \u00e9\u4e2d");
    ASSERT_TRUE(m_reg.WriteCollection(L"three", three));
    CStringList got;
    got.AddTail(L"stale");
    EXPECT_TRUE(m_reg.ReadStringList(L"three", got));
    EXPECT_EQ(Strings(got), Strings(three));

    CStringList empty;
    ASSERT_TRUE(m_reg.WriteCollection(L"empty", empty));
    ExpectRecorded(ERROR_SUCCESS, 3, 2);
    // The target still holds the three strings of the read before, so this shows that a stored
    // count of 0 clears a list.
    EXPECT_TRUE(m_reg.ReadStringList(L"empty", got));
    EXPECT_TRUE(got.IsEmpty());
}

// A read keeps the target's element count: stored elements beyond it are dropped, missing
// ones are 0.
TEST_F(ArchiveValueTest, ArraysKeepTheirElementCount)
{
    CDWordArray five;
    for (DWORD v : {10u, 20u, 30u, 40u, 50u})
        five.Add(v);
    ASSERT_TRUE(m_reg.WriteCollection(L"five", five));

    // Size 3 drops 40 and 50. Size 6 ends in 0 and not in 0xEEEE, so the extra element is cleared
    // rather than left alone. Size 0 still returns TRUE, with nothing to show for it.
    struct Case { INT_PTR size; std::vector<DWORD> expected; };
    const Case cases[] = {
        {3, {10, 20, 30}},
        {6, {10, 20, 30, 40, 50, 0}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CDWordArray target;
        for (INT_PTR i = 0; i < c.size; ++i)
            target.Add(0xEEEE);
        EXPECT_TRUE(m_reg.ReadDWordArray(L"five", target));
        EXPECT_EQ(Elements(target), c.expected);
    }

    CStringArray strings;
    strings.Add(L"one");
    strings.Add(L"two");
    ASSERT_TRUE(m_reg.WriteCollection(L"strings", strings));
    CStringArray longer;
    longer.SetSize(3);
    // For strings the counterpart of 0 is the empty string: the stale text beyond the two stored
    // elements must vanish.
    longer.SetAt(2, L"stale");
    EXPECT_TRUE(m_reg.ReadStringArray(L"strings", longer));
    EXPECT_EQ(Elements(longer), (std::vector<CString>{L"one", L"two", L""}));
}

TEST_F(ArchiveValueTest, StringOf300CharactersRoundTrips)
{
    const std::wstring text = Pattern(300);
    CStringArray one;
    one.Add(text.c_str());
    ASSERT_TRUE(m_reg.WriteCollection(L"v", one));
    Bytes stored = Stored(L"v");
    // Guards the iterator range below, which reaches up to byte 8.
    ASSERT_GE(stored.size(), 8u);
    // Skips the 2-byte count and the 3-byte marker. What follows is the escape FF and 300 as 2C
    // 01.
    EXPECT_EQ(Bytes(stored.begin() + 5, stored.begin() + 8), (Bytes{0xFF, 0x2C, 0x01}));

    CStringArray got;
    got.SetSize(1);
    EXPECT_TRUE(m_reg.ReadStringArray(L"v", got));
    EXPECT_EQ(got.GetAt(0), text.c_str());
}

TEST_F(ArchiveValueTest, RectanglesAndPointsRoundTripWithNegativeCoordinates)
{
    // INT_MIN and INT_MAX use all 32 bits of an element, so a coordinate that was narrowed or
    // clamped on the way would not compare equal.
    const CRect rects[] = {{-10, -20, 30, 40}, {INT_MIN, -1, INT_MAX, 0}, {0, 0, 0, 0}};
    for (const CRect& rect : rects) {
        ASSERT_TRUE(m_reg.WriteRect(L"r", rect));
        ExpectRecorded(ERROR_SUCCESS, 1, 22);
        CRect got(7, 7, 7, 7);
        CRect* p = &got;
        EXPECT_TRUE(m_reg.ReadRect(L"r", p));
        EXPECT_EQ(got, rect);
        // Write and read record different sizes for the same value: the write gives the 22 stored
        // bytes, the read the 16 bytes of the rectangle's four fields. For a point the pair is 22
        // and 8.
        ExpectRecorded(ERROR_SUCCESS, 1, 16);
    }
    const CPoint points[] = {{-1366, -768}, {INT_MIN, INT_MAX}};
    for (CPoint point : points) {
        CPoint* in = &point;
        ASSERT_TRUE(m_reg.WritePoint(L"p", in));
        ExpectRecorded(ERROR_SUCCESS, 2, 22);
        CPoint got(7, 7);
        CPoint* p = &got;
        EXPECT_TRUE(m_reg.ReadPoint(L"p", p));
        EXPECT_EQ(got, point);
        ExpectRecorded(ERROR_SUCCESS, 2, 8);
    }
}

// The rectangle and point reads record their own type and size whatever was stored, and load
// only from a binary value within their limit.
TEST_F(ArchiveValueTest, RectangleAndPointReadsRecordTheirOwnTypeAndSize)
{
    const DWORD dword = 5;
    Store(L"dword", Bytes(reinterpret_cast<const BYTE*>(&dword), reinterpret_cast<const BYTE*>(&dword) + 4), REG_DWORD);
    Bytes long32 = {0x07, 0x00};
    long32.resize(2 + 7 * 4 + 2, 0);   // 32 bytes: over the rectangle's limit, under the point's
    Store(L"long", long32);

    // The two reads have separate expectations because the 32-byte value lies between their
    // limits. A REG_DWORD gives TRUE with nothing loaded, so TRUE alone does not tell a caller
    // that the fields were filled.
    struct Case { const char* what; LPCWSTR name; BOOL rectResult; LONG rectError; BOOL pointResult; LONG pointError; };
    const Case cases[] = {
        {"a REG_DWORD", L"dword", TRUE, ERROR_SUCCESS, TRUE, ERROR_SUCCESS},
        {"missing", L"absent", FALSE, ERROR_FILE_NOT_FOUND, FALSE, ERROR_FILE_NOT_FOUND},
        {"32 bytes", L"long", FALSE, ERROR_MORE_DATA, TRUE, ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRect rc(1, 2, 3, 4);
        CRect* pRc = &rc;
        MarkRecord();
        EXPECT_EQ(m_reg.ReadRect(c.name, pRc), c.rectResult);
        ExpectRecorded(c.rectError, 1, 16);
        // No case loads the rectangle: one value has another type, one is missing and one is too
        // long. The starting values must stay.
        EXPECT_EQ(rc, CRect(1, 2, 3, 4));

        CPoint pt(5, 6);
        CPoint* pPt = &pt;
        MarkRecord();
        EXPECT_EQ(m_reg.ReadPoint(c.name, pPt), c.pointResult);
        ExpectRecorded(c.pointError, 2, 8);
        // Only the long value reaches the point, and its elements are all zero. The two bytes
        // after the seventh element are ignored. Building a wstring compares the text of the name
        // instead of two pointers.
        EXPECT_EQ(pt, (c.name == std::wstring(L"long") ? CPoint(0, 0) : CPoint(5, 6)));
    }
}

TEST_F(ArchiveValueTest, OtherValueTypesAreReadAsTrueWithNothingLoaded)
{
    const DWORD dword = 0x01020304;
    Store(L"dword", Bytes(reinterpret_cast<const BYTE*>(&dword), reinterpret_cast<const BYTE*>(&dword) + 4), REG_DWORD);
    CStringList list;
    list.AddTail(L"kept");
    EXPECT_TRUE(m_reg.ReadStringList(L"dword", list));
    // Unlike the rectangle and point reads, a collection read records the type and size found in
    // the registry.
    ExpectRecorded(ERROR_SUCCESS, REG_DWORD, 4);
    EXPECT_EQ(Strings(list), (std::vector<std::wstring>{L"kept"}));

    CByteArray bytes;
    bytes.Add(9);
    EXPECT_TRUE(m_reg.ReadByteArray(L"dword", bytes));
    EXPECT_EQ(Elements(bytes), (std::vector<BYTE>{9}));
}

TEST_F(ArchiveValueTest, CollectionLongerThanTheReadLimitIsWrittenButNotReadBack)
{
    CByteArray big;
    big.SetSize(5000);
    // Varied content shows up misplaced bytes that a block of zeros would hide. The last byte is
    // 4999 * 7 = 34993, which leaves 0xB1 in its low 8 bits.
    for (INT_PTR i = 0; i < big.GetSize(); ++i)
        big.SetAt(i, static_cast<BYTE>(i * 7));
    ASSERT_TRUE(m_reg.WriteCollection(L"big", big));
    ExpectRecorded(ERROR_SUCCESS, 3, 5002);
    Bytes stored = Stored(L"big");
    ASSERT_EQ(stored.size(), 5002u);
    EXPECT_EQ(stored[2 + 4999], static_cast<BYTE>(4999 * 7));

    CByteArray target;
    target.Add(1);
    target.Add(2);
    EXPECT_FALSE(m_reg.ReadByteArray(L"big", target));
    // The size recorded is that of the whole stored value, 5000 elements plus the 2-byte count, so
    // a caller can see how much was there. The target keeps its two elements.
    ExpectRecorded(ERROR_MORE_DATA, REG_BINARY, 5002);
    EXPECT_EQ(Elements(target), (std::vector<BYTE>{1, 2}));

    // A value of exactly the limit is read.
    CByteArray limit;
    // 4094 elements and the 2-byte count make 4096 bytes.
    limit.SetSize(4094);
    ASSERT_TRUE(m_reg.WriteCollection(L"limit", limit));
    CByteArray back;
    back.SetSize(1);
    // A value other than the stored 0, so that the read has something visible to change.
    back.SetAt(0, 0xAA);
    EXPECT_TRUE(m_reg.ReadByteArray(L"limit", back));
    EXPECT_EQ(Elements(back), (std::vector<BYTE>{0}));
}

// A binary value that ends before what it promises raises the end-of-data error, after the
// registry read was recorded; the collection is left as far as loading got.
TEST_F(ArchiveValueTest, ValueEndingEarlyRaisesEndOfData)
{
    struct Case { const char* what; Bytes bytes; std::function<void(CRegistry&)> read; };
    // The huge count and length must end as end-of-data and not as a memory error, which the catch
    // below would let through to fail the test. The rectangle case shows the order of the checks:
    // its elements are loaded before any is looked at, so a truncated value raises end-of-data
    // even though three elements would be too few anyway.
    const Case cases[] = {
        {"02 00 as a string list", {0x02, 0x00}, [](CRegistry& r) { CStringList l; r.ReadStringList(L"v", l); }},
        {"an empty value", {}, [](CRegistry& r) { CStringList l; r.ReadStringList(L"v", l); }},
        {"half a count", {0x01}, [](CRegistry& r) { CByteArray a; r.ReadByteArray(L"v", a); }},
        {"a string shorter than its length", {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0x03, 0x61, 0x00},
         [](CRegistry& r) { CStringArray a; r.ReadStringArray(L"v", a); }},
        {"a marker cut short", {0x01, 0x00, 0xFF, 0xFE}, [](CRegistry& r) { CStringArray a; r.ReadStringArray(L"v", a); }},
        {"half a word", {0x02, 0x00, 0x01, 0x00, 0x02}, [](CRegistry& r) { CWordArray a; r.ReadWordArray(L"v", a); }},
        {"a huge count", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, [](CRegistry& r) { CDWordArray a; r.ReadDWordArray(L"v", a); }},
        {"a huge string length", {0x01, 0x00, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0x00},
         [](CRegistry& r) { CStringList l; r.ReadStringList(L"v", l); }},
        {"a rectangle of three elements cut short", {0x03, 0x00, 0x01, 0x00},
         [](CRegistry& r) { CRect rc; CRect* p = &rc; r.ReadRect(L"v", p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(L"v", c.bytes);
        // Stays false both when nothing is thrown and when the archive error has another cause, so
        // one check covers both.
        bool raised = false;
        try {
            c.read(m_reg);
        } catch (const CArchiveException& e) {
            raised = e.m_cause == CArchiveException::endOfFile;
        }
        EXPECT_TRUE(raised);
    }

    // What loaded before the end stays, and the array is not set back to its count.
    Store(L"v", {0x03, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03});
    // The 7 bytes promise three words and hold two and a half. The array starts with 5 elements
    // and ends with 2, so after this error a caller cannot count on the size it set.
    CWordArray words;
    words.SetSize(5);
    MarkRecord();
    EXPECT_THROW(m_reg.ReadWordArray(L"v", words), CArchiveException);
    ExpectRecorded(ERROR_SUCCESS, REG_BINARY, 7);
    EXPECT_EQ(Elements(words), (std::vector<WORD>{1, 2}));

    Store(L"v", {0x03, 0x00, 0xFF, 0xFE, 0xFF, 0x01, 0x61, 0x00, 0x01, 0x62});
    // The value promises three strings and ends after two, the first wide with its marker, the
    // second in single bytes. Each string states its own form, so the two may be mixed. The stale
    // entry is already gone when the error is raised.
    CStringList list;
    list.AddTail(L"stale");
    EXPECT_THROW(m_reg.ReadStringList(L"v", list), CArchiveException);
    EXPECT_EQ(Strings(list), (std::vector<std::wstring>{L"a", L"b"}));
}

// Too few elements for a rectangle or point: the invalid-argument error at the first missing
// element, after the fields before it were copied, with nothing recorded.
TEST_F(ArchiveValueTest, TooFewElementsRaiseInvalidArgument)
{
    Store(L"two", {0x02, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00});
    CRect rc(1, 2, 3, 4);
    CRect* pRc = &rc;
    MarkRecord();
    EXPECT_THROW(m_reg.ReadRect(L"two", pRc), CInvalidArgException);
    EXPECT_EQ(rc, CRect(1, 11, 3, 12));   // top 11, bottom 12; left and right untouched
    // The marks are still there, so after this error the record describes some earlier operation
    // and not this read.
    ExpectRecorded(0x7777, 0x7777, 0x7777);

    Store(L"one", {0x01, 0x00, 0x0D, 0x00, 0x00, 0x00});
    CPoint pt(5, 6);
    CPoint* pPt = &pt;
    EXPECT_THROW(m_reg.ReadPoint(L"one", pPt), CInvalidArgException);
    // The single element went to x before the missing second one raised the error, so y keeps its
    // 6.
    EXPECT_EQ(pt, CPoint(13, 6));
    // MarkRecord was not called again: the marks have now outlasted both failed reads.
    ExpectRecorded(0x7777, 0x7777, 0x7777);

    // Two elements are all a point needs.
    EXPECT_TRUE(m_reg.ReadPoint(L"two", pPt));
    EXPECT_EQ(pt, CPoint(11, 12));
}

// The archive's length forms at their boundaries, written and read back in memory.
TEST(Archive, StringLengthFormsAtTheirBoundaries)
{
    struct Case { DWORD length; Bytes prefix; };
    // The 16-bit form stops at 0xFFFD, because FF followed by FE FF would look like the wide
    // marker. 0xFFFE therefore takes the 32-bit form already. 70000 is 0x11170, stored as 70 11 01
    // 00.
    const Case cases[] = {
        {0, {0xFF, 0xFE, 0xFF, 0x00}},
        {254, {0xFF, 0xFE, 0xFF, 0xFE}},
        {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {0xFFFD, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
        {0xFFFE, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CString text(Pattern(c.length).c_str());
        CMemFile file(16);
        {
            // The inner block ends the archive's life before the file gives up its buffer. Close
            // flushes what the archive still holds; without that the file could be shorter than
            // the text.
            CArchive ar(&file, CArchive::store);
            ar << text;
            ar.Close();
        }
        // The length must be read before Detach, which leaves the file empty and hands the block
        // to the test to free.
        ULONGLONG length = file.GetLength();
        BYTE* data = file.Detach();
        ASSERT_EQ(length, c.prefix.size() + 2ull * c.length);
        EXPECT_EQ(Bytes(data, data + c.prefix.size()), c.prefix);

        // This file only borrows the block, so the block must outlive both it and the archive.
        // Hence the order at the end: close the archive, close the file, free the data.
        CMemFile in(data, static_cast<UINT>(length));
        CArchive ar(&in, CArchive::load);
        CString back;
        ar >> back;
        EXPECT_TRUE(back == text);
        BYTE extra;
        // Read reports a short count instead of raising an error, so 0 shows that the string took
        // exactly the bytes written for it.
        EXPECT_EQ(ar.Read(&extra, 1), 0u);   // nothing left over
        ar.Close();
        in.Close();
        free(data);
    }
}

TEST(Archive, CountForms)
{
    struct Case { DWORD_PTR count; Bytes bytes; };
    // 65534 is the largest count that fits two bytes; 65535 equals the escape FF FF and so needs
    // the long form. In the last case the low byte 78 comes first.
    const Case cases[] = {
        {0, {0x00, 0x00}},
        {65534, {0xFE, 0xFF}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {0x12345678, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CMemFile file(16);
        {
            CArchive ar(&file, CArchive::store);
            ar.WriteCount(c.count);
            ar.Close();
        }
        ULONGLONG length = file.GetLength();
        BYTE* data = file.Detach();
        EXPECT_EQ(Bytes(data, data + length), c.bytes);
        free(data);

        // The case is const and the memory file takes a pointer to writable bytes, so it reads
        // from a copy.
        Bytes copy = c.bytes;
        CMemFile in(copy.data(), static_cast<UINT>(copy.size()));
        CArchive ar(&in, CArchive::load);
        EXPECT_EQ(ar.ReadCount(), c.count);
    }
}

// A growable memory file over the caller's block reallocates it as it grows; Detach hands back
// the block as it last was.
TEST(Archive, GrowingMemoryFileHandsBackTheMovedBlock)
{
    // The block has to come from the C heap because the file reallocates it. A local array would
    // not do here.
    BYTE* block = static_cast<BYTE*>(calloc(32, 1));
    ASSERT_NE(block, nullptr);
    CMemFile file(block, 32, 16);
    Bytes written;
    for (int i = 0; i < 10000; ++i)
        written.push_back(static_cast<BYTE>(i * 31));
    // 10000 bytes into a block of 32 force it to grow, and the varying pattern shows whether the
    // content came along.
    file.Write(written.data(), static_cast<UINT>(written.size()));
    EXPECT_EQ(file.GetLength(), 10000u);
    BYTE* after = file.Detach();
    EXPECT_EQ(Bytes(after, after + 10000), written);
    // Only the pointer from Detach may be freed. The old one may have become invalid when the
    // block moved.
    free(after);

    // A fixed file does not grow.
    BYTE fixed[4] = {};
    // Without a grow step the file is limited to the 4 bytes given. The first write uses 2, and 3
    // more would need 5.
    CMemFile small(fixed, sizeof fixed);
    small.Write("ab", 2);
    EXPECT_THROW(small.Write("xyz", 3), CMemoryException);
}

} // namespace
