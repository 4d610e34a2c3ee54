// Faults of the program's surroundings and what each one leads to: the level library missing,
// no WMI brightness provider, no audio endpoint, a click that cannot play, a keyboard hook
// that cannot be installed or is lost at a re-installation, session notifications that
// cannot be registered and a display mode that cannot be read. Each gives its own outcome and
// nothing more: no message box, no crash, no thread left behind.
// The hotkey-driver and policy libraries missing are the start-up test's; a brightness query
// that fails once connected is the brightness unit test's (the fake provider of the
// end-to-end tests answers every query).
#include "Harness.h"
#include "soak_mix.h"
#include <gtest/gtest.h>
#include <mmdeviceapi.h>
#include <wbemidl.h>
#include <wtsapi32.h>
#include <mmsystem.h>
#include <atomic>
#include <map>
#include <thread>

using namespace harness;

namespace {

using Lines = std::vector<std::string>;

constexpr int kDisplayX = 506, kDisplayY = 460;   // 1366 / 2 - 177, 2 * 768 / 3 - 52

// The window of the program's process with that title, visible or not.
HWND WindowOf(DWORD pid, const wchar_t* title)
{
    return FindWindowOf(pid, title);
}

// A replacement of one class registration in HKLM for the life of the object.
class ClassRegistration
{
public:
    ClassRegistration(const wchar_t* clsid, const std::wstring& server)
        : m_key(std::wstring(L"Software\\Classes\\CLSID\\") + clsid + L"\\InprocServer32")
    {
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_hKey,
                            nullptr) != ERROR_SUCCESS)
            return;
        wchar_t buffer[MAX_PATH] = L"";
        DWORD cb = sizeof(buffer) - sizeof(wchar_t);
        m_had = RegQueryValueExW(m_hKey, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &cb) == ERROR_SUCCESS;
        m_saved = buffer;
        Write(server);
    }
    ~ClassRegistration()
    {
        if (m_hKey == nullptr)
            return;
        if (m_had)
            Write(m_saved);
        else
            RegDeleteValueW(m_hKey, nullptr);
        RegCloseKey(m_hKey);
    }
    bool Ok() const { return m_hKey != nullptr; }

