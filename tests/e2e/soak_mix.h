// The long mixed run of key events that the soak test and the benchmark post to the real
// program, the fence that keeps the program's queue short, and the resource counters read
// before and after. A mix is made from a seed, so a failing run can be repeated exactly.
#pragma once
#include "Harness.h"
#include <psapi.h>
#include <algorithm>
#include <tlhelp32.h>
#include <random>
#include <string>
#include <vector>

namespace soak {

using namespace harness;

// One posted event as the hook would post it, with the Fn line its row writes (none for rows
// without a line and for events that match no row). pauseMs > 0 marks a pause instead.
struct Event
{
    WPARAM flags = 0;
    LPARAM scan = 0;
    const char* line = nullptr;
    int pauseMs = 0;
};

struct MixOptions
{
    size_t events = 100000;
    unsigned seed = 1;
    int companionStarts = 0;   // Fn+F11 presses, spread evenly: each starts the companion application
    bool pauses = true;        // auto-hides of every display, and one watchdog expiry
};

namespace detail {

constexpr WPARAM kPress = 0x00, kExtPress = 0x01, kRelease = 0x80, kExtRelease = 0x81;

constexpr const char* kMuteLine = "Fn+F4 - Volume mute!!!";
constexpr const char* kVolumeDownLine = "Fn+F5 - Volume down!!!";
constexpr const char* kVolumeUpLine = "Fn+F6 - Volume up!!!";
constexpr const char* kBrightnessDownLine = "Fn+F7 - Brightness Down!!!";
constexpr const char* kBrightnessUpLine = "Fn+F8 - Brightness Up!!!";
constexpr const char* kWirelessLine = "Fn+F10 - Wireless Switch!!!";
constexpr const char* kCompanionLine = "Fn+F11 - Palvo Lounge software!!!";
constexpr const char* kPrintScreenLine = "Fn+F12 - Print Screen!!!";

// Letters, digits and the space bar: the typing that makes up most of a keyboard's events.
constexpr LPARAM kTypingScans[] = { 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x10, 0x11, 0x12,
                                    0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23,
                                    0x24, 0x25, 0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x39 };

// Listed scan codes with flags no row has: injected, Alt held, not extended, keypad keys.
constexpr Event kOddEvents[] = {
    { 0x11, 0x6E }, { 0x91, 0x6E }, { 0x21, 0x6E }, { 0x20, 0x1E }, { 0x00, 0x6E }, { 0x00, 0x64 },
    { 0x01, 0x62 }, { 0x80, 0x62 }, { 0x00, 0x4B }, { 0x00, 0x4D }, { 0x81, 0x1C }, { 0x00, 0x1C },
    { 0x80, 0x01 }, { 0x81, 0x01 }, { 0x10, 0x04 }, { 0x11, 0x16 }, { 0x81, 0x6F }, { 0x81, 0x59 },
};

class Generator
{
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

    void Key(std::vector<Event>& out, WPARAM flags, LPARAM scan, const char* line = nullptr)
    {
        out.push_back(Event{ flags, scan, line, 0 });
    }

