// Figures of the real Bixo.exe, driven from outside as a user's session would drive it:
//   startup               process start until the window "Bixo_Main_window" exists and its
//                         thread answers (its hook is installed by then), against bare_window.exe;
//   private_bytes, working_set after the start and after the soak's 100,000 mixed key events.
#include "BenchStats.h"
#include "StartFailure.h"
#include "Harness.h"
#include "soak_mix.h"
#include <cstring>

using namespace harness;
using bench::Figure;
using bench::Median;
using bench::Note;
using bench::Now;

namespace {

constexpr int kStarts = 10;

// The window of that title of the process once its thread answers; NULL on time-out.
HWND WaitForAnsweringWindow(const wchar_t* title, DWORD pid, double timeout)
{
    const double t0 = Now();
    while (Now() - t0 < timeout) {
        HWND hWnd = FindWindowOf(pid, title);
        DWORD_PTR result = 0;
        if (hWnd != nullptr && SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result))
            return hWnd;
        Sleep(1);
    }
    return nullptr;
}

// Milliseconds from CreateProcess until the window answers. A program that shows a message
// box instead, ends, or never answers ends the benchmark with the reason.
double TimeStart(Program& program, const wchar_t* title, const char* what)
{
    const double t0 = Now();
    if (!program.Start())
        bench::StartFailed(what, "the process could not be created");
    while (Now() - t0 < 20.0) {
        HWND hWnd = FindWindowOf(program.Pid(), title);
        DWORD_PTR result = 0;
        if (hWnd != nullptr && SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result))
            return (Now() - t0) * 1e3;
        std::string box = bench::MessageBoxOf(program.Pid());
        if (!box.empty()) {
            program.Kill();
            bench::StartFailed(what, "it showed the message box " + box);
        }
        if (!program.Running())
            bench::StartFailed(what, "it ended with exit code " + std::to_string(program.ExitCode()));
        Sleep(1);
    }
    program.Kill();
    bench::StartFailed(what, "no window within 20 s");
}

void BenchStartup()
{
    const std::wstring bare = BinDir() + L"\\bare_window.exe";
    std::vector<double> bixo, reference;
    for (int i = 0; i < kStarts; ++i) {
        {
            Program program;
            double ms = TimeStart(program, L"Bixo_Main_window", "startup");
            Program::RunClose();
            program.WaitForExit();
            bixo.push_back(ms);
        }
        {
            Program program(bare);
            double ms = TimeStart(program, L"Bare_window", "startup (bare_window)");
            HWND hWnd = FindWindowOf(program.Pid(), L"Bare_window");
            if (hWnd != nullptr)
                PostMessageW(hWnd, WM_CLOSE, 0, 0);
            program.WaitForExit();
            reference.push_back(ms);
        }
    }
    Figure("startup_median", Median(bixo), "ms", "bare_window", Median(reference));
}

double KiB(SIZE_T bytes)
{
    return static_cast<double>(bytes) / 1024.0;
}

soak::Counters SettledCounters(const Program& program)
{
    // The displays hide on their timers; click threads end on their own.
    Pump(3500ms);
    WaitFor([&] { return soak::CountThreadsByStart(program.Pid()).program <= 1; }, 3000ms);
    return soak::ReadCounters(program);
}

void BenchMemory()
{
    soak::Counters bare;
    {
        Program program(BinDir() + L"\\bare_window.exe");
        if (program.Start() && WaitForAnsweringWindow(L"Bare_window", program.Pid(), 20.0) != nullptr)
            bare = SettledCounters(program);
        HWND hWnd = FindWindowOf(program.Pid(), L"Bare_window");
        if (hWnd != nullptr)
            PostMessageW(hWnd, WM_CLOSE, 0, 0);
        program.WaitForExit();
    }

    DebugCapture trace;
    Program bixo;
    TimeStart(bixo, L"Bixo_Main_window", "memory");
    bixo.WaitForMainWindow();
    trace.FilterPid(bixo.Pid());
    const soak::Counters start = SettledCounters(bixo);
    Figure("private_bytes_after_start", KiB(start.privateBytes), "KiB", "bare_window", KiB(bare.privateBytes));
    Figure("working_set_after_start", KiB(start.workingSet), "KiB", "bare_window", KiB(bare.workingSet));
    Figure("threads_after_start", start.threads, "threads", "bare_window", bare.threads);
    Note("threads: " + std::to_string(start.programThreads) + " of the program, " +
         std::to_string(start.serviceThreads) + " of Wine's libraries");

    // The soak test's warm-up, so that first-use allocations (the sound system, WMI, the
    // panel's pictures, the shell) are not counted as growth, then its run.
    soak::MixOptions warmUp;
    warmUp.events = 3000;
    warmUp.seed = 7;
    warmUp.companionStarts = 1;
    soak::RunMix(bixo, trace, soak::MakeMix(warmUp));
    const soak::Counters warm = SettledCounters(bixo);
    Figure("private_bytes_after_warmup", KiB(warm.privateBytes), "KiB", "after_start", KiB(start.privateBytes));

    soak::MixOptions options;
    options.companionStarts = 3;
    const std::vector<soak::Event> events = soak::MakeMix(options);
    const double t0 = Now();
    const soak::Outcome outcome = soak::RunMix(bixo, trace, events);
    const double seconds = Now() - t0;
    if (!bixo.Running()) {
        Note("soak: the program ended during the run, exit code " + std::to_string(bixo.ExitCode()));
        return;
    }
    const soak::Counters after = SettledCounters(bixo);
    Figure("soak_events", static_cast<double>(outcome.posted), "events");
    Figure("soak_duration", seconds, "s");
    if (outcome.failedPosts != 0 || !outcome.fencesReached || outcome.written != outcome.expected)
        Note("soak: events were lost or reordered (" + std::to_string(outcome.written.size()) + " of " +
             std::to_string(outcome.expected.size()) + " Fn lines)");
    Figure("private_bytes_after_soak", KiB(after.privateBytes), "KiB", "after_warmup", KiB(warm.privateBytes));
    Figure("working_set_after_soak", KiB(after.workingSet), "KiB", "after_warmup", KiB(warm.workingSet));
    Figure("threads_after_soak", after.threads, "threads", "after_warmup", warm.threads);
    Note("threads after the soak: " + std::to_string(after.programThreads) + " of the program, " +
         std::to_string(after.serviceThreads) + " of Wine's libraries (its sound system's device thread comes and goes)");
    Figure("table_handles_after_soak", after.tableHandles, "handles", "after_warmup", warm.tableHandles);
    Figure("windows_after_soak", after.windows, "windows", "after_warmup", warm.windows);
    Note("GetProcessHandleCount " + std::to_string(after.handles) + ", GetGuiResources GDI " +
         std::to_string(after.gdiObjects) + " USER " + std::to_string(after.userObjects) +
         " (Wine answers 0 for these)");
    Program::RunClose();
    bixo.WaitForExit();
}

} // namespace

int wmain()
{
    Notebook::Reset();
    // No call record: it would grow with every event of the soak.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\BixoNotebook", L"CallLog");
    BenchStartup();
    BenchMemory();
    return 0;
}