private:
    void Write(const std::wstring& value) const
    {
        RegSetValueExW(m_hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring m_key;
    HKEY m_hKey = nullptr;
    bool m_had = false;
    std::wstring m_saved;
};

// The real program started under this test as its debugger, with chosen platform functions
// made to fail: a breakpoint on a function's first instruction returns the given value to
// the caller at once. The program's own code is untouched; the trace arrives as the debug
// events of its OutputDebugString calls.
class ProgramWithFailingCalls
{
public:
    struct Failure
    {
        const char* function;
        ULONG_PTR result;
        ULONG_PTR onlyForFirstArgument = ~ULONG_PTR(0);   // ~0: every call fails
        int passFirst = 0;                                 // calls that go through before the failures begin
        const wchar_t* module = L"user32.dll";            // the library that exports the function
        DWORD argumentCount = 0;                           // what a 32-bit stdcall return takes off the stack
        std::atomic<int> hits{0};                          // calls made to fail
        std::atomic<ULONG_PTR> firstArgument{0}, secondArgument{0};   // of the last call made to fail
        int passed = 0;
    };

    explicit ProgramWithFailingCalls(std::vector<Failure*> failures) : m_failures(std::move(failures))
    {
        // The platform's libraries lie at the same address in every process of the session, so
        // a library mapped in the program at the address it has here is that library.
        for (Failure* failure : m_failures)
            m_libraries.push_back(LoadLibraryW(failure->module));
    }
    ~ProgramWithFailingCalls()
    {
        if (m_thread.joinable()) {
            if (Running())
                Program::RunClose();
            if (!WaitForExit(15000ms) && m_hProcess != nullptr)
                TerminateProcess(m_hProcess, 1);
            m_thread.join();
        }
        for (HMODULE hModule : m_libraries)
            if (hModule != nullptr)
                FreeLibrary(hModule);
    }

    bool Start()
    {
        m_thread = std::thread([this] { DebugLoop(); });
        return WaitFor([&] { return m_started.load() != 0; }, 10000ms) && m_started.load() > 0;
    }
    bool WaitForMainWindow(Ms timeout = 10000ms)
    {
        return WaitFor([&] {
            m_hWndMain = WindowOf(m_pid, L"Bixo_Main_window");
            DWORD_PTR result = 0;
            return m_hWndMain != nullptr &&
                   SendMessageTimeoutW(m_hWndMain, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
        }, timeout);
    }
    bool Running() const { return m_hProcess != nullptr && !m_exited.load(); }
    bool WaitForExit(Ms timeout) const { return WaitFor([&] { return m_exited.load(); }, timeout); }
    DWORD Pid() const { return m_pid; }
    HWND MainWindow() const { return m_hWndMain; }
    bool Key(WPARAM flags, LPARAM scan) const { return PostMessageW(m_hWndMain, 0x1400, flags, scan) != FALSE; }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(m_hWndMain, message, wParam, lParam, SMTO_NORMAL, 15000, &result);
        return static_cast<LRESULT>(result);
    }
    Lines TraceLines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    void ClearTrace()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    bool WaitForLine(const std::string& line, Ms timeout = 5000ms) const
    {
        return WaitFor([&] {
            Lines lines = TraceLines();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        }, timeout);
    }

private:
    struct Breakpoint
    {
        Failure* failure;
        BYTE original;
    };

    void DebugLoop()
    {
        std::wstring exe = BinDir() + L"\\Bixo.exe";
        std::wstring cmd = L"\"" + exe + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                            BinDir().c_str(), &si, &pi)) {
            m_started = -1;
            return;
        }
        m_hProcess = pi.hProcess;
        m_pid = pi.dwProcessId;
        m_threads[pi.dwThreadId] = pi.hThread;
        m_started = 1;
        for (;;) {
            DEBUG_EVENT ev = {};
            if (!WaitForDebugEvent(&ev, 500)) {
                if (m_exited)
                    break;
                continue;
            }
            DWORD status = DBG_CONTINUE;
            switch (ev.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                if (ev.u.CreateProcessInfo.hFile != nullptr)
                    CloseHandle(ev.u.CreateProcessInfo.hFile);
                break;
            case CREATE_THREAD_DEBUG_EVENT:
                m_threads[ev.dwThreadId] = ev.u.CreateThread.hThread;
                break;
            case EXIT_THREAD_DEBUG_EVENT:
                m_threads.erase(ev.dwThreadId);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (ev.u.LoadDll.hFile != nullptr)
                    CloseHandle(ev.u.LoadDll.hFile);
                // Each mapping of a library, however the program loads it: one that is freed
                // and loaded again gets its breakpoints again.
                SetBreakpoints(static_cast<HMODULE>(ev.u.LoadDll.lpBaseOfDll));
                break;
            case OUTPUT_DEBUG_STRING_EVENT:
                ReadTraceLine(ev.u.DebugString);
                break;
            case EXCEPTION_DEBUG_EVENT:
                status = OnException(ev);
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                m_exited = true;
                break;
            default:
                break;
            }
            ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
            if (ev.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT)
                break;
        }
        CloseHandle(pi.hThread);
    }

    void SetBreakpoints(HMODULE hModule)
    {
        for (size_t i = 0; i < m_failures.size(); ++i) {
            Failure* failure = m_failures[i];
            if (m_libraries[i] != hModule)
                continue;
            auto* address = reinterpret_cast<BYTE*>(reinterpret_cast<void*>(GetProcAddress(hModule, failure->function)));
            BYTE theirs[16] = {};
            SIZE_T n = 0;
            if (address == nullptr || !ReadProcessMemory(m_hProcess, address, theirs, sizeof(theirs), &n) ||
                memcmp(theirs, address, sizeof(theirs)) != 0)
                continue;   // not the same code there: leave the function alone
            const BYTE int3 = 0xCC;
            if (WriteProcessMemory(m_hProcess, address, &int3, 1, &n)) {
                FlushInstructionCache(m_hProcess, address, 1);
                m_breakpoints[address] = Breakpoint{ failure, theirs[0] };
            }
        }
    }

    DWORD OnException(const DEBUG_EVENT& ev)
    {
        const EXCEPTION_RECORD& er = ev.u.Exception.ExceptionRecord;
        auto thread = m_threads.find(ev.dwThreadId);
        if (er.ExceptionCode == EXCEPTION_SINGLE_STEP && m_rearm != nullptr) {
            // The original first instruction has run: put the breakpoint back.
            const BYTE int3 = 0xCC;
            SIZE_T n = 0;
            WriteProcessMemory(m_hProcess, m_rearm, &int3, 1, &n);
            FlushInstructionCache(m_hProcess, m_rearm, 1);
            m_rearm = nullptr;
            return DBG_CONTINUE;
        }
        if (er.ExceptionCode != EXCEPTION_BREAKPOINT)
            return DBG_EXCEPTION_NOT_HANDLED;
        auto bp = m_breakpoints.find(static_cast<BYTE*>(er.ExceptionAddress));
        if (bp == m_breakpoints.end() || thread == m_threads.end())
            return DBG_CONTINUE;   // the loader's own breakpoint
        CONTEXT ctx = {};
        ctx.ContextFlags = CONTEXT_FULL;
        GetThreadContext(thread->second, &ctx);
        Failure* failure = bp->second.failure;
        // At the first instruction the return address is on top of the stack; the arguments are
        // in registers (x64) or just above the return address (x86 stdcall).
#ifdef _WIN64
        ULONG_PTR firstArgument = ctx.Rcx, secondArgument = ctx.Rdx;
        ULONG_PTR stackTop = ctx.Rsp;
#else
        ULONG_PTR stack[3] = {};
        SIZE_T read = 0;
        ReadProcessMemory(m_hProcess, reinterpret_cast<void*>(static_cast<ULONG_PTR>(ctx.Esp)), stack, sizeof(stack), &read);
        ULONG_PTR firstArgument = stack[1], secondArgument = stack[2];
        ULONG_PTR stackTop = ctx.Esp;
#endif
        const bool matches = failure->onlyForFirstArgument == ~ULONG_PTR(0) || firstArgument == failure->onlyForFirstArgument;
        if (matches && failure->passed >= failure->passFirst) {
            // Return at once.
            ULONG_PTR returnAddress = 0;
            SIZE_T n = 0;
            ReadProcessMemory(m_hProcess, reinterpret_cast<void*>(stackTop), &returnAddress, sizeof(returnAddress), &n);
#ifdef _WIN64
            ctx.Rip = returnAddress;
            ctx.Rsp += sizeof(ULONG_PTR);
            ctx.Rax = failure->result;
#else
            ctx.Eip = static_cast<DWORD>(returnAddress);
            ctx.Esp += static_cast<DWORD>(sizeof(ULONG_PTR) * (1 + failure->argumentCount));
            ctx.Eax = static_cast<DWORD>(failure->result);
#endif
            failure->firstArgument = firstArgument;
            failure->secondArgument = secondArgument;
            ++failure->hits;
        } else {
            if (matches)
                ++failure->passed;
            // Another caller, or a call that goes through: run the original instruction once, then re-arm.
            SIZE_T n = 0;
            WriteProcessMemory(m_hProcess, bp->first, &bp->second.original, 1, &n);
            FlushInstructionCache(m_hProcess, bp->first, 1);
#ifdef _WIN64
            ctx.Rip = reinterpret_cast<DWORD64>(bp->first);
#else
            ctx.Eip = reinterpret_cast<DWORD>(bp->first);
#endif
            ctx.EFlags |= 0x100;   // trap after one instruction
            m_rearm = bp->first;
        }
        SetThreadContext(thread->second, &ctx);
        return DBG_CONTINUE;
    }

    void ReadTraceLine(const OUTPUT_DEBUG_STRING_INFO& info)
    {
        std::string text;
        if (info.fUnicode) {
            std::wstring wide(info.nDebugStringLength, L'\0');
            SIZE_T n = 0;
            ReadProcessMemory(m_hProcess, info.lpDebugStringData, wide.data(), wide.size() * sizeof(wchar_t), &n);
            text = Narrow(std::wstring(wide.c_str()));
        } else {
            text.assign(info.nDebugStringLength, '\0');
            SIZE_T n = 0;
            ReadProcessMemory(m_hProcess, info.lpDebugStringData, text.data(), text.size(), &n);
            text = std::string(text.c_str());
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(std::move(text));
    }

    std::vector<Failure*> m_failures;
    std::vector<HMODULE> m_libraries;   // of the failures, in their order
    std::thread m_thread;
    std::atomic<int> m_started{0};
    std::atomic<bool> m_exited{false};
    HANDLE m_hProcess = nullptr;
    DWORD m_pid = 0;
    HWND m_hWndMain = nullptr;
    std::map<DWORD, HANDLE> m_threads;
    std::map<BYTE*, Breakpoint> m_breakpoints;
    BYTE* m_rearm = nullptr;
    mutable std::mutex m_mutex;
    Lines m_lines;
};