    // One burst of what a user does; the bursts follow one another in random order, so every
    // display gives way to every other one, and the panel is left by Esc, by another key or
    // by its own timer.
    void Burst(std::vector<Event>& out)
    {
        const int kind = Uniform(0, 99);
        if (kind < 58) {   // typing
            for (int n = Uniform(1, 10); n > 0; --n) {
                LPARAM scan = kTypingScans[Uniform(0, static_cast<int>(std::size(kTypingScans)) - 1)];
                for (int repeat = Uniform(0, 9) == 0 ? Uniform(1, 4) : 0; repeat >= 0; --repeat)
                    Key(out, kPress, scan);
                Key(out, kRelease, scan);
            }
        } else if (kind < 68) {
            out.push_back(kOddEvents[Uniform(0, static_cast<int>(std::size(kOddEvents)) - 1)]);
        } else if (kind < 80) {   // a volume key, held for a few auto-repeats
            const bool up = kind < 74;
            const LPARAM scan = up ? 0x6E : 0x64;
            for (int n = Uniform(1, 8); n > 0; --n)
                Key(out, kExtPress, scan, up ? kVolumeUpLine : kVolumeDownLine);
            Key(out, kExtRelease, scan);
        } else if (kind < 83) {   // mute acts at the release
            Key(out, kExtPress, 0x62);
            Key(out, kExtRelease, 0x62, kMuteLine);
        } else if (kind < 91) {
            const bool up = kind < 87;
            const LPARAM scan = up ? 0x59 : 0x6F;
            for (int n = Uniform(1, 3); n > 0; --n)
                Key(out, kExtPress, scan, up ? kBrightnessUpLine : kBrightnessDownLine);
            Key(out, kExtRelease, scan);
        } else if (kind < 97) {
            Wireless(out);
        } else {
            Key(out, kExtPress, 0x04, kPrintScreenLine);
            Key(out, kExtRelease, 0x04);
        }
    }

private:
    void Wireless(std::vector<Event>& out)
    {
        Key(out, kExtPress, 0x16, kWirelessLine);
        Key(out, kExtRelease, 0x16);
        for (int n = Uniform(0, 6); n > 0; --n) {
            switch (Uniform(0, 4)) {
            case 0: Key(out, kExtPress, 0x4B); Key(out, kExtRelease, 0x4B); break;
            case 1: Key(out, kExtPress, 0x4D); Key(out, kExtRelease, 0x4D); break;
            case 2: Key(out, kPress, 0x1C); Key(out, kRelease, 0x1C); break;   // switches the focused radio
            case 3: Key(out, kExtPress, 0x16, kWirelessLine); Key(out, kExtRelease, 0x16); break;
            default: Key(out, kExtPress, 0x4D); break;   // a held arrow's auto-repeat
            }
        }
        if (Uniform(0, 1) == 0) {
            Key(out, kPress, 0x01);
            Key(out, kRelease, 0x01);
        }
    }

