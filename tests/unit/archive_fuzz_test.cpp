// Bad input for the archive reads: random and mutated values, with a fixed seed, through every
// read. The only outcomes allowed are the read's result and the three framework errors; the
// fixed-size reads are also checked against what the bytes say, and every load also runs over
// memory that ends at an inaccessible page, so a read past the data faults at once.
#include "Registry.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

const wchar_t kScratch[] = L"Software\\BixoUnitTest\\ArchiveFuzz";
constexpr int kValues = 100000;
constexpr size_t kCollectionLimit = 4096;

class Random
{
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint32_t Next()
    {
        // xorshift64*: small, fast and the same everywhere.
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return static_cast<uint32_t>((m_state * 0x2545F4914F6CDD1Dull) >> 32);
    }
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : Next() % n; }
    // Bytes that matter to the layout turn up far more often than chance would have them.
    BYTE InterestingByte()
    {
        static const BYTE kBytes[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0xFE, 0xFF, 0x7F, 0x80};
        return Below(3) == 0 ? static_cast<BYTE>(Next()) : kBytes[Below(sizeof kBytes)];
    }

private:
    uint64_t m_state;
};

template <class T> void Put(Bytes& out, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<BYTE>(static_cast<uint64_t>(value) >> (8 * i)));
}

void PutCount(Bytes& out, uint32_t count)
{
    if (count < 0xFFFF) {
        Put<uint16_t>(out, static_cast<uint16_t>(count));
    } else {
        Put<uint16_t>(out, 0xFFFF);
        Put<uint32_t>(out, count);
    }
}

// A well-formed string in one of the forms a reader accepts.
void PutString(Bytes& out, Random& rnd)
{
    static const uint32_t kLengths[] = {0, 1, 3, 254, 255, 300};
    uint32_t length = rnd.Below(2) ? rnd.Below(20) : kLengths[rnd.Below(6)];
    bool wide = rnd.Below(4) != 0;
    if (wide) {
        out.insert(out.end(), {0xFF, 0xFE, 0xFF});
    }
    int form = length < 0xFF ? static_cast<int>(rnd.Below(3)) : 1 + static_cast<int>(rnd.Below(2));
    if (form == 0) {
        out.push_back(static_cast<BYTE>(length));
    } else if (form == 1) {
        out.push_back(0xFF);
        Put<uint16_t>(out, static_cast<uint16_t>(length));
    } else {
        out.push_back(0xFF);
        Put<uint16_t>(out, 0xFFFF);
        Put<uint32_t>(out, length);
    }
    for (uint32_t i = 0; i < length; ++i) {
        if (wide)
            Put<uint16_t>(out, static_cast<uint16_t>(rnd.Next()));
        else
            out.push_back(static_cast<BYTE>(0x20 + rnd.Below(0x5F)));
    }
}

Bytes WellFormed(Random& rnd)
{
    Bytes out;
    switch (rnd.Below(4)) {
    case 0: {   // strings
        uint32_t count = rnd.Below(6);
        PutCount(out, count);
        for (uint32_t i = 0; i < count; ++i)
            PutString(out, rnd);
        break;
    }
    case 1: {   // five double words, as rectangles and points are stored
        PutCount(out, 5);
        for (int i = 0; i < 5; ++i)
            Put<uint32_t>(out, rnd.Next());
        break;
    }
    default: {   // fixed-size elements of 1, 2 or 4 bytes
        uint32_t size = 1u << rnd.Below(3);
        uint32_t count = rnd.Below(2) ? rnd.Below(12) : rnd.Below(1200);
        PutCount(out, count);
        for (uint32_t i = 0; i < count * size; ++i)
            out.push_back(static_cast<BYTE>(rnd.Next()));
        break;
    }
    }
    return out;
}

