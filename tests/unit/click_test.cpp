// The click: the audio-endpoint check that chooses it, the jack description on the way, and
// the worker threads that play it. Fake endpoints stand behind CLSID_MMDeviceEnumerator.
#include "displays_support.h"
#include "volume_UI.h"
#include "WindowTest.h"
#include "../fakes/FakeAudio.h"
#include <tlhelp32.h>
#include <psapi.h>
#include <mmsystem.h>
#include <cmath>
#include <mutex>
#include <set>

using displays_test::Apartment;
using fakes::AudioConfig;
using fakes::EndpointSetup;
using Lines = std::vector<std::string>;

namespace {

// An endpoint that reports n jacks, with the other fields of EndpointSetup left at their defaults.
// Jacks(3) later answers GetJackCount with 3.
EndpointSetup Jacks(UINT n)
{
    EndpointSetup setup;
    setup.jacks = n;
    return setup;
}

// The member pointer picks which call of the fake fails, so one helper serves each step of the
// road to the jack count. The jack count stays set beside the failure: with the default of 1, an
// endpoint that was counted in spite of its failure would turn an earlier TRUE into FALSE and be
// noticed.
template <class Field> EndpointSetup Failing(Field EndpointSetup::*field, HRESULT hr, UINT jacks = 1)
{
    EndpointSetup setup = Jacks(jacks);
    setup.*field = hr;
    return setup;
}

// What IConnector::GetConnectedTo gives for an empty jack. GetJackDescription is expected to turn
// it into E_NOINTERFACE, as the table of roads below shows.
const HRESULT kNothingConnected = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);

// The worker threads alive in this process: those that the C runtime started, which here
// only AfxBeginThread does (the sound system and the test framework start their own helpers,
// which come and go as they please).
std::set<DWORD> WorkerThreads()
{
    std::set<DWORD> ids;
    MODULEINFO crt = {};
    if (!::GetModuleInformation(::GetCurrentProcess(), ::GetModuleHandleW(L"msvcrt.dll"), &crt, sizeof(crt)))
        return ids;
    using NtQueryInformationThreadFn = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
    // Looked up at run time in ntdll.dll. The step through void* turns the generic procedure
    // pointer into the typed one without a direct cast between unlike function types.
    auto pfnQuery = reinterpret_cast<NtQueryInformationThreadFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    // A thread snapshot covers the whole system whatever process id is passed, so the loop has to
    // sort out the threads of this process itself.
    HANDLE hSnap = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 te = {};
    // Thread32First fails unless the structure's size is filled in beforehand.
    te.dwSize = sizeof(te);
    for (BOOL more = ::Thread32First(hSnap, &te); more; more = ::Thread32Next(hSnap, &te)) {
        if (te.th32OwnerProcessID != ::GetCurrentProcessId())
            continue;
        // A thread may have ended since the snapshot was taken. OpenThread then returns null, and
        // the thread is left out.
        HANDLE hThread = ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, te.th32ThreadID);
        BYTE* pStart = nullptr;
        // The start address is compared once the query has returned 0, for success. A thread
        // counts when it began inside the C runtime's image: from the base address up to, but not
        // including, base plus size.
        if (hThread != nullptr && pfnQuery(hThread, 9 /* ThreadQuerySetWin32StartAddress */, &pStart, sizeof(pStart), nullptr) == 0 &&
            pStart >= static_cast<BYTE*>(crt.lpBaseOfDll) && pStart < static_cast<BYTE*>(crt.lpBaseOfDll) + crt.SizeOfImage)
            ids.insert(te.th32ThreadID);
        if (hThread != nullptr)
            ::CloseHandle(hThread);
    }
    ::CloseHandle(hSnap);
    return ids;
}

// The PlaySoundW calls of this program's code, recorded through its import table, which points
// at the recorder for the life of the object; the program's code links PlaySoundW from
// winmm.dll like any import and is untouched. A call is answered FALSE, as the platform
// answers without a sound device, and not passed on: the sound system would start an
// apartment of its own in this process, which the check's COM bookkeeping would then see.
class PlaySoundRecorder
{
public:
    struct Call
    {
        LPCWSTR pszSound;
        HMODULE hmod;
        DWORD fdwSound;
    };

