// What the end-to-end tests share: the simulated notebook's state, the debugger output
// stream, the real Bixo.exe started and stopped from outside, and the screen.
// Every piece runs inside a Windows test program under Wine, like the program itself.
#pragma once
#include <windows.h>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace harness {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

std::string Narrow(const std::wstring& s);
std::wstring Widen(const std::string& s);

// The folder that holds the test program, Bixo.exe and the stand-in libraries.
std::wstring BinDir();
// Pumps this thread's messages for the given time (tests own windows too).
void Pump(Ms duration);
// Waits until pred() is true, pumping messages; FALSE on time-out.
template <class Pred> bool WaitFor(Pred pred, Ms timeout = 5000ms)
{
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Pump(5ms);
    }
}

// The simulated notebook (HKCU\Software\BixoNotebook) and its call record.
class Notebook
{
public:
    // Removes all state and starts a new, empty call record.
    static void Reset();
    static void SetHotKey(DWORD on);
    static DWORD HotKey();            // 0xFFFFFFFF when never switched
    static void SetNameSpace(int index, BYTE value);
    static BYTE NameSpace(int index);
    static void SetVolume(int volume);
    static int Volume();
    static void SetMute(int mute);
    static int Mute();
    static void SetPolicy(const BYTE* bytes, DWORD count);   // up to 80 bytes
    static void SetPolicyResult(DWORD result);
    // Every call made since Reset, one line each, e.g. "EnableHotKey(1)",
    // "GetNameSpace(187)=0x93", "SetNameSpace(187,0x92)", "SetVolumnVista(56)".
    static std::vector<std::string> Calls();
    // Only the calls whose text starts with the prefix, e.g. "EnableHotKey".
    static std::vector<std::string> Calls(const std::string& prefix);
};

// Collects the debugger output stream of every process (the DBWIN protocol). One capture
// at a time per Wine session; start it before the program.
class DebugCapture
{
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    // Only lines of this process id are kept from now on (0: all).
    void FilterPid(DWORD pid);
    std::vector<std::string> Lines() const;        // each OutputDebugString call is one entry, verbatim
    void Clear();
    // Waits until an entry equal to text has arrived (pumping messages meanwhile).
    bool WaitForLine(const std::string& text, Ms timeout = 5000ms) const;
    size_t Count(const std::string& text) const;   // entries equal to text
    // Returns once every line written before the call has arrived: a line of this process
    // queues behind them, since each writer waits for the buffer the one before it filled.
    bool Flush(Ms timeout = 10000ms);

private:
    static DWORD WINAPI ThreadProc(void* self);
    void Run();
    HANDLE m_hBuffer = nullptr, m_hBufferReady = nullptr, m_hDataReady = nullptr, m_hStop = nullptr, m_hThread = nullptr;
    void* m_pView = nullptr;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
    DWORD m_pid = 0;
    unsigned m_fenceSent = 0, m_fenceSeen = 0;
};

// The real program. Start() launches bin\Bixo.exe (or another copy) with a command line;
// the destructor ends a program that is still running ("Close", then termination).
class Program
{
public:
    explicit Program(std::wstring exePath = L"");
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Start(const std::wstring& args = L"", const std::wstring& workingDir = L"");
    // Starts the program with Unix environment variables of its own, for example
    // "LC_ALL=de_DE.UTF-8" (the interface language) or "WINEDLLOVERRIDES='wtsapi32=d'": Wine
    // reads these from the Unix environment, which a Windows child takes from its parent.
    bool StartWithUnixEnv(const std::string& variables, const std::wstring& args = L"", const std::wstring& workingDir = L"");
    // Waits for the hidden main window (class "TqHotKeyClass") of this process. The bound
    // leaves room for a first start under emulation (the 32-bit guest), which takes over 10 s.
    bool WaitForMainWindow(Ms timeout = 30000ms);
    HWND MainWindow() const { return m_hWndMain; }
    DWORD Pid() const { return m_pi.dwProcessId; }
    HANDLE Process() const { return m_pi.hProcess; }
    bool Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // A key event as the hook would post it: WM_SCANHOOK_EVENT with flags and scan code.
    bool Key(WPARAM flags, LPARAM scanCode) const { return Post(0x1400, flags, scanCode); }
    // Waits until the queue of the main window's thread has drained what was posted so far.
    bool Sync(Ms timeout = 5000ms) const;
    bool WaitForExit(Ms timeout = 10000ms);
    bool Running() const;
    DWORD ExitCode() const;
    // Runs "<exe> Close" to completion (it returns once the running instance has quit).
    static bool RunClose(const std::wstring& exePath = L"", Ms timeout = 15000ms);
    // Runs the program with args to completion and returns its exit code (-1 on time-out).
    static int RunToEnd(const std::wstring& args, Ms timeout = 15000ms, const std::wstring& exePath = L"");
    void Kill();

private:
    std::wstring m_exe;
    PROCESS_INFORMATION m_pi = {};
    HWND m_hWndMain = nullptr;
};

// Top-level window of a process by title (any class), visible or not.
HWND FindWindowOf(DWORD pid, const wchar_t* title);