void Mutate(Bytes& data, Random& rnd)
{
    for (uint32_t n = 1 + rnd.Below(4); n > 0; --n) {
        switch (rnd.Below(6)) {
        case 0:   // cut short
            data.resize(data.empty() ? 0 : rnd.Below(static_cast<uint32_t>(data.size())));
            break;
        case 1:   // one byte replaced
            if (!data.empty())
                data[rnd.Below(static_cast<uint32_t>(data.size()))] = rnd.InterestingByte();
            break;
        case 2:   // one bit flipped
            if (!data.empty())
                data[rnd.Below(static_cast<uint32_t>(data.size()))] ^= static_cast<BYTE>(1u << rnd.Below(8));
            break;
        case 3: {   // bytes inserted
            size_t at = rnd.Below(static_cast<uint32_t>(data.size() + 1));
            Bytes extra(1 + rnd.Below(6));
            for (BYTE& b : extra)
                b = rnd.InterestingByte();
            data.insert(data.begin() + static_cast<ptrdiff_t>(at), extra.begin(), extra.end());
            break;
        }
        case 4: {   // a large count or length where one might stand
            size_t at = rnd.Below(static_cast<uint32_t>(data.size() + 1));
            Bytes big = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
            big.resize(2 + rnd.Below(5));
            data.insert(data.begin() + static_cast<ptrdiff_t>(at), big.begin(), big.end());
            break;
        }
        default:   // bytes removed
            if (!data.empty()) {
                size_t at = rnd.Below(static_cast<uint32_t>(data.size()));
                size_t count = std::min<size_t>(data.size() - at, 1 + rnd.Below(8));
                data.erase(data.begin() + static_cast<ptrdiff_t>(at), data.begin() + static_cast<ptrdiff_t>(at + count));
            }
            break;
        }
    }
}

Bytes RandomValue(Random& rnd)
{
    Bytes data;
    switch (rnd.Below(8)) {
    case 0: {   // noise, mostly short
        data.resize(rnd.Below(4) ? rnd.Below(48) : rnd.Below(5000));
        for (BYTE& b : data)
            b = rnd.InterestingByte();
        break;
    }
    case 1:
        data = WellFormed(rnd);
        break;
    default:
        data = WellFormed(rnd);
        Mutate(data, rnd);
        break;
    }
    return data;
}

// What the bytes say for an array of fixed-size elements: whether they hold the count and all
// its elements, and the elements.
struct FixedModel
{
    bool complete = false;
    std::vector<uint32_t> elements;
};

FixedModel ModelFixed(const Bytes& data, size_t elementSize)
{
    FixedModel model;
    size_t at = 2;
    if (data.size() < 2)
        return model;
    uint64_t count = data[0] | (data[1] << 8);
    if (count == 0xFFFF) {
        if (data.size() < 6)
            return model;
        count = data[2] | (data[3] << 8) | (data[4] << 16) | (static_cast<uint64_t>(data[5]) << 24);
        at = 6;
    }
    if (count * elementSize > data.size() - at)
        return model;
    model.complete = true;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t v = 0;
        for (size_t k = 0; k < elementSize; ++k)
            v |= static_cast<uint32_t>(data[at + i * elementSize + k]) << (8 * k);
        model.elements.push_back(v);
    }
    return model;
}

// The element count at the front of the bytes; false when they are too short to hold one.
bool StoredCount(const Bytes& data, uint64_t& count)
{
    if (data.size() < 2)
        return false;
    count = data[0] | (data[1] << 8);
    if (count != 0xFFFF)
        return true;
    if (data.size() < 6)
        return false;
    count = data[2] | (data[3] << 8) | (data[4] << 16) | (static_cast<uint64_t>(data[5]) << 24);
    return true;
}

enum class Outcome { True, False, EndOfData, InvalidArg, Memory };

template <class F> Outcome Attempt(F read)
{
    try {
        return read() ? Outcome::True : Outcome::False;
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
        return Outcome::EndOfData;
    } catch (const CInvalidArgException&) {
        return Outcome::InvalidArg;
    } catch (const CMemoryException&) {
        return Outcome::Memory;
    }
}