// Lines of the trace from the first one equal to `from`.
Lines From(const Lines& lines, const std::string& from)
{
    auto it = std::find(lines.begin(), lines.end(), from);
    return Lines(it, lines.end());
}

class FaultsTest : public ::testing::Test
{
protected:
    void SetUp() override { Notebook::Reset(); }
    void TearDown() override
    {
        Program::RunClose();
        Notebook::Reset();
    }

    // Starts the real program, with the trace of its own lines only.
    void StartProgram()
    {
        ASSERT_TRUE(m_bixo.Start());
        ASSERT_TRUE(m_bixo.WaitForMainWindow());
        m_trace.FilterPid(m_bixo.Pid());
    }

    // The trace lines of one posted key event.
    Lines TraceOf(WPARAM flags, LPARAM scan) { return TraceOfKey(m_bixo, m_trace, flags, scan); }

    DebugCapture m_trace;
    Program m_bixo;
};

TEST_F(FaultsTest, MissingLevelLibraryRefusesTheStart)
{
    // The level library is linked at load time, so the platform refuses the program before
    // any of its code runs: no window, no box, no call of the other libraries.
    ProgramCopy copy;
    copy.Remove(L"NewerOsAPI.dll");
    Program bixo(copy.Exe());
    if (!bixo.Start()) {
        SUCCEED() << "the platform refused to create the process";
        return;
    }
    ASSERT_TRUE(bixo.WaitForExit(10000ms));
    EXPECT_EQ(bixo.ExitCode(), 0xC0000135u);   // STATUS_DLL_NOT_FOUND
    EXPECT_TRUE(Notebook::Calls().empty());
    EXPECT_EQ(FindWindowW(L"TqHotKeyClass", nullptr), nullptr);
}

