/*
 * Lets a test start a program, feed it input and watch it from outside. The simulated notebook's
 * state lives in one registry key under HKEY_CURRENT_USER, and its record of calls in a text file
 * whose path Notebook::Reset stores in that key, so a reset comes before anything is set or read
 * back. Debug output arrives on a thread of its own and is collected under a mutex, while window
 * messages and process handles show whether the program is ready, idle or gone. What the Windows
 * API does not reveal about the X display, such as screen contents, X focus and window manager,
 * comes from shell commands started through Wine, whose exit status returns in a scratch file.
 */
#include "Harness.h"
#include <gdiplus.h>
#include <tlhelp32.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace harness {

namespace {

constexpr const wchar_t* kNotebookKey = L"Software\\BixoNotebook";

} // namespace

// The length -1 makes the API count the terminating null too, so the result is cut by one: "ab"
// gives n = 3 and a string of 2. Text after an embedded null is not converted.
std::string Narrow(const std::wstring& s)
{
    if (s.empty())
        return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::wstring Widen(const std::string& s)
{
    if (s.empty())
        return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

namespace {

// The process id keeps test programs that run side by side from sharing a log. The path stays the
// same for the whole process, so Reset and Calls meet at the same file.
std::wstring CallLogPath()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"bixo-calls-" + std::to_wstring(GetCurrentProcessId()) + L".log";
}

// Creates the key when it is absent, so even the getters can run before anything was stored. The
// caller closes the handle.
HKEY NotebookKey()
{
    HKEY hKey = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kNotebookKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &hKey, nullptr);
    return hKey;
}

void SetDwordValue(const wchar_t* name, DWORD value)
{
    HKEY hKey = NotebookKey();
    RegSetValueExW(hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(hKey);
}

// Answers the fallback when the value is absent or is not a REG_DWORD. It is assigned again after
// a mismatch because the query may already have written foreign bytes into value.
DWORD GetDwordValue(const wchar_t* name, DWORD fallback)
{
    HKEY hKey = NotebookKey();
    DWORD value = fallback, cb = sizeof(value), type = 0;
    if (RegQueryValueExW(hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &cb) != ERROR_SUCCESS || type != REG_DWORD)
        value = fallback;
    RegCloseKey(hKey);
    return value;
}

// Always yields 256 bytes. An absent value reads as all zeros, and one stored shorter leaves the
// rest at zero.
std::vector<BYTE> GetNameSpaceBytes()
{
    std::vector<BYTE> bytes(256, 0);
    HKEY hKey = NotebookKey();
    DWORD cb = 256, type = 0;
    RegQueryValueExW(hKey, L"NameSpace", nullptr, &type, bytes.data(), &cb);
    RegCloseKey(hKey);
    return bytes;
}

std::wstring Quote(const std::wstring& s)
{
    return L"\"" + s + L"\"";
}

std::wstring DefaultExe()
{
    return BinDir() + L"\\Bixo.exe";
}

// lParam points to a pair: the process id to look for goes in, the window found comes out.
// Returning FALSE ends the enumeration at the first match, so second stays null when no window
// fits.
BOOL CALLBACK FindMainWindowProc(HWND hWnd, LPARAM lParam)
{
    auto* target = reinterpret_cast<std::pair<DWORD, HWND>*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    wchar_t cls[64];
    wchar_t title[64] = L"";
    // The window counts once its creation handler has given it its title.
    if (pid == target->first && GetClassNameW(hWnd, cls, 64) && wcscmp(cls, L"TqHotKeyClass") == 0 &&
        GetWindowTextW(hWnd, title, 64) > 0 && wcscmp(title, L"Bixo_Main_window") == 0) {
        target->second = hWnd;
        return FALSE;
    }
    return TRUE;
}

struct FindByTitle { DWORD pid; const wchar_t* title; HWND found; };

// Compares the whole title, case included, and stops at the first match.
BOOL CALLBACK FindByTitleProc(HWND hWnd, LPARAM lParam)
{
    auto* f = reinterpret_cast<FindByTitle*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    wchar_t text[256];
    if (pid == f->pid && GetWindowTextW(hWnd, text, 256) >= 0 && wcscmp(text, f->title) == 0) {
        f->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

std::wstring BinDir()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.find_last_of(L"\\/"));
}

// Dispatches this thread's messages for the given time instead of sleeping, since its own windows
// and low-level hooks are served only while it pumps. The body runs at least once, so a duration
// of 0 still empties the queue.
void Pump(Ms duration)
{
    auto end = std::chrono::steady_clock::now() + duration;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        auto left = std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now()).count();
        // Wakes on new input or after at most 5 ms. With less than a millisecond to go, left is
        // cut to 0 and the loop turns without waiting until the end is reached.
        if (left > 0)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left, 5)), QS_ALLINPUT);
    } while (std::chrono::steady_clock::now() < end);
}