    PlaySoundRecorder()
    {
        // Loaded with this program, which imports it.
        HMODULE hWinmm = ::GetModuleHandleW(L"winmm.dll");
        m_pfnPlatform = hWinmm != nullptr ? reinterpret_cast<void*>(::GetProcAddress(hWinmm, "PlaySoundW")) : nullptr;
        m_ppEntry = ImportEntry(m_pfnPlatform);
        if (m_ppEntry != nullptr)
            Point(reinterpret_cast<void*>(&Record));
    }
    ~PlaySoundRecorder()
    {
        if (m_ppEntry != nullptr)
            Point(m_pfnPlatform);
    }
    PlaySoundRecorder(const PlaySoundRecorder&) = delete;
    PlaySoundRecorder& operator=(const PlaySoundRecorder&) = delete;

    bool Ok() const { return m_ppEntry != nullptr; }
    static std::vector<Call> Calls()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_calls;
    }
    static void Clear()
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_calls.clear();
    }

private:
    static BOOL WINAPI Record(LPCWSTR pszSound, HMODULE hmod, DWORD fdwSound)
    {
        {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_calls.push_back({ pszSound, hmod, fdwSound });
        }
        return FALSE;
    }

    // The slot of this program's import table that holds the address.
    static void** ImportEntry(void* pfn)
    {
        auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (pfn == nullptr || dir.VirtualAddress == 0)
            return nullptr;
        for (auto* desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); desc->Name != 0; ++desc)
            for (auto** slot = reinterpret_cast<void**>(base + desc->FirstThunk); *slot != nullptr; ++slot)
                if (*slot == pfn)
                    return slot;
        return nullptr;
    }
    void Point(void* pfn)
    {
        DWORD old = 0;
        ::VirtualProtect(m_ppEntry, sizeof(void*), PAGE_READWRITE, &old);
        *m_ppEntry = pfn;
        ::VirtualProtect(m_ppEntry, sizeof(void*), old, &old);
    }

    void* m_pfnPlatform = nullptr;
    void** m_ppEntry = nullptr;
    static inline std::mutex s_mutex;
    static inline std::vector<Call> s_calls;
};

// The peak of a WAVE resource of this program (24-bit PCM), in dB of full scale; NAN when it
// cannot be read.
double PeakDb(UINT id)
{
    HMODULE hModule = ::GetModuleHandleW(nullptr);
    HRSRC hRsrc = ::FindResourceW(hModule, MAKEINTRESOURCEW(id), L"WAVE");
    const DWORD cb = hRsrc != nullptr ? ::SizeofResource(hModule, hRsrc) : 0;
    const auto* p = hRsrc != nullptr ? static_cast<const BYTE*>(::LockResource(::LoadResource(hModule, hRsrc))) : nullptr;
    if (p == nullptr || cb < 12 || memcmp(p, "RIFF", 4) != 0 || memcmp(p + 8, "WAVE", 4) != 0)
        return NAN;
    WORD bits = 0;
    for (DWORD at = 12; at + 8 <= cb;) {
        DWORD size = 0;
        memcpy(&size, p + at + 4, 4);
        const BYTE* body = p + at + 8;
        if (size > cb - at - 8)
            return NAN;
        if (memcmp(p + at, "fmt ", 4) == 0 && size >= 16)
            memcpy(&bits, body + 14, 2);
        if (memcmp(p + at, "data", 4) == 0 && bits == 24) {
            long peak = 0;
            for (DWORD i = 0; i + 3 <= size; i += 3) {
                const long u = body[i] | (body[i + 1] << 8) | (body[i + 2] << 16);
                peak = std::max(peak, std::labs((u ^ 0x800000) - 0x800000));   // signed 24-bit
            }
            return 20.0 * std::log10(static_cast<double>(peak) / ((1 << 23) - 1));
        }
        at += 8 + size + (size & 1);
    }
    return NAN;
}

class EndpointCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // S_FALSE would mean that the thread was in COM already, and then EnteredOnce could not
        // hold later.
        ASSERT_EQ(m_apartment.Result(), S_OK);
        Register(S_OK);
        m_trace.Clear();
    }

    // Puts the fake enumerator behind the system's class id. hrCreate goes to the factory, so
    // E_OUTOFMEMORY makes creation fail; it is also remembered, so that Check can register the
    // same behaviour again.
    void Register(HRESULT hrCreate)
    {
        m_hrCreate = hrCreate;
        // The old registration goes first, so that two never stand for the same class id.
        m_registration.reset();
        // Enumerators get the address of m_config, so a test can change the endpoints between two
        // checks without registering again.
        auto* pFactory = new fakes::ClassFactory(
            [this] { return static_cast<IUnknown*>(new fakes::FakeDeviceEnumerator(&m_config)); }, hrCreate);
        m_registration = std::make_unique<fakes::ClassRegistration>(__uuidof(MMDeviceEnumerator), pFactory,
                                                                    CLSCTX_INPROC_SERVER);
        // Gives back the reference that came with new; from here the registration keeps the
        // factory alive.
        pFactory->Release();
        ASSERT_EQ(m_registration->Result(), S_OK);
    }

    // Runs the check as the click does, and checks that it released all it obtained and
    // left this thread's COM use as it found it.
    BOOL Check()
    {
        long live = fakes::LiveObjects();
        BOOL bMulti = m_volume.IsMultiJackEndpoint(eRender, DEVICE_STATE_ACTIVE);
        EXPECT_EQ(fakes::LiveObjects(), live) << "a fake object was not released";
        // EnteredOnce leaves COM for a moment, so the registration has to be revoked while its
        // apartment still exists.
        m_registration.reset();
        EXPECT_TRUE(Apartment::EnteredOnce()) << "the check changed the COM initialisation count";
        Register(m_hrCreate);   // leaving the apartment took the registration with it
        return bMulti;
    }

    // Starts a click as a volume step does and returns the WAVE resource that its thread
    // played from the program's own resources; 0 when it played nothing else or more.
    UINT PlayedClick()
    {
        PlaySoundRecorder::Clear();
        m_trace.Clear();
        EXPECT_NE(m_volume.StartThreadSound(), nullptr);
        EXPECT_TRUE(unit::PumpUntil([&] { return m_trace.Count("AfxEndThread()\n") == 1; })) << "the click's thread did not end";
        const std::vector<PlaySoundRecorder::Call> calls = PlaySoundRecorder::Calls();
        if (calls.size() != 1 || !IS_INTRESOURCE(calls[0].pszSound) || calls[0].hmod != ::GetModuleHandleW(nullptr) ||
            (calls[0].fdwSound & SND_RESOURCE) == 0)
            return 0;
        return static_cast<UINT>(reinterpret_cast<ULONG_PTR>(calls[0].pszSound));
    }

    Apartment m_apartment;
    AudioConfig m_config;
    HRESULT m_hrCreate = S_OK;
    std::unique_ptr<fakes::ClassRegistration> m_registration;
    Cvolume_UI m_volume;
    displays_test::Trace m_trace;
};