TEST_F(FaultsTest, WithoutABrightnessProviderTheDisplayShowsLevelZero)
{
    // The WMI locator's server cannot be loaded: no connection, so every show reads 0 and
    // shows level 0 of its set; nothing reaches the user as an error.
    ClassRegistration noLocator(L"{4590F811-1D3A-11D0-891F-00AA004B2E24}", BinDir() + L"\\fakes\\missing\\NoWbem.dll");
    ASSERT_TRUE(noLocator.Ok());
    {
        // The platform must not fall back to a provider of its own.
        HRESULT hrInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IWbemLocator* pLocator = nullptr;
        HRESULT hr = CoCreateInstance(__uuidof(WbemLocator), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWbemLocator),
                                      reinterpret_cast<void**>(&pLocator));
        if (pLocator != nullptr)
            pLocator->Release();
        if (SUCCEEDED(hrInit))
            CoUninitialize();
        ASSERT_TRUE(FAILED(hr)) << "the locator was still created";
    }
    StartProgram();
    for (WPARAM press : { 0x6F, 0x59, 0x6F }) {
        Lines lines = TraceOf(0x01, static_cast<LPARAM>(press));
        EXPECT_EQ(From(lines, press == 0x6F ? "Fn+F7 - Brightness Down!!!" : "Fn+F8 - Brightness Up!!!"),
                  (Lines{ press == 0x6F ? "Fn+F7 - Brightness Down!!!" : "Fn+F8 - Brightness Up!!!",
                          "WMI_GetBrightnessVista BrightnessNumber: 0\tBrightnessLevel: 0\n" }));
        EXPECT_TRUE(IsWindowVisible(WindowOf(m_bixo.Pid(), L"Brightness_control_window")));
    }
    EXPECT_EQ(m_trace.Count("Fail to query\n"), 0u) << "without a connection there is no query";
    EXPECT_TRUE(m_bixo.Running());
}