// ---- Notebook ----

void Notebook::Reset()
{
    // Dropping the whole key takes every stored value back to the fallback of its getter. It has
    // to come before CallLog is written, which would otherwise be deleted with the rest.
    RegDeleteTreeW(HKEY_CURRENT_USER, kNotebookKey);
    std::wstring log = CallLogPath();
    DeleteFileW(log.c_str());
    HKEY hKey = NotebookKey();
    // The size is in bytes and includes the terminating null, as REG_SZ data requires.
    RegSetValueExW(hKey, L"CallLog", 0, REG_SZ, reinterpret_cast<const BYTE*>(log.c_str()),
                   static_cast<DWORD>((log.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(hKey);
}

void Notebook::SetHotKey(DWORD on) { SetDwordValue(L"HotKey", on); }
// The fallback 0xFFFFFFFF lets a test tell a value that was never written from a stored 0 or 1.
DWORD Notebook::HotKey() { return GetDwordValue(L"HotKey", 0xFFFFFFFF); }

// Reads the whole block, changes one byte and writes all 256 back, so the other indexes keep their
// values. The index has to lie in 0 to 255.
void Notebook::SetNameSpace(int index, BYTE value)
{
    std::vector<BYTE> bytes = GetNameSpaceBytes();
    bytes[static_cast<size_t>(index)] = value;
    HKEY hKey = NotebookKey();
    RegSetValueExW(hKey, L"NameSpace", 0, REG_BINARY, bytes.data(), 256);
    RegCloseKey(hKey);
}

BYTE Notebook::NameSpace(int index) { return GetNameSpaceBytes()[static_cast<size_t>(index)]; }
void Notebook::SetVolume(int volume) { SetDwordValue(L"Volume", static_cast<DWORD>(volume)); }
// Reads 50 until a volume has been stored.
int Notebook::Volume() { return static_cast<int>(GetDwordValue(L"Volume", 50)); }
void Notebook::SetMute(int mute) { SetDwordValue(L"Mute", static_cast<DWORD>(mute)); }
int Notebook::Mute() { return static_cast<int>(GetDwordValue(L"Mute", 0)); }

void Notebook::SetPolicy(const BYTE* bytes, DWORD count)
{
    HKEY hKey = NotebookKey();
    // Stores at most 80 bytes: a count of 100 keeps the first 80, a count of 10 stores a value of
    // 10 bytes.
    RegSetValueExW(hKey, L"Policy", 0, REG_BINARY, bytes, std::min<DWORD>(count, 80));
    RegCloseKey(hKey);
}

void Notebook::SetPolicyResult(DWORD result) { SetDwordValue(L"PolicyResult", result); }

// Reads the file afresh on each call, in the order the lines were written. A log that does not
// exist yet gives an empty list, which means no recorded call since the reset.
std::vector<std::string> Notebook::Calls()
{
    std::vector<std::string> lines;
    std::ifstream in(Narrow(CallLogPath()));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Matches the start of the line, so "SetNameSpace" finds "SetNameSpace(187,0x83)" and also any
// call whose longer name begins the same way.
std::vector<std::string> Notebook::Calls(const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : Calls())
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
    return lines;
}

// ---- DebugCapture ----

DebugCapture::DebugCapture()
{
    // These three names are the system's protocol for OutputDebugString: a writer waits for
    // BUFFER_READY, fills the shared 4096-byte buffer and signals DATA_READY. Both events reset
    // themselves, so each signal lets one side through once.
    m_hBufferReady = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    m_hDataReady = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    m_hBuffer = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"DBWIN_BUFFER");
    m_pView = m_hBuffer ? MapViewOfFile(m_hBuffer, FILE_MAP_READ, 0, 0, 4096) : nullptr;
    m_hStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Without all three objects no thread starts; the capture then stays empty and Flush returns
    // false.
    if (m_pView != nullptr && m_hBufferReady != nullptr && m_hDataReady != nullptr)
        m_hThread = CreateThread(nullptr, 0, &DebugCapture::ThreadProc, this, 0, nullptr);
}

DebugCapture::~DebugCapture()
{
    // The thread has to end before the view is unmapped and the events are closed, because Run
    // uses them up to its last turn.
    if (m_hThread != nullptr) {
        SetEvent(m_hStop);
        WaitForSingleObject(m_hThread, 5000);
        CloseHandle(m_hThread);
    }
    if (m_pView != nullptr)
        UnmapViewOfFile(m_pView);
    for (HANDLE h : { m_hBuffer, m_hBufferReady, m_hDataReady, m_hStop })
        if (h != nullptr)
            CloseHandle(h);
}

DWORD WINAPI DebugCapture::ThreadProc(void* self)
{
    static_cast<DebugCapture*>(self)->Run();
    return 0;
}

void DebugCapture::Run()
{
    // When both are signalled the lower index wins, so a message already in the buffer is still
    // collected before the stop is obeyed.
    HANDLE waits[2] = { m_hDataReady, m_hStop };
    SetEvent(m_hBufferReady);
    for (;;) {
        DWORD w = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (w != WAIT_OBJECT_0)
            break;
        const BYTE* p = static_cast<const BYTE*>(m_pView);
        DWORD pid = *reinterpret_cast<const DWORD*>(p);
        const char* text = reinterpret_cast<const char*>(p + sizeof(DWORD));
        // The buffer holds the sender's process id in its first 4 bytes and then the text. The
        // length is bounded by the remaining 4092 bytes in case no null ends it.
        std::string line(text, strnlen(text, 4096 - sizeof(DWORD)));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            unsigned fence = 0;
            // Fence lines are picked out before the process filter is applied, which would drop
            // them as coming from the test itself. They never show up among the collected lines.
            if (pid == GetCurrentProcessId() && sscanf(line.c_str(), "harness fence %u", &fence) == 1)
                m_fenceSeen = fence;
            else if (m_pid == 0 || pid == m_pid)
                m_lines.push_back(std::move(line));
        }
        // Signalled only after the text was copied, because the next writer overwrites the buffer
        // as soon as it gets this event.
        SetEvent(m_hBufferReady);
    }
}

// A pid of 0 lets every process through. The filter works on arriving lines, so those collected
// earlier stay until Clear.
void DebugCapture::FilterPid(DWORD pid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pid = pid;
}

std::vector<std::string> DebugCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

void DebugCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

// Counts lines equal to the text as a whole, trailing newline included; a part of a line does not
// count.
size_t DebugCapture::Count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(std::count(m_lines.begin(), m_lines.end(), text));
}