TEST_F(EndpointCheckTest, TheLastEndpointWhoseJacksCanBeCountedDecides)
{
    PlaySoundRecorder sounds;
    ASSERT_TRUE(sounds.Ok()) << "PlaySoundW is not in this program's import table";
    // The ids are fixed numbers; the level check below ties each to its sound.
    constexpr UINT kFull = 238, kQuiet = 314;   // IDR_WAVE_CLICK, IDR_WAVE_CLICK_12DB
    // Multi: the check's answer; click: the WAVE resource the click then plays.
    struct Case { const char* name; std::vector<EndpointSetup> endpoints; BOOL multi; UINT click; Lines trace; };
    const Case cases[] = {
        { "no endpoint", {}, FALSE, kFull, {} },
        { "1 jack", { Jacks(1) }, FALSE, kFull, { "Current endpoint count: 1\n" } },
        { "2 jacks", { Jacks(2) }, TRUE, kQuiet, { "Current endpoint count: 2\n" } },
        { "2 then 1", { Jacks(2), Jacks(1) }, FALSE, kFull, { "Current endpoint count: 2\n", "Current endpoint count: 1\n" } },
        { "1 then 2", { Jacks(1), Jacks(2) }, TRUE, kQuiet, { "Current endpoint count: 1\n", "Current endpoint count: 2\n" } },
        { "2, then nothing connected", { Jacks(2), Failing(&EndpointSetup::hrConnectedTo, kNothingConnected) }, TRUE, kQuiet,
          { "Current endpoint count: 2\n" } },
        { "2, then no device", { Jacks(2), Failing(&EndpointSetup::hrItem, E_FAIL) }, TRUE, kQuiet,
          { "Current endpoint count: 2\n" } },
        { "2, then no topology", { Jacks(2), Failing(&EndpointSetup::hrActivateTopology, E_NOINTERFACE) }, TRUE, kQuiet,
          { "Current endpoint count: 2\n" } },
        { "2, then no connector", { Jacks(2), Failing(&EndpointSetup::hrGetConnector, E_FAIL) }, TRUE, kQuiet,
          { "Current endpoint count: 2\n" } },
        { "2, then no part", { Jacks(2), Failing(&EndpointSetup::hrQueryPart, E_NOINTERFACE) }, TRUE, kQuiet,
          { "Current endpoint count: 2\n" } },
        { "2, then count unreadable", { Jacks(2), Failing(&EndpointSetup::hrJackCount, E_FAIL) }, TRUE, kQuiet,
          { "Current endpoint count: 2\n" } },
        { "2, then no jack description", { Jacks(2), Failing(&EndpointSetup::hrActivateJack, E_NOINTERFACE) }, TRUE, kQuiet,
          { "Current endpoint count: 2\n", "\tCouldn't activate IKsJackDescription because E_NOINTERFACE\n" } },
        { "unreadable only", { Failing(&EndpointSetup::hrJackCount, E_FAIL, 2) }, FALSE, kFull, {} },
    };
    for (const Case& c : cases) {
        m_config.endpoints = c.endpoints;
        m_trace.Clear();
        EXPECT_EQ(Check(), c.multi) << c.name;
        EXPECT_EQ(m_trace.Lines(), c.trace) << c.name;
        EXPECT_EQ(PlayedClick(), c.click) << c.name;
    }
    EXPECT_EQ(m_config.lastFlow, eRender);
    EXPECT_EQ(m_config.lastStateMask, static_cast<DWORD>(DEVICE_STATE_ACTIVE));
    EXPECT_NEAR(PeakDb(kFull), 0.0, 0.1) << "the full click";
    EXPECT_NEAR(PeakDb(kQuiet), -12.0, 0.1) << "the click 12 dB quieter";
    EXPECT_TRUE(unit::PumpUntil([] { return WorkerThreads().empty(); })) << WorkerThreads().size() << " threads left";
}

// The endpoint has two jacks, so going on after a failure could give TRUE. Each failure is lifted
// before the next is set, so one at a time is tested. The trace is not cleared in between: the
// last line speaks for the three runs together.
TEST_F(EndpointCheckTest, FailuresBeforeTheEndpointsGiveTheFullClick)
{
    m_config.endpoints = { Jacks(2) };
    m_config.hrEnum = E_FAIL;
    EXPECT_FALSE(Check());
    m_config.hrEnum = S_OK;
    m_config.hrCount = E_FAIL;
    EXPECT_FALSE(Check());
    m_config.hrCount = S_OK;
    Register(E_OUTOFMEMORY);   // the enumerator cannot be created
    EXPECT_FALSE(Check());
    EXPECT_TRUE(m_trace.Lines().empty());
}

