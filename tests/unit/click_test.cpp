// The click: the audio-endpoint check that chooses it, the jack description on the way, and
// the worker threads that play it. Fake endpoints stand behind CLSID_MMDeviceEnumerator.
#include "displays_support.h"
#include "volume_UI.h"
#include "WindowTest.h"
#include "../fakes/FakeAudio.h"
#include <tlhelp32.h>
#include <psapi.h>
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

// The order of the members matters. They are destroyed in reverse, so the registration goes while
// the apartment is still entered, and m_config outlives the factory whose enumerators point at it.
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

    Apartment m_apartment;
    AudioConfig m_config;
    HRESULT m_hrCreate = S_OK;
    std::unique_ptr<fakes::ClassRegistration> m_registration;
    Cvolume_UI m_volume;
    displays_test::Trace m_trace;
};

// An endpoint that cannot be counted leaves the answer so far as it was; one that can replaces it.
// "2 then 1" writes both counts and ends FALSE, while "2, then count unreadable" writes one count
// and stays TRUE. "unreadable only" has two jacks, yet gives FALSE, the answer to start from.
TEST_F(EndpointCheckTest, TheLastEndpointWhoseJacksCanBeCountedDecides)
{
    struct Case { const char* name; std::vector<EndpointSetup> endpoints; BOOL multi; Lines trace; };
    const Case cases[] = {
        { "no endpoint", {}, FALSE, {} },
        { "1 jack", { Jacks(1) }, FALSE, { "Current endpoint count: 1\n" } },
        { "2 jacks", { Jacks(2) }, TRUE, { "Current endpoint count: 2\n" } },
        { "2 then 1", { Jacks(2), Jacks(1) }, FALSE, { "Current endpoint count: 2\n", "Current endpoint count: 1\n" } },
        { "1 then 2", { Jacks(1), Jacks(2) }, TRUE, { "Current endpoint count: 1\n", "Current endpoint count: 2\n" } },
        { "2, then nothing connected", { Jacks(2), Failing(&EndpointSetup::hrConnectedTo, kNothingConnected) }, TRUE,
          { "Current endpoint count: 2\n" } },
        { "2, then no device", { Jacks(2), Failing(&EndpointSetup::hrItem, E_FAIL) }, TRUE, { "Current endpoint count: 2\n" } },
        { "2, then no topology", { Jacks(2), Failing(&EndpointSetup::hrActivateTopology, E_NOINTERFACE) }, TRUE,
          { "Current endpoint count: 2\n" } },
        { "2, then no connector", { Jacks(2), Failing(&EndpointSetup::hrGetConnector, E_FAIL) }, TRUE,
          { "Current endpoint count: 2\n" } },
        { "2, then no part", { Jacks(2), Failing(&EndpointSetup::hrQueryPart, E_NOINTERFACE) }, TRUE,
          { "Current endpoint count: 2\n" } },
        { "2, then count unreadable", { Jacks(2), Failing(&EndpointSetup::hrJackCount, E_FAIL) }, TRUE,
          { "Current endpoint count: 2\n" } },
        { "2, then no jack description", { Jacks(2), Failing(&EndpointSetup::hrActivateJack, E_NOINTERFACE) }, TRUE,
          { "Current endpoint count: 2\n", "\tCouldn't activate IKsJackDescription because E_NOINTERFACE\n" } },
        { "unreadable only", { Failing(&EndpointSetup::hrJackCount, E_FAIL, 2) }, FALSE, {} },
    };
    for (const Case& c : cases) {
        m_config.endpoints = c.endpoints;
        m_trace.Clear();
        EXPECT_EQ(Check(), c.multi) << c.name;
        EXPECT_EQ(m_trace.Lines(), c.trace) << c.name;
    }
    // The flow and state that Check passed in have to reach the enumerator unchanged.
    EXPECT_EQ(m_config.lastFlow, eRender);
    EXPECT_EQ(m_config.lastStateMask, static_cast<DWORD>(DEVICE_STATE_ACTIVE));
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