// Active render endpoints as the platform reports them; -1 when it cannot say.
int ActiveRenderEndpoints()
{
    HRESULT hrInit = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int n = -1;
    IMMDeviceEnumerator* pEnumerator = nullptr;
    IMMDeviceCollection* pCollection = nullptr;
    UINT count = 0;
    if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                   reinterpret_cast<void**>(&pEnumerator))) &&
        SUCCEEDED(pEnumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &pCollection)) &&
        SUCCEEDED(pCollection->GetCount(&count)))
        n = static_cast<int>(count);
    else if (pEnumerator != nullptr)
        n = 0;
    if (pCollection != nullptr)
        pCollection->Release();
    if (pEnumerator != nullptr)
        pEnumerator->Release();
    if (SUCCEEDED(hrInit))
        CoUninitialize();
    return n;
}

TEST_F(FaultsTest, WithoutAnAudioEndpointTheFullClickIsChosenAndTheVolumeStillSteps)
{
    if (ActiveRenderEndpoints() != 0)
        GTEST_SKIP() << "this machine has an active render endpoint";
    Notebook::SetVolume(40);
    StartProgram();
    const Lines lines = TraceOf(0x01, 0x6E);   // the first press after the start clicks
    auto start = std::find(lines.begin(), lines.end(), "StartThreadSound()\n");
    ASSERT_NE(start, lines.end());
    ASSERT_NE(start + 1, lines.end());
    EXPECT_EQ(start[1], "ThreadSound\n");
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("Current endpoint count", 0), std::string::npos) << "no endpoint has jacks to count";
    EXPECT_EQ(Notebook::Volume(), 48);
    EXPECT_TRUE(IsWindowVisible(WindowOf(m_bixo.Pid(), L"Volume_control_window")));
}