// Sends a numbered line down the same one-slot buffer as all debug output. Once Run has seen that
// number, whatever was written before it has been collected too. A higher number proves the same,
// hence the >= in the test.
bool DebugCapture::Flush(Ms timeout)
{
    if (m_hThread == nullptr)
        return false;
    unsigned fence;
    {
        // The lock covers only the counter. OutputDebugStringA waits until Run has freed the
        // buffer, and Run needs this mutex to do so, so holding it across the call would stall
        // both.
        std::lock_guard<std::mutex> lock(m_mutex);
        fence = ++m_fenceSent;
    }
    char line[32];
    snprintf(line, sizeof(line), "harness fence %u", fence);
    OutputDebugStringA(line);
    return WaitFor([&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_fenceSeen >= fence;
    }, timeout);
}

// The first Sync lets earlier work finish before the list is cleared. The second returns once the
// key has been handled, and only then does the fence sent by Flush stand behind the lines that the
// key caused.
std::vector<std::string> TraceOfKey(const Program& program, DebugCapture& capture, WPARAM flags, LPARAM scan)
{
    program.Sync();
    capture.Clear();
    program.Key(flags, scan);
    program.Sync();
    capture.Flush();
    return capture.Lines();
}

// A line collected before the call satisfies it at once, so a test that waits for a new occurrence
// clears the capture first.
bool DebugCapture::WaitForLine(const std::string& text, Ms timeout) const
{
    return WaitFor([&] { return Count(text) > 0; }, timeout);
}