    std::mt19937 m_random;
};

} // namespace detail

inline std::vector<Event> MakeMix(const MixOptions& options)
{
    detail::Generator gen(options.seed);
    std::vector<Event> out;
    out.reserve(options.events + 64);
    // Where the pauses go: 3.5 s lets every display hide on its own timer (and hand the hook
    // back); 11 s after an unmatched event with nothing shown lets the watchdog re-install it.
    const size_t n = options.events;
    std::vector<std::pair<size_t, int>> marks;
    if (options.pauses)
        marks = { { n / 5, 3500 }, { 2 * n / 5, 3500 }, { n / 2, 11000 }, { 3 * n / 5, 3500 }, { 4 * n / 5, 3500 } };
    for (int i = 1; i <= options.companionStarts; ++i)
        marks.emplace_back(n * static_cast<size_t>(i) / static_cast<size_t>(options.companionStarts + 1), -1);
    std::sort(marks.begin(), marks.end());
    size_t next = 0;
    while (out.size() < n) {
        gen.Burst(out);
        while (next < marks.size() && out.size() >= marks[next].first) {
            if (marks[next].second < 0) {
                gen.Key(out, detail::kExtPress, 0x01, detail::kCompanionLine);
                gen.Key(out, detail::kExtRelease, 0x01);
            } else {
                if (marks[next].second > 5000)
                    gen.Key(out, detail::kPress, 0x1E);   // the unmatched event that arms the watchdog
                out.push_back(Event{ 0, 0, nullptr, marks[next].second });
            }
            ++next;
        }
    }
    // Every row with a line at least once, also in a short mix.
    for (const Event& e : { Event{ 0x81, 0x62, detail::kMuteLine }, Event{ 0x01, 0x64, detail::kVolumeDownLine },
                            Event{ 0x81, 0x64 }, Event{ 0x01, 0x6E, detail::kVolumeUpLine }, Event{ 0x81, 0x6E },
                            Event{ 0x01, 0x6F, detail::kBrightnessDownLine },
                            Event{ 0x01, 0x59, detail::kBrightnessUpLine }, Event{ 0x01, 0x16, detail::kWirelessLine },
                            Event{ 0x01, 0x4B }, Event{ 0x01, 0x4D }, Event{ 0x80, 0x1C }, Event{ 0x00, 0x01 },
                            Event{ 0x01, 0x04, detail::kPrintScreenLine } })
        out.push_back(e);
    return out;
}

inline size_t PostedCount(const std::vector<Event>& events)
{
    size_t n = 0;
    for (const Event& e : events)
        n += e.pauseMs == 0 ? 1 : 0;
    return n;
}

inline bool IsFnLine(const std::string& line)
{
    return line.compare(0, 3, "Fn+") == 0;
}

struct Outcome
{
    size_t posted = 0;
    size_t failedPosts = 0;
    bool fencesReached = true;           // every batch was handled within its time
    std::vector<std::string> expected;   // the Fn lines the events must write, in order
    std::vector<std::string> written;    // the Fn lines the program wrote, in order
};

// Posts the events in batches. After each batch it waits until the program has written the
// batch's Fn lines: the queue is first in, first out, so the last line shows every earlier
// event handled. Program::Sync follows. The queue so never holds more than about two batches.
inline Outcome RunMix(const Program& program, DebugCapture& trace, const std::vector<Event>& events,
                      size_t batch = 500)
{
    Outcome outcome;
    trace.Clear();
    auto countFn = [](const std::vector<std::string>& lines) {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), IsFnLine));
    };
    for (size_t i = 0; i < events.size() && outcome.fencesReached;) {
        if (events[i].pauseMs > 0) {
            Pump(Ms(events[i].pauseMs));
            ++i;
            continue;
        }
        size_t expectedInBatch = 0;
        for (size_t end = i + batch; i < events.size() && i < end && events[i].pauseMs == 0; ++i) {
            if (!program.Key(events[i].flags, events[i].scan))
                ++outcome.failedPosts;
            ++outcome.posted;
            if (events[i].line != nullptr) {
                outcome.expected.push_back(events[i].line);
                ++expectedInBatch;
            }
        }
        outcome.fencesReached = WaitFor([&] { return countFn(trace.Lines()) >= expectedInBatch; }, 60000ms) &&
                                program.Sync(30000ms);
        // The program's thread is idle now, so no Fn line can come between these two; lines
        // of the click threads may, and they are not compared.
        std::vector<std::string> lines = trace.Lines();
        trace.Clear();
        for (std::string& line : lines)
            if (IsFnLine(line))
                outcome.written.push_back(std::move(line));
    }
    return outcome;
}

// What the process holds. Under Wine, GetProcessHandleCount and GetGuiResources answer 0; the
// system handle table, the thread snapshot, the windows and the committed memory are real.
struct Counters
{
    DWORD handles = 0;          // GetProcessHandleCount
    DWORD tableHandles = 0;     // the process's entries in the system handle table
    DWORD gdiObjects = 0;       // GetGuiResources
    DWORD userObjects = 0;
    DWORD threads = 0;          // toolhelp snapshot, all of them
    DWORD programThreads = 0;   // of them, started by the program: its main thread and its workers
    DWORD serviceThreads = 0;   // of them, started by the platform's libraries (Wine's sound system)
    DWORD windows = 0;          // top-level windows of the process and their children
    SIZE_T privateBytes = 0;    // PagefileUsage: committed private memory
    SIZE_T workingSet = 0;
};

namespace detail {

// The system handle table as NtQuerySystemInformation(SystemHandleInformation) returns it.
struct HandleEntry
{
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    void* object;
    ULONG access;
};
struct HandleTable
{
    ULONG count;
    HandleEntry entries[1];
};

inline DWORD TableHandles(DWORD pid)
{
    using Query = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr)
        return 0;
    std::vector<BYTE> buffer(1 << 20);
    for (int tries = 0; tries < 6; ++tries) {
        ULONG needed = 0;
        LONG status = query(16, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
            DWORD n = 0;
            for (ULONG i = 0; i < table->count; ++i)
                n += table->entries[i].ownerPid == pid ? 1 : 0;
            return n;
        }
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
    }
    return 0;
}

struct WindowCount { DWORD pid; DWORD n; };