TEST_F(FaultsTest, ClicksThatCannotPlayEndTheirThreads)
{
    // Without a sound device PlaySoundW gives up at once; each click's thread must end all
    // the same and the steps go on.
    {
        using PlaySoundProc = BOOL(WINAPI*)(LPCWSTR, HMODULE, DWORD);
        HMODULE hWinmm = LoadLibraryW(L"winmm.dll");
        auto playSound = reinterpret_cast<PlaySoundProc>(reinterpret_cast<void*>(GetProcAddress(hWinmm, "PlaySoundW")));
        HMODULE hExe = LoadLibraryExW((BinDir() + L"\\Bixo.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        BOOL played = playSound != nullptr && playSound(MAKEINTRESOURCEW(238), hExe, SND_RESOURCE | SND_NOWAIT);
        FreeLibrary(hExe);
        FreeLibrary(hWinmm);
        if (played)
            GTEST_SKIP() << "this machine can play sounds";
    }
    Notebook::SetVolume(40);
    StartProgram();
    // Wine's sound system starts a device thread of its own at the first sound and keeps it as
    // long as it pleases; only the threads the program starts are counted.
    const DWORD before = soak::CountThreadsByStart(m_bixo.Pid()).program;
    ASSERT_EQ(before, 1u) << "the main thread only";

    constexpr int kClicks = 9;
    for (int i = 0; i < kClicks; ++i) {
        m_bixo.Key(0x01, i % 2 == 0 ? 0x6E : 0x64);   // each press after a release clicks
        m_bixo.Key(0x81, i % 2 == 0 ? 0x6E : 0x64);
    }
    EXPECT_TRUE(WaitFor([&] { return m_trace.Count("AfxEndThread()\n") == kClicks; }, 10000ms))
        << m_trace.Count("AfxEndThread()\n") << " of " << kClicks << " click threads reached their end";
    EXPECT_EQ(m_trace.Count("StartThreadSound()\n"), static_cast<size_t>(kClicks));
    DWORD now = 0;
    EXPECT_TRUE(WaitFor([&] { return (now = soak::CountThreadsByStart(m_bixo.Pid()).program) <= before; }, 3000ms))
        << now << " threads of the program's own, " << before << " before the clicks";
    EXPECT_EQ(Notebook::Volume(), 48);   // up, down, ..., up from level 5: level 6 in the end
    EXPECT_TRUE(m_bixo.Running());
}

TEST_F(FaultsTest, HookThatCannotBeInstalledLeavesTheHotKeysOnAtQuit)
{
    // SetWindowsHookExW(WH_KEYBOARD_LL, ...) fails in the program every time. The start goes
    // on unreported and the posted events are still handled; the hook is never marked as
    // installed, so the quit sequence leaves the hotkey function to the closing instance.
    ProgramWithFailingCalls::Failure hook{ .function = "SetWindowsHookExW", .result = 0, .onlyForFirstArgument = WH_KEYBOARD_LL,
                                             .argumentCount = 4 };
    ProgramWithFailingCalls bixo({ &hook });
    ASSERT_TRUE(bixo.Start());
    ASSERT_TRUE(bixo.WaitForMainWindow());
    ASSERT_GE(hook.hits.load(), 1) << "the program never asked for its hook";
    EXPECT_EQ(Notebook::Calls("EnableHotKey"), (Lines{ "EnableHotKey(1)", "EnableHotKey(1)" }));

    bixo.ClearTrace();
    bixo.Key(0x01, 0x6E);
    EXPECT_TRUE(bixo.WaitForLine("Fn+F6 - Volume up!!!"));
    // The display hides on its timer and asks for the hook again, which fails again.
    EXPECT_TRUE(bixo.WaitForLine("\n\n\t\tOnKBRestartNotify - Restart\n", 5000ms));
    EXPECT_TRUE(WaitFor([&] { return hook.hits.load() >= 2; }, 2000ms)) << "the restart asks for the hook again";

    ASSERT_TRUE(Program::RunClose());
    ASSERT_TRUE(bixo.WaitForExit(10000ms));
    EXPECT_EQ(Notebook::Calls("EnableHotKey"), (Lines{ "EnableHotKey(1)", "EnableHotKey(1)", "EnableHotKey(0)" }))
        << "only the closing instance switches the hotkey function off";
}

TEST_F(FaultsTest, HookLostAtUnlockStillCountsAsInstalledAtQuit)
{
    // The hook of the start is installed; every later SetWindowsHookExW(WH_KEYBOARD_LL, ...)
    // fails. The unlock installs the hook again without removing it first: the old hook goes,
    // the new one never comes, and the hook still counts as installed, so the quit sequence
    // switches the hotkey function off itself.
    ProgramWithFailingCalls::Failure hook{ .function = "SetWindowsHookExW", .result = 0, .onlyForFirstArgument = WH_KEYBOARD_LL,
                                             .passFirst = 1, .argumentCount = 4 };
    ProgramWithFailingCalls bixo({ &hook });
    ASSERT_TRUE(bixo.Start());
    ASSERT_TRUE(bixo.WaitForMainWindow());
    EXPECT_EQ(hook.hits.load(), 0) << "the hook of the start is installed";

    EXPECT_EQ(bixo.Send(WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK), 0);
    EXPECT_EQ(hook.hits.load(), 1) << "the unlock asks for the hook again";
    EXPECT_EQ(bixo.Send(0x8078), 0);   // WM_HOTKEY_APP_CLOSE
    ASSERT_TRUE(bixo.WaitForExit(10000ms));
    EXPECT_EQ(Notebook::Calls("EnableHotKey"),
              (Lines{ "EnableHotKey(1)", "EnableHotKey(1)", "EnableHotKey(1)", "EnableHotKey(0)" }));
}

TEST_F(FaultsTest, SessionRegistrationThatFailsIsStillMadeOnceAtStartAndUndoneOnceAtQuit)
{
    // Both session-notification calls of wtsapi32.dll answer FALSE. The start registers the
    // main window for its own session once, the quit unregisters it once, and neither answer
    // changes anything else.
    ProgramWithFailingCalls::Failure reg{ .function = "WTSRegisterSessionNotification", .result = FALSE,
                                            .module = L"wtsapi32.dll", .argumentCount = 2 };
    ProgramWithFailingCalls::Failure unreg{ .function = "WTSUnRegisterSessionNotification", .result = FALSE,
                                              .module = L"wtsapi32.dll", .argumentCount = 1 };
    ProgramWithFailingCalls bixo({ &reg, &unreg });
    ASSERT_TRUE(bixo.Start());
    ASSERT_TRUE(bixo.WaitForMainWindow());
    const auto hWndMain = reinterpret_cast<ULONG_PTR>(bixo.MainWindow());
    EXPECT_EQ(reg.hits.load(), 1);
    EXPECT_EQ(reg.firstArgument.load(), hWndMain);
    EXPECT_EQ(reg.secondArgument.load(), static_cast<ULONG_PTR>(NOTIFY_FOR_THIS_SESSION));
    EXPECT_EQ(unreg.hits.load(), 0);

    ASSERT_TRUE(Program::RunClose());
    ASSERT_TRUE(bixo.WaitForExit(10000ms));
    EXPECT_EQ(unreg.hits.load(), 1);
    EXPECT_EQ(unreg.firstArgument.load(), hWndMain);
    EXPECT_EQ(reg.hits.load(), 1);
    EXPECT_EQ(Notebook::Calls("EnableHotKey"), (Lines{ "EnableHotKey(1)", "EnableHotKey(1)", "EnableHotKey(0)", "EnableHotKey(0)" }))
        << "the quit sequence ran to its end";
}

TEST_F(FaultsTest, DisplayModeThatCannotBeReadPlacesByTheScreenMetrics)
{
    // EnumDisplaySettingsW fails in the program every time. The displays are placed by the
    // primary screen's metrics instead, at their creation and at a display change alike.
    ProgramWithFailingCalls::Failure mode{ .function = "EnumDisplaySettingsW", .result = FALSE, .argumentCount = 3 };
    ProgramWithFailingCalls bixo({ &mode });
    ASSERT_TRUE(bixo.Start());
    ASSERT_TRUE(bixo.WaitForMainWindow());
    ASSERT_GE(mode.hits.load(), 1);

    bixo.Key(0x01, 0x6E);
    ASSERT_TRUE(bixo.WaitForLine("Fn+F6 - Volume up!!!"));
    HWND hWndVolume = WindowOf(bixo.Pid(), L"Volume_control_window");
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(hWndVolume) != FALSE; }, 2000ms));
    RECT rc = {};
    GetWindowRect(hWndVolume, &rc);
    EXPECT_EQ(rc.left, kDisplayX);
    EXPECT_EQ(rc.top, kDisplayY);
    EXPECT_EQ(rc.right - rc.left, 355);

    bixo.ClearTrace();
    const int hits = mode.hits.load();
    bixo.Send(WM_DISPLAYCHANGE, 32, MAKELPARAM(1366, 768));
    EXPECT_GT(mode.hits.load(), hits) << "the display change asks for the mode";
    Lines placement;
    for (const std::string& line : bixo.TraceLines())
        if (line.rfind("OnDisplayResolutionChange", 0) == 0)
            placement.push_back(line);
    EXPECT_EQ(placement, Lines{ "OnDisplayResolutionChange: CX: 1366\t\tCY: 768\nPX: 506\t\tPY: 460\n" });
    EXPECT_FALSE(IsWindowVisible(hWndVolume));
    GetWindowRect(hWndVolume, &rc);
    EXPECT_EQ(rc.left, kDisplayX);
    EXPECT_EQ(rc.top, kDisplayY);
    EXPECT_TRUE(bixo.Running());
}

} // namespace