// ---- Program ----

Program::Program(std::wstring exePath) : m_exe(exePath.empty() ? DefaultExe() : std::move(exePath)) {}

// Asks the main window to quit, allows 5 s for the answer and 5 s more for the process to end, and
// terminates it only after that. The handles are closed last because Running, WaitForExit and Kill
// work on them.
Program::~Program()
{
    if (Running()) {
        if (m_hWndMain != nullptr && IsWindow(m_hWndMain)) {
            DWORD_PTR result = 0;
            SendMessageTimeoutW(m_hWndMain, 0x8078, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        }
        if (!WaitForExit(5000ms))
            Kill();
    }
    if (m_pi.hProcess != nullptr)
        CloseHandle(m_pi.hProcess);
    if (m_pi.hThread != nullptr)
        CloseHandle(m_pi.hThread);
}

bool Program::Start(const std::wstring& args, const std::wstring& workingDir)
{
    // The path is quoted because it may contain spaces, while args are appended as given. The
    // string has to be writable, since CreateProcessW may modify its command line.
    std::wstring cmd = Quote(m_exe) + (args.empty() ? L"" : L" " + args);
    std::wstring dir = workingDir.empty() ? m_exe.substr(0, m_exe.find_last_of(L"\\/")) : workingDir;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    return CreateProcessW(m_exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &m_pi) != FALSE;
}

bool Program::WaitForMainWindow(Ms timeout)
{
    // The wait also ends when the process exits, so a program that gives up during start-up fails
    // the call without using the whole timeout. The window is then still null, and Sync is not
    // reached.
    return WaitFor([&] {
        std::pair<DWORD, HWND> target(m_pi.dwProcessId, nullptr);
        EnumWindows(&FindMainWindowProc, reinterpret_cast<LPARAM>(&target));
        m_hWndMain = target.second;
        return m_hWndMain != nullptr || !Running();
    }, timeout) && m_hWndMain != nullptr && Sync(timeout);   // start-up has finished once the loop runs
}

bool Program::Post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return PostMessageW(m_hWndMain, message, wParam, lParam) != FALSE;
}

// Gives 0 both when the handler returns 0 and when no answer comes within 15 s.
LRESULT Program::Send(UINT message, WPARAM wParam, LPARAM lParam) const
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(m_hWndMain, message, wParam, lParam, SMTO_NORMAL, 15000, &result);
    return static_cast<LRESULT>(result);
}

bool Program::Sync(Ms timeout) const
{
    // A sent message is handled before the next posted one is taken from the queue, so a few
    // rounds of sends, each behind a posted message, find the queue drained.
    auto end = std::chrono::steady_clock::now() + timeout;
    for (int round = 0; round < 4; ++round) {
        DWORD_PTR result = 0;
        // All four rounds share one deadline, so timeout limits them together. Each send may use
        // only what the earlier ones left over.
        auto left = std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !SendMessageTimeoutW(m_hWndMain, WM_NULL, 0, 0, SMTO_NORMAL, static_cast<UINT>(left), &result))
            return false;
        Pump(2ms);
    }
    return true;
}

// A program that was never started counts as ended.
bool Program::WaitForExit(Ms timeout)
{
    if (m_pi.hProcess == nullptr)
        return true;
    return WaitFor([&] { return !Running(); }, timeout);
}