inline BOOL CALLBACK CountChild(HWND, LPARAM lParam)
{
    ++reinterpret_cast<WindowCount*>(lParam)->n;
    return TRUE;
}

inline BOOL CALLBACK CountTopLevel(HWND hWnd, LPARAM lParam)
{
    auto* count = reinterpret_cast<WindowCount*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    if (pid == count->pid) {
        ++count->n;
        EnumChildWindows(hWnd, &CountChild, lParam);
    }
    return TRUE;
}

} // namespace detail

inline DWORD ThreadCount(DWORD pid)
{
    DWORD n = 0;
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return 0;
    THREADENTRY32 te = {};
    te.dwSize = sizeof(te);
    for (BOOL more = Thread32First(hSnap, &te); more; more = Thread32Next(hSnap, &te))
        n += te.th32OwnerProcessID == pid ? 1 : 0;
    CloseHandle(hSnap);
    return n;
}

struct ThreadCensus
{
    DWORD program = 0;
    DWORD service = 0;
};

// Threads by where they started: in the program's image or in the C runtime's thread start
// (the framework's worker threads, the clicks among them), or in another of the platform's
// libraries (Wine's sound system keeps a device thread of its own that comes and goes as it
// pleases). A thread that has already ended is not counted.
inline ThreadCensus CountThreadsByStart(DWORD pid)
{
    ThreadCensus census;
    struct Range { const BYTE* begin; const BYTE* end; bool program; };
    std::vector<Range> modules;
    HANDLE hModules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (hModules == INVALID_HANDLE_VALUE)
        return census;
    MODULEENTRY32W me = {};
    me.dwSize = sizeof(me);
    bool first = true;
    for (BOOL more = Module32FirstW(hModules, &me); more; more = Module32NextW(hModules, &me)) {
        modules.push_back({ me.modBaseAddr, me.modBaseAddr + me.modBaseSize, first || _wcsicmp(me.szModule, L"msvcrt.dll") == 0 });
        first = false;
    }
    CloseHandle(hModules);
    using QueryThread = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<QueryThread>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    HANDLE hThreads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (query == nullptr || hThreads == INVALID_HANDLE_VALUE)
        return census;
    THREADENTRY32 te = {};
    te.dwSize = sizeof(te);
    for (BOOL more = Thread32First(hThreads, &te); more; more = Thread32Next(hThreads, &te)) {
        if (te.th32OwnerProcessID != pid)
            continue;
        HANDLE hThread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, te.th32ThreadID);
        const BYTE* start = nullptr;
        constexpr ULONG kStartAddress = 9;   // ThreadQuerySetWin32StartAddress
        if (hThread != nullptr && query(hThread, kStartAddress, &start, sizeof(start), nullptr) == 0) {
            bool program = true;   // a start outside every module is the program's own doing
            for (const Range& m : modules)
                if (start >= m.begin && start < m.end)
                    program = m.program;
            (program ? census.program : census.service) += 1;
        }
        if (hThread != nullptr)
            CloseHandle(hThread);
    }
    CloseHandle(hThreads);
    return census;
}

inline Counters ReadCounters(const Program& program)
{
    Counters c;
    GetProcessHandleCount(program.Process(), &c.handles);
    c.tableHandles = detail::TableHandles(program.Pid());
    c.gdiObjects = GetGuiResources(program.Process(), GR_GDIOBJECTS);
    c.userObjects = GetGuiResources(program.Process(), GR_USEROBJECTS);
    c.threads = ThreadCount(program.Pid());
    const ThreadCensus census = CountThreadsByStart(program.Pid());
    c.programThreads = census.program;
    c.serviceThreads = census.service;
    detail::WindowCount windows = { program.Pid(), 0 };
    EnumWindows(&detail::CountTopLevel, reinterpret_cast<LPARAM>(&windows));
    c.windows = windows.n;
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    if (GetProcessMemoryInfo(program.Process(), &pmc, sizeof(pmc))) {
        c.privateBytes = pmc.PagefileUsage;
        c.workingSet = pmc.WorkingSetSize;
    }
    return c;
}

} // namespace soak