// Waits until the window manager has taken the shown window hWnd of the program (its X window
// is in the manager's normal state, with a frame) and the program has read what the manager
// told it, so that what the manager does to the window's place has been done.
bool WaitForWindowManager(const Program& program, HWND hWnd, Ms timeout = 10000ms);

// A copy of the screen, taken through the desktop's device context.
class Screenshot
{
public:
    Screenshot();
    COLORREF Pixel(int x, int y) const;   // RGB(r, g, b)
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }
    bool SavePng(const std::wstring& path) const;   // for looking at a failure
private:
    int m_cx = 0, m_cy = 0;
    std::vector<DWORD> m_pixels;
};

// A focused window of the test's own, so keys sent with xdotool reach the low-level hook. It
// records the key messages it receives, so a test can see that a hook passed a key on.
class FocusWindow
{
public:
    struct KeyMessage
    {
        UINT message;   // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
        UINT vk;
        UINT scanCode;
        bool extended;
    };

    FocusWindow();
    ~FocusWindow();
    FocusWindow(const FocusWindow&) = delete;
    FocusWindow& operator=(const FocusWindow&) = delete;
    HWND Handle() const { return m_hWnd; }
    const std::vector<KeyMessage>& Keys() const { return m_keys; }
    void ClearKeys() { m_keys.clear(); }
private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND m_hWnd = nullptr;
    std::vector<KeyMessage> m_keys;
};

// A value of Wine's own X11 driver settings (REG_SZ under HKCU\keyPath), set for the life of
// the object and then put back as it was. It takes effect for programs started afterwards.
class WineX11Setting
{
public:
    WineX11Setting(const wchar_t* keyPath, const wchar_t* name, const wchar_t* value);
    ~WineX11Setting();
    WineX11Setting(const WineX11Setting&) = delete;
    WineX11Setting& operator=(const WineX11Setting&) = delete;
private:
    HKEY m_hKey = nullptr;
    std::wstring m_name;
    bool m_hadValue = false;
    std::wstring m_saved;
};

// Whether a window manager answers on the display, as on a desktop: the test display of
// tools/xdisplay has one, which places, stacks and focuses the windows that Wine hands it.
bool WindowManagerAnswers();

// The trace lines of one key event posted to the running program, from capture. The program
// traces synchronously, so a line that has not come once its queue has drained and the
// capture has caught up does not come.
std::vector<std::string> TraceOfKey(const Program& program, DebugCapture& capture, WPARAM flags, LPARAM scan);

// Runs a Unix command (for example xdotool) from inside Wine and waits for it; returns its exit code.
int RunUnix(const std::string& commandLine, Ms timeout = 10000ms);

// A DWORD value under HKEY_LOCAL_MACHINE for the life of the object, then put back as it was.
class MachineDword
{
public:
    MachineDword(const wchar_t* keyPath, const wchar_t* name, DWORD value) : m_name(name)
    {
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &m_hKey,
                            nullptr) != ERROR_SUCCESS) {
            m_hKey = nullptr;
            return;
        }
        DWORD cb = sizeof(m_saved);
        m_hadValue = RegQueryValueExW(m_hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&m_saved), &cb) == ERROR_SUCCESS;
        RegSetValueExW(m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
    ~MachineDword()
    {
        if (m_hKey == nullptr)
            return;
        if (m_hadValue)
            RegSetValueExW(m_hKey, m_name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&m_saved), sizeof(m_saved));
        else
            RegDeleteValueW(m_hKey, m_name.c_str());
        RegCloseKey(m_hKey);
    }
    bool Ok() const { return m_hKey != nullptr; }

private:
    HKEY m_hKey = nullptr;
    std::wstring m_name;
    bool m_hadValue = false;
    DWORD m_saved = 0;
};

// A Windows environment variable of this process (for example PATH) set for the life of the
// object, then put back as it was. A program started meanwhile inherits it, and this process's
// own library loads see it.
class EnvironmentVariable
{
public:
    EnvironmentVariable(const wchar_t* name, const std::wstring& value) : m_name(name)
    {
        DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
        if (n != 0) {
            m_saved.resize(n);
            m_hadValue = GetEnvironmentVariableW(name, m_saved.data(), n) < n;
            m_saved.resize(wcslen(m_saved.c_str()));
        }
        m_ok = SetEnvironmentVariableW(name, value.c_str()) != FALSE;
    }
    ~EnvironmentVariable() { SetEnvironmentVariableW(m_name.c_str(), m_hadValue ? m_saved.c_str() : nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
    bool Ok() const { return m_ok; }

private:
    std::wstring m_name;
    std::wstring m_saved;
    bool m_hadValue = false;
    bool m_ok = false;
};

// A folder of its own holding a copy of Bixo.exe and the stand-ins, for fault tests that
// replace or remove a library. Removed with its contents at destruction.
class ProgramCopy
{
public:
    ProgramCopy();
    ~ProgramCopy();
    std::wstring Dir() const { return m_dir; }
    std::wstring Exe() const { return m_dir + L"\\Bixo.exe"; }
    void Remove(const wchar_t* fileName);
    void Replace(const wchar_t* fileName, const std::wstring& fromPath);
private:
    std::wstring m_dir;
};

} // namespace harness