// Asks the process handle rather than the exit code, because a process may itself return 259, the
// value of STILL_ACTIVE.
bool Program::Running() const
{
    return m_pi.hProcess != nullptr && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

// STILL_ACTIVE stands for a program that is still running and also for one that was never started.
DWORD Program::ExitCode() const
{
    DWORD code = STILL_ACTIVE;
    if (m_pi.hProcess != nullptr)
        GetExitCodeProcess(m_pi.hProcess, &code);
    return code;
}

void Program::Kill()
{
    if (Running()) {
        TerminateProcess(m_pi.hProcess, 1);
        // TerminateProcess only begins the termination, so the wait makes Running report false
        // afterwards.
        WaitForSingleObject(m_pi.hProcess, 5000);
    }
}

// Returns -1 when the program does not start or has to be killed at the timeout, so an exit code
// of -1 cannot be told from these.
int Program::RunToEnd(const std::wstring& args, Ms timeout, const std::wstring& exePath)
{
    Program p(exePath);
    if (!p.Start(args))
        return -1;
    if (!p.WaitForExit(timeout)) {
        p.Kill();
        return -1;
    }
    return static_cast<int>(p.ExitCode());
}

// Starts another instance with the argument Close. True means that this instance ended in time
// with a code other than -1; the running one may still be closing, so a test then waits for its
// exit separately.
bool Program::RunClose(const std::wstring& exePath, Ms timeout)
{
    return RunToEnd(L"Close", timeout, exePath) != -1;
}

// Hidden windows are found as well, so a test can fetch a handle before the window is first shown.
// Null means that no top-level window of the process has this title.
HWND FindWindowOf(DWORD pid, const wchar_t* title)
{
    FindByTitle f = { pid, title, nullptr };
    EnumWindows(&FindByTitleProc, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

// Polls until the window is visible, has an X window, and xprop reports both the state Normal and
// frame extents for it, two properties that the window manager sets. The X id is read anew on each
// try. The closing Sync lets the program handle the messages that the mapping caused.
bool WaitForWindowManager(const Program& program, HWND hWnd, Ms timeout)
{
    const bool managed = WaitFor([&] {
        // Wine names the window's X window in a property; a layered window may get a new one.
        const auto xid = reinterpret_cast<ULONG_PTR>(GetPropW(hWnd, L"__wine_x11_whole_window"));
        if (xid == 0 || !IsWindowVisible(hWnd))
            return false;
        char id[32];
        snprintf(id, sizeof(id), "0x%llx", static_cast<unsigned long long>(xid));
        // In a subshell, so that its exit leaves RunUnix the status to write down.
        return RunUnix(std::string("(out=$(xprop -id ") + id + " WM_STATE _NET_FRAME_EXTENTS 2>/dev/null); "
                       "case \"$out\" in *'window state: Normal'*'_NET_FRAME_EXTENTS(CARDINAL) ='*) exit 0;; esac; "
                       "exit 1)") == 0;
    }, timeout);
    return managed && program.Sync();
}

// ---- Wine settings ----

WineX11Setting::WineX11Setting(const wchar_t* keyPath, const wchar_t* name, const wchar_t* value) : m_name(name)
{
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &m_hKey, nullptr) != ERROR_SUCCESS) {
        m_hKey = nullptr;
        return;
    }
    wchar_t saved[64] = L"";
    // The last character is kept out of the size offered, so a string stored without its null
    // still ends at the zero the array was filled with.
    DWORD cb = sizeof(saved) - sizeof(wchar_t), type = 0;
    m_hadValue = RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(saved), &cb) == ERROR_SUCCESS &&
                 type == REG_SZ;
    m_saved = saved;
    RegSetValueExW(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
}

// Puts back the string found by the constructor, or deletes the value if there was none, so the
// setting lasts exactly as long as the object.
WineX11Setting::~WineX11Setting()
{
    if (m_hKey == nullptr)
        return;
    if (m_hadValue)
        RegSetValueExW(m_hKey, m_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(m_saved.c_str()),
                       static_cast<DWORD>((m_saved.size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(m_hKey, m_name.c_str());
    RegCloseKey(m_hKey);
}

// ---- Unix commands ----

namespace {

// Starts a Unix shell script without waiting for it.
bool LaunchUnix(const std::string& script)
{
    // The script travels as one double-quoted argument of -c, so quotes inside it get a backslash:
    // echo "a" becomes echo \"a\".
    std::string escaped;
    for (char c : script) {
        if (c == '"' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    std::wstring cmd = L"/bin/sh -c \"" + Widen(escaped) + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // For a Unix program Wine hands back no process handle and leaves stale stack contents in
    // the thread field; closing that value closed an unrelated handle of this process (once the
    // thread's desktop, after which no window could be created).
    if (pi.hProcess != nullptr) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return true;
}

// A name for a scratch file under /tmp that no other test program uses: Windows process ids
// repeat between Wine prefixes, so this process's start time goes into the name too.
std::string UnixScratchName(const char* pszKind)
{
    static const std::string token = [] {
        LARGE_INTEGER now = {};
        QueryPerformanceCounter(&now);
        return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(now.QuadPart);
    }();
    static std::atomic<int> counter{0};
    return std::string("/tmp/bixo-") + pszKind + "-" + token + "-" + std::to_string(counter++);
}

// Compares the bare file name without regard to case. The list is empty when nothing matches and
// also when no snapshot can be taken.
std::vector<DWORD> ProcessesNamed(const std::wstring& exeName)
{
    std::vector<DWORD> pids;
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return pids;
    PROCESSENTRY32W pe = {};
    // Process32FirstW fails unless the structure's size is filled in first.
    pe.dwSize = sizeof(pe);
    for (BOOL ok = Process32FirstW(hSnap, &pe); ok; ok = Process32NextW(hSnap, &pe))
        if (_wcsicmp(pe.szExeFile, exeName.c_str()) == 0)
            pids.push_back(pe.th32ProcessID);
    CloseHandle(hSnap);
    return pids;
}

// The Unix path of a Windows path (Wine's own conversion).
std::string UnixPath(const std::wstring& path)
{
    using ToUnix = char* (CDECL*)(LPCWSTR);
    auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // The returned string lies on the process heap and belongs to the caller, so it is copied and
    // then freed. Where kernel32 lacks this export, or the conversion fails, the Windows path is
    // used as it is.
    char* pszUnix = toUnix != nullptr ? toUnix(path.c_str()) : nullptr;
    if (pszUnix == nullptr)
        return Narrow(path);
    std::string result = pszUnix;
    HeapFree(GetProcessHeap(), 0, pszUnix);
    return result;
}

} // namespace

bool Program::StartWithUnixEnv(const std::string& variables, const std::wstring& args, const std::wstring& workingDir)
{
    // Started from a shell, the new process's Unix environment is the shell's.
    const std::wstring exeName = m_exe.substr(m_exe.find_last_of(L"\\/") + 1);
    // The shell launch yields no handle to the new process, so it is recognised as the one with
    // this file name that is missing from the list taken beforehand. An instance that was already
    // running is therefore not mistaken for it.
    const std::vector<DWORD> before = ProcessesNamed(exeName);
    const char* loader = getenv("WINELOADER");
    const std::wstring dir = workingDir.empty() ? m_exe.substr(0, m_exe.find_last_of(L"\\/")) : workingDir;
    // The variables stand as shell assignments in front of exec, which passes them to the program
    // alone. The final & lets the shell end while the program runs on.
    std::string script = "cd '" + UnixPath(dir) + "' && " + variables +
                         " exec " + (loader != nullptr ? loader : "wine64") + " '" + UnixPath(m_exe) + "'" +
                         (args.empty() ? "" : " " + Narrow(args)) + " >/dev/null 2>&1 &";
    if (!LaunchUnix(script))
        return false;
    DWORD pid = 0;
    WaitFor([&] {
        for (DWORD p : ProcessesNamed(exeName))
            if (std::find(before.begin(), before.end(), p) == before.end())
                pid = p;
        return pid != 0;
    }, 10000ms);
    if (pid == 0)
        return false;
    // Asks for just the rights used later: waiting in Running, the exit code in ExitCode and
    // termination in Kill.
    m_pi.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
    m_pi.dwProcessId = pid;
    return m_pi.hProcess != nullptr;
}

int RunUnix(const std::string& commandLine, Ms timeout)
{
    // Wine starts a Unix program but does not wait for it, so the command leaves its exit
    // status in a file that appears only when it has finished.
    std::string marker = UnixScratchName("unix");
    // The status is written under a temporary name and then renamed, so the marker appears only
    // with its content complete. $? is the status of the last command in commandLine, and an exit
    // outside a subshell would end the script before it is written.
    std::string script = commandLine + "; echo $? > " + marker + ".tmp && mv " + marker + ".tmp " + marker;
    if (!LaunchUnix(script))
        return -1;
    // Wine maps drive Z: to the Unix root, so /tmp/x is opened as Z:\tmp\x.
    std::wstring dosMarker = L"Z:" + Widen(marker);
    for (wchar_t& c : dosMarker)
        if (c == L'/')
            c = L'\\';
    int code = -1;
    // While the file is absent the read fails and code keeps its -1, which is thus also the answer
    // after a timeout.
    WaitFor([&] {
        std::ifstream in(Narrow(dosMarker));
        if (!(in >> code))
            return false;
        return true;
    }, timeout);
    DeleteFileW(dosMarker.c_str());
    return code;
}

// ---- Screenshot ----

Screenshot::Screenshot()
{
    // What the X display shows (after the compositor), as ImageMagick sees it.
    std::string file = UnixScratchName("shot") + ".bmp";
    const char* display = getenv("DISPLAY");
    std::string cmd = std::string("import ") + (display ? std::string("-display ") + display + " " : "") +
                      "-window root BMP3:" + file;
    // On a failure here or at loading the object is left without pixels, and SavePng then returns
    // false.
    if (RunUnix(cmd, 20000ms) != 0)
        return;
    std::wstring dosFile = L"Z:" + Widen(file);
    for (wchar_t& c : dosFile)
        if (c == L'/')
            c = L'\\';
    HBITMAP hBitmap = static_cast<HBITMAP>(LoadImageW(nullptr, dosFile.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    DeleteFileW(dosFile.c_str());
    if (hBitmap == nullptr)
        return;
    BITMAP bm = {};
    GetObjectW(hBitmap, sizeof(bm), &bm);
    m_cx = bm.bmWidth;
    m_cy = bm.bmHeight;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = m_cx;
    // A negative height asks for the rows from top to bottom. With 32 bits a pixel there is no
    // padding either, so Pixel finds (10, 2) on a 1920-wide screen at 2 * 1920 + 10 = 3850.
    bi.bmiHeader.biHeight = -m_cy;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    m_pixels.assign(static_cast<size_t>(m_cx) * static_cast<size_t>(m_cy), 0);
    HDC hdc = GetDC(nullptr);
    GetDIBits(hdc, hBitmap, 0, static_cast<UINT>(m_cy), m_pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, hdc);
    DeleteObject(hBitmap);
}

// Points outside the picture give CLR_INVALID, which equals no RGB colour, so they never count as
// a match.
COLORREF Screenshot::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_cx || y >= m_cy)
        return CLR_INVALID;
    DWORD p = m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_cx) + static_cast<size_t>(x)];
    // The stored pixel has red in its high byte and blue in its low one, the reverse of a
    // COLORREF: 0x00FF8000 becomes RGB(255, 128, 0), which is 0x000080FF.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool Screenshot::SavePng(const std::wstring& path) const
{
    if (m_pixels.empty())
        return false;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    bool ok = false;
    {
        // The bitmap uses the memory of m_pixels without copying it, at 4 bytes a pixel. The inner
        // block destroys it before GdiplusShutdown, after which no GDI+ object may be used.
        Gdiplus::Bitmap bitmap(m_cx, m_cy, m_cx * 4, PixelFormat32bppRGB,
                               reinterpret_cast<BYTE*>(const_cast<DWORD*>(m_pixels.data())));
        CLSID png;
        CLSIDFromString(L"{557CF406-1A04-11D3-9A73-0000F81EF32E}", &png);
        ok = bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    }
    Gdiplus::GdiplusShutdown(token);
    return ok;
}

// ---- FocusWindow ----

LRESULT CALLBACK FocusWindow::WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Records the key and still passes it on below. Bits 16 to 23 of lParam hold the scan code and
    // bit 24 the extended flag: 0x014D0001, the right arrow, gives 0x4D and true.
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
        // The pointer is null until the constructor has stored it, so messages that arrive during
        // creation are not recorded.
        if (auto* self = reinterpret_cast<FocusWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA)))
            self->m_keys.push_back({ message, static_cast<UINT>(wParam), static_cast<UINT>((lParam >> 16) & 0xFF),
                                     ((lParam >> 24) & 1) != 0 });
    }
    // An Alt pressed and released alone opens no menu: its loop would hold the test's thread.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU)
        return 0;
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

FocusWindow::FocusWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &FocusWindow::WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BixoTestFocus";
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    // For a second object in the same process this call fails because the class exists already.
    // The result is ignored, and the window is created from the class registered first.
    RegisterClassW(&wc);
    m_hWnd = CreateWindowExW(0, wc.lpszClassName, L"Bixo test focus", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             0, 0, 200, 120, nullptr, nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Gives the window time to appear on the display before the focus is set, since the xdotool
    // search looks it up by its title.
    Pump(200ms);
    SetForegroundWindow(m_hWnd);
    SetFocus(m_hWnd);
    // The X focus is given too, as a click would give it, whatever the window manager's rules.
    RunUnix("xdotool search --name 'Bixo test focus' windowfocus --sync");
    Pump(100ms);
}

FocusWindow::~FocusWindow()
{
    if (m_hWnd != nullptr)
        DestroyWindow(m_hWnd);
}

// ---- WindowManager ----

namespace {
// Exit status 0 while a manager answers: the root names a window that names itself back, so
// a property left behind by a manager that has gone does not count.
const char* const kWindowManagerAnswers =
    "id=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p'); "
    "[ -n \"$id\" ] && xprop -id \"$id\" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q \"$id\"";
}

bool WindowManagerAnswers()
{
    return RunUnix(std::string("(") + kWindowManagerAnswers + ")") == 0;
}

// ---- ProgramCopy ----

ProgramCopy::ProgramCopy()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static std::atomic<int> counter{0};
    // The process id and the counter give each copy a folder of its own, so a test can remove or
    // replace libraries without touching those in BinDir.
    m_dir = std::wstring(temp) + L"bixo-copy-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++);
    CreateDirectoryW(m_dir.c_str(), nullptr);
    for (const wchar_t* name : { L"Bixo.exe", L"BixoIoCtl.dll", L"NewerOsAPI.dll", L"TqBXPolicy.dll" })
        CopyFileW((BinDir() + L"\\" + name).c_str(), (m_dir + L"\\" + name).c_str(), FALSE);
}

// Deletes the files lying directly in the folder, including ones a test added, since
// RemoveDirectoryW takes only an empty directory. Windows refuses to delete a running executable,
// so a Program started from here must have ended before this runs.
ProgramCopy::~ProgramCopy()
{
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((m_dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileW((m_dir + L"\\" + fd.cFileName).c_str());
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(m_dir.c_str());
}

void ProgramCopy::Remove(const wchar_t* fileName)
{
    DeleteFileW((m_dir + L"\\" + fileName).c_str());
}

// Overwrites an existing file of that name, so any library can take the place of the one the
// program expects.
void ProgramCopy::Replace(const wchar_t* fileName, const std::wstring& fromPath)
{
    CopyFileW(fromPath.c_str(), (m_dir + L"\\" + fileName).c_str(), FALSE);
}

namespace {

// An instance left behind by an earlier test program that was stopped half-way (a time-out)
// would make every start of this program end at the mutex, so each test program begins by
// ending it: the quit request first, then termination.
struct EndStrayInstance
{
    // Runs while the global object below is initialised, before main and so before the first test.
    // It searches by window class alone, whatever the title, and does nothing when no such window
    // exists.
    EndStrayInstance()
    {
        HWND hWnd = FindWindowW(L"TqHotKeyClass", nullptr);
        if (hWnd == nullptr)
            return;
        DWORD pid = 0;
        GetWindowThreadProcessId(hWnd, &pid);
        // Opened before the quit request, because afterwards the process may be gone and its id
        // could no longer be opened. The handle also keeps the id from being reused during the
        // wait.
        HANDLE hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
        DWORD_PTR result = 0;
        SendMessageTimeoutW(hWnd, 0x8078, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
        if (hProcess != nullptr) {
            if (WaitForSingleObject(hProcess, 5000) == WAIT_TIMEOUT) {
                TerminateProcess(hProcess, 1);
                WaitForSingleObject(hProcess, 5000);
            }
            CloseHandle(hProcess);
        }
    }
} g_endStrayInstance;

} // namespace

} // namespace harness