TEST_F(EndpointCheckTest, JackDescriptionFailuresAreNamedAndReturned)
{
    struct Case { HRESULT hr; const char* line; };
    const Case cases[] = {
        { E_INVALIDARG, "\tCouldn't activate IKsJackDescription because E_INVALIDARG\n" },
        { E_POINTER, "\tCouldn't activate IKsJackDescription because E_POINTER\n" },
        { E_NOINTERFACE, "\tCouldn't activate IKsJackDescription because E_NOINTERFACE\n" },
        { E_ACCESSDENIED, "\tCouldn't activate IKsJackDescription because UNKNOWN ERROR\n" },
    };
    // Taken before the first fake device is made and compared at the very end, so one count covers
    // the failures, the null arguments and the success.
    long live = fakes::LiveObjects();
    for (const Case& c : cases) {
        IMMDevice* pDevice = new fakes::FakeDevice(Failing(&EndpointSetup::hrActivateJack, c.hr));
        // A pointer that is not null to begin with, so finding null afterwards proves that the
        // call cleared it.
        IKsJackDescription* pJack = reinterpret_cast<IKsJackDescription*>(1);
        m_trace.Clear();
        EXPECT_EQ(m_volume.GetJackDescription(pDevice, &pJack), c.hr);
        EXPECT_EQ(pJack, nullptr);
        EXPECT_EQ(m_trace.Lines(), Lines{ c.line });
        pDevice->Release();
    }

    // Nothing plugged in reads as "no interface"; other failures of the road come back as they are.
    struct Road { EndpointSetup setup; HRESULT expected; };
    const Road roads[] = {
        { Failing(&EndpointSetup::hrConnectedTo, kNothingConnected), E_NOINTERFACE },
        { Failing(&EndpointSetup::hrConnectedTo, E_ACCESSDENIED), E_ACCESSDENIED },
        { Failing(&EndpointSetup::hrActivateTopology, E_OUTOFMEMORY), E_OUTOFMEMORY },
        { Failing(&EndpointSetup::hrGetConnector, E_INVALIDARG), E_INVALIDARG },
        { Failing(&EndpointSetup::hrQueryPart, E_NOINTERFACE), E_NOINTERFACE },
    };
    m_trace.Clear();
    for (const Road& r : roads) {
        IMMDevice* pDevice = new fakes::FakeDevice(r.setup);
        IKsJackDescription* pJack = nullptr;
        EXPECT_EQ(m_volume.GetJackDescription(pDevice, &pJack), r.expected);
        EXPECT_EQ(pJack, nullptr);
        pDevice->Release();
    }
    // These failures come before the jack description is activated, so no line names them. An
    // empty jack and a refused activation both return E_NOINTERFACE, but the second alone leaves a
    // trace line.
    EXPECT_TRUE(m_trace.Lines().empty());

    IMMDevice* pDevice = new fakes::FakeDevice(Jacks(3));
    IKsJackDescription* pJack = reinterpret_cast<IKsJackDescription*>(1);
    EXPECT_EQ(m_volume.GetJackDescription(nullptr, &pJack), E_POINTER);
    EXPECT_EQ(pJack, nullptr);
    EXPECT_EQ(m_volume.GetJackDescription(pDevice, nullptr), E_POINTER);
    // Stops the test on failure, because pJack is used on the next lines.
    ASSERT_EQ(m_volume.GetJackDescription(pDevice, &pJack), S_OK);
    UINT n = 0;
    EXPECT_EQ(pJack->GetJackCount(&n), S_OK);
    EXPECT_EQ(n, 3u);
    pJack->Release();
    pDevice->Release();
    EXPECT_EQ(fakes::LiveObjects(), live);
}

TEST_F(EndpointCheckTest, EachClickPlaysOnAWorkerThreadOfItsOwnThatEnds)
{
    // Starting from none, an empty set at the end means that the clicks' own threads are gone.
    ASSERT_TRUE(WorkerThreads().empty());
    m_config.endpoints = { Jacks(2) };
    EXPECT_NE(m_volume.StartThreadSound(), nullptr);
    // The setup changes right after the first call returns, so the first click must have made its
    // choice by then. The expected lines hold it to that: ThreadSound_12db for two jacks, then
    // ThreadSound for one.
    m_config.endpoints = { Jacks(1) };
    EXPECT_NE(m_volume.StartThreadSound(), nullptr);   // without waiting for the first
    ASSERT_TRUE(unit::PumpUntil([&] { return m_trace.Count("AfxEndThread()\n") == 2; }));
    Lines lines = m_trace.Lines();
    Lines started;
    // The end lines fall wherever the threads' timing puts them, and the counts are tested above.
    // Without both, the order of the remaining lines is fixed.
    for (const std::string& line : lines)
        if (line != "AfxEndThread()\n" && line.rfind("Current endpoint count", 0) != 0)
            started.push_back(line);
    EXPECT_EQ(started, (Lines{ "StartThreadSound()\n", "ThreadSound_12db\n", "StartThreadSound()\n", "ThreadSound\n" }));
    // The AfxEndThread() line tells that a thread is about to end, not that it has, so the threads
    // themselves are waited for.
    EXPECT_TRUE(unit::PumpUntil([] { return WorkerThreads().empty(); })) << WorkerThreads().size() << " threads left";
}

} // namespace