// Loads every collection from exactly the value's bytes, placed so that the byte after them
// is the first of a page that cannot be read.
class GuardedBytes
{
public:
    GuardedBytes()
    {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        m_page = si.dwPageSize;
        m_span = 2 * ((kMax + m_page - 1) / m_page) * m_page;
        m_base = static_cast<BYTE*>(VirtualAlloc(nullptr, m_span + m_page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old;
        if (m_base)
            VirtualProtect(m_base + m_span, m_page, PAGE_NOACCESS, &old);
    }
    ~GuardedBytes() { VirtualFree(m_base, 0, MEM_RELEASE); }
    bool Ok() const { return m_base != nullptr; }
    BYTE* Place(const Bytes& data)
    {
        BYTE* at = m_base + m_span - data.size();
        if (!data.empty())
            memcpy(at, data.data(), data.size());
        return at;
    }
    static constexpr size_t kMax = 8192;

private:
    BYTE* m_base = nullptr;
    size_t m_page = 0;
    size_t m_span = 0;
};

template <class COLLECTION> Outcome LoadGuarded(GuardedBytes& guard, const Bytes& data)
{
    BYTE* at = guard.Place(data);
    return Attempt([&] {
        CMemFile file(at, static_cast<UINT>(data.size()));
        CArchive ar(&file, CArchive::load);
        COLLECTION collection;
        collection.Serialize(ar);
        return TRUE;
    });
}

class ArchiveFuzzTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
        ASSERT_TRUE(m_reg.Create(HKEY_CURRENT_USER, kScratch));
    }
    void TearDown() override
    {
        m_reg.Close();
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\BixoUnitTest");
    }
    CRegistry m_reg{HKEY_CURRENT_USER};
};

enum ReadKind { kStringList, kStringArray, kByteArray, kWordArray, kDWordArray, kRect, kPoint, kReadKinds };
const char* const kReadNames[kReadKinds] = {"ReadStringList", "ReadStringArray", "ReadByteArray", "ReadWordArray",
                                            "ReadDWordArray", "ReadRect", "ReadPoint"};

// Strings: a complete read loads exactly the stored count; an array keeps its own count.
Outcome CheckStrings(CRegistry& reg, ReadKind kind, const Bytes& data, Random& rnd)
{
    const bool fits = data.size() <= kCollectionLimit;
    CStringList list;
    CStringArray strings;
    INT_PTR noted = rnd.Below(4);
    strings.SetSize(noted);
    Outcome o = Attempt([&] { return kind == kStringList ? reg.ReadStringList(L"v", list) : reg.ReadStringArray(L"v", strings); });
    EXPECT_TRUE(o == (fits ? Outcome::True : Outcome::False) || (fits && o == Outcome::EndOfData) || o == Outcome::Memory)
        << static_cast<int>(o);
    uint64_t count = 0;
    if (o == Outcome::True && kind == kStringList) {
        EXPECT_TRUE(StoredCount(data, count));
        EXPECT_EQ(static_cast<uint64_t>(list.GetCount()), count);
    }
    if (o != Outcome::EndOfData && kind == kStringArray) {
        EXPECT_EQ(strings.GetSize(), noted);
    }
    return o;
}

// Fixed-size elements: the outcome and the elements are exactly what the bytes say.
template <class ARRAY> Outcome CheckFixed(const Bytes& data, Random& rnd, std::function<BOOL(ARRAY&)> read)
{
    const size_t elementSize = sizeof(decltype(std::declval<ARRAY>().GetAt(0)));
    ARRAY array;
    INT_PTR noted = rnd.Below(2) ? rnd.Below(6) : rnd.Below(1300);
    array.SetSize(noted);
    for (INT_PTR i = 0; i < noted; ++i)
        array.SetAt(i, 0x5A);
    Outcome o = Attempt([&] { return read(array); });
    FixedModel model = ModelFixed(data, elementSize);
    Outcome expected = data.size() > kCollectionLimit ? Outcome::False : model.complete ? Outcome::True : Outcome::EndOfData;
    EXPECT_EQ(o, expected) << "element size " << elementSize;
    if (o == expected && o != Outcome::EndOfData) {
        EXPECT_EQ(array.GetSize(), noted);
        for (INT_PTR i = 0; i < noted && i < array.GetSize(); ++i) {
            uint32_t want = o == Outcome::False ? 0x5A : static_cast<size_t>(i) < model.elements.size() ? model.elements[i] : 0;
            if (static_cast<uint32_t>(array.GetAt(i)) != want) {
                ADD_FAILURE() << "element " << i << " is " << static_cast<uint32_t>(array.GetAt(i)) << ", not " << want;
                break;
            }
        }
    }
    return o;
}

