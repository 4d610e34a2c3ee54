// A benchmark whose program did not start says why and ends at once, instead of measuring
// nothing or waiting for ever on a message box that nobody sees.
#pragma once
#include <windows.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace bench {

struct BoxSearch
{
    DWORD pid;
    HWND hWnd;
};

// EnumWindows calls back with the platform's calling convention (stdcall in the 32-bit
// build), which a lambda does not have.
inline BOOL CALLBACK FindMessageBox(HWND hWnd, LPARAM lParam)
{
    auto* s = reinterpret_cast<BoxSearch*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(hWnd, &owner);
    char cls[16] = "";
    GetClassNameA(hWnd, cls, sizeof cls);
    if (owner != s->pid || strcmp(cls, "#32770") != 0 || !IsWindowVisible(hWnd))
        return TRUE;
    s->hWnd = hWnd;
    return FALSE;
}

// "caption": text of a visible message box of the process, or empty when it shows none.
inline std::string MessageBoxOf(DWORD pid)
{
    BoxSearch search = { pid, nullptr };
    EnumWindows(&FindMessageBox, reinterpret_cast<LPARAM>(&search));
    if (search.hWnd == nullptr)
        return std::string();
    char caption[256] = "";
    GetWindowTextA(search.hWnd, caption, sizeof caption);
    std::string text;
    for (HWND h = GetWindow(search.hWnd, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        char cls[16] = "", part[1024] = "";
        GetClassNameA(h, cls, sizeof cls);
        if (_stricmp(cls, "Static") == 0 && GetWindowTextA(h, part, sizeof part) > 0)
            text += part;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return "\"" + std::string(caption) + "\": " + text;
}

// Prints why the start failed and ends this benchmark with exit code 1.
[[noreturn]] inline void StartFailed(const std::string& what, const std::string& why)
{
    printf("# %s: the program did not start: %s\n", what.c_str(), why.c_str());
    fflush(stdout);
    ExitProcess(1);
}

// For a start made in this process: a message box that the start-up shows here would block
// the benchmark's only thread, so a watcher reports it and ends the process. Stop it once
// the start is through.
class InProcessBoxWatch
{
public:
    explicit InProcessBoxWatch(std::string what)
        : m_what(std::move(what)), m_hStop(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_thread([this] {
              while (WaitForSingleObject(m_hStop, 100) == WAIT_TIMEOUT) {
                  std::string box = MessageBoxOf(GetCurrentProcessId());
                  if (!box.empty())
                      StartFailed(m_what, "it showed the message box " + box);
              }
          })
    {
    }
    ~InProcessBoxWatch()
    {
        SetEvent(m_hStop);
        m_thread.join();
        CloseHandle(m_hStop);
    }
    InProcessBoxWatch(const InProcessBoxWatch&) = delete;
    InProcessBoxWatch& operator=(const InProcessBoxWatch&) = delete;

private:
    std::string m_what;
    HANDLE m_hStop;
    std::thread m_thread;
};

} // namespace bench