// Rectangles and points: five double words, read within 30 or 40 bytes; too few elements
// raise the invalid-argument error.
Outcome CheckShape(CRegistry& reg, ReadKind kind, const Bytes& data)
{
    const size_t limit = kind == kRect ? 30 : 40;
    const size_t needed = kind == kRect ? 4 : 2;
    CRect rc(-1, -2, -3, -4);
    CRect* pRc = &rc;
    CPoint pt(-5, -6);
    CPoint* pPt = &pt;
    Outcome o = Attempt([&] { return kind == kRect ? reg.ReadRect(L"v", pRc) : reg.ReadPoint(L"v", pPt); });
    FixedModel model = ModelFixed(data, 4);
    Outcome expected = data.size() > limit                 ? Outcome::False
                       : !model.complete                   ? Outcome::EndOfData
                       : model.elements.size() < needed    ? Outcome::InvalidArg
                                                           : Outcome::True;
    EXPECT_EQ(o, expected);
    if (o == Outcome::True && expected == Outcome::True) {
        const auto& e = model.elements;
        if (kind == kRect)
            EXPECT_EQ(rc, CRect(static_cast<LONG>(e[2]), static_cast<LONG>(e[0]), static_cast<LONG>(e[3]), static_cast<LONG>(e[1])));
        else
            EXPECT_EQ(pt, CPoint(static_cast<LONG>(e[0]), static_cast<LONG>(e[1])));
    }
    return o;
}

// Each value goes through one registry read, the reads taking turns, and through every
// collection's load straight from memory that ends where the value ends.
TEST_F(ArchiveFuzzTest, EveryReadOfARandomValueMatchesItsModel)
{
    GuardedBytes guard;
    ASSERT_TRUE(guard.Ok());
    Random rnd(0xB1C0F00Dull);
    int outcomes[kReadKinds][5] = {};
    for (int n = 0; n < kValues; ++n) {
        const ReadKind kind = static_cast<ReadKind>(n % kReadKinds);
        Bytes data = RandomValue(rnd);
        ASSERT_EQ(RegSetValueExW(m_reg.m_hKey, L"v", 0, REG_BINARY, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
        SCOPED_TRACE(testing::Message() << "value " << n << " (" << data.size() << " bytes) through " << kReadNames[kind]);

        Outcome o = Outcome::Memory;
        switch (kind) {
        case kStringList:
        case kStringArray:
            o = CheckStrings(m_reg, kind, data, rnd);
            break;
        case kByteArray:
            o = CheckFixed<CByteArray>(data, rnd, [&](CByteArray& a) { return m_reg.ReadByteArray(L"v", a); });
            break;
        case kWordArray:
            o = CheckFixed<CWordArray>(data, rnd, [&](CWordArray& a) { return m_reg.ReadWordArray(L"v", a); });
            break;
        case kDWordArray:
            o = CheckFixed<CDWordArray>(data, rnd, [&](CDWordArray& a) { return m_reg.ReadDWordArray(L"v", a); });
            break;
        default:
            o = CheckShape(m_reg, kind, data);
            break;
        }
        ++outcomes[kind][static_cast<int>(o)];

        if (data.size() <= GuardedBytes::kMax) {
            EXPECT_NE(LoadGuarded<CStringList>(guard, data), Outcome::InvalidArg);
            EXPECT_NE(LoadGuarded<CStringArray>(guard, data), Outcome::InvalidArg);
            EXPECT_NE(LoadGuarded<CByteArray>(guard, data), Outcome::InvalidArg);
            EXPECT_NE(LoadGuarded<CWordArray>(guard, data), Outcome::InvalidArg);
            EXPECT_NE(LoadGuarded<CDWordArray>(guard, data), Outcome::InvalidArg);
        }
        if (HasFailure())
            break;   // the first value that goes wrong is the one to look at
    }
    // Each read met values that load, values too large and values that end early, so the values
    // reach every path; nothing needed more memory than the data could justify.
    for (int kind = 0; kind < kReadKinds; ++kind) {
        SCOPED_TRACE(kReadNames[kind]);
        EXPECT_GT(outcomes[kind][static_cast<int>(Outcome::True)], kValues / kReadKinds / 20);
        EXPECT_GT(outcomes[kind][static_cast<int>(Outcome::False)], 0);
        EXPECT_GT(outcomes[kind][static_cast<int>(Outcome::EndOfData)], kValues / kReadKinds / 20);
        EXPECT_EQ(outcomes[kind][static_cast<int>(Outcome::Memory)], 0);
        if (kind == kRect || kind == kPoint) {
            EXPECT_GT(outcomes[kind][static_cast<int>(Outcome::InvalidArg)], 0);
        }
    }
}

} // namespace
