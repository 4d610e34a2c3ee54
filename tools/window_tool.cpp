// What the shell scripts (tools/bixo, tools/bench, tools/screenshots, .ci/run) need to know
// of the windows and processes in their Wine prefix, without the test harness (whose start
// ends a running instance of the program). Exit code 0 means yes or done, 1 no or not found,
// 2 that it could not look (or a wrong command line): "none left" must not be read from a
// failure to find out.
//   window_tool wait TITLE [SECONDS]   waits (default 30 s) until a window so titled exists and
//                                      its thread answers
//   window_tool close TITLE            asks that window to close
//   window_tool box EXE [close]        prints the caption and text of a message box that a
//                                      process of that executable shows ("caption": text);
//                                      with "close", also presses its OK button
//   window_tool running EXE            prints the ids of the processes of that executable;
//                                      exit code 1 only when it read the list and found none
//   window_tool post TITLE MSG WPARAM LPARAM   posts a message (numbers in C notation)
//   window_tool rect TITLE             prints "x y width height" of the window
//   window_tool hold                   keeps Wine's desktop in use until the wine server ends
#include <windows.h>
#include <tlhelp32.h>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// False when the process list could not be read (the list always holds this process).
bool ProcessesOf(const wchar_t* exe, std::vector<DWORD>& pids)
{
    pids.clear();
    HANDLE hSnap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnap == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    BOOL more = Process32FirstW(hSnap, &entry);
    const bool listed = more != FALSE;
    for (; more; more = Process32NextW(hSnap, &entry))
        if (_wcsicmp(entry.szExeFile, exe) == 0)
            pids.push_back(entry.th32ProcessID);
    CloseHandle(hSnap);
    return listed;
}

std::wstring Trimmed(std::wstring s)
{
    for (wchar_t& c : s)
        if (c == L'\r' || c == L'\n' || c == L'\t')
            c = L' ';
    while (!s.empty() && s.back() == L' ')
        s.pop_back();
    return s;
}

void PrintUtf8(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    std::printf("%s\n", out.c_str());
}

struct BoxSearch
{
    std::vector<DWORD> pids;
    HWND hWndBox = nullptr;
};

BOOL CALLBACK FindBox(HWND hWnd, LPARAM lParam)
{
    auto* search = reinterpret_cast<BoxSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    wchar_t cls[16] = L"";
    GetClassNameW(hWnd, cls, 16);
    for (DWORD p : search->pids) {
        if (p == pid && wcscmp(cls, L"#32770") == 0 && IsWindowVisible(hWnd)) {
            search->hWndBox = hWnd;
            return FALSE;
        }
    }
    return TRUE;
}

int Box(const wchar_t* exe, bool close)
{
    BoxSearch search;
    if (!ProcessesOf(exe, search.pids))
        return 2;
    if (search.pids.empty())
        return 1;
    EnumWindows(&FindBox, reinterpret_cast<LPARAM>(&search));
    if (search.hWndBox == nullptr)
        return 1;
    wchar_t caption[256] = L"";
    GetWindowTextW(search.hWndBox, caption, 256);
    std::wstring text;
    for (HWND h = GetWindow(search.hWndBox, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
        wchar_t cls[16] = L"", part[1024] = L"";
        GetClassNameW(h, cls, 16);
        if (_wcsicmp(cls, L"Static") == 0 && GetWindowTextW(h, part, 1024) > 0)
            text += (text.empty() ? L"" : L" ") + Trimmed(part);
    }
    PrintUtf8(L"\"" + Trimmed(caption) + L"\": " + text);
    if (close)
        PostMessageW(search.hWndBox, WM_COMMAND, IDOK, 0);
    return 0;
}

UINT_PTR Number(const wchar_t* text)
{
    return static_cast<UINT_PTR>(wcstoull(text, nullptr, 0));
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 2 && wcscmp(argv[1], L"hold") == 0) {
        // Wine ends its desktop process a moment after the last program with a window ends,
        // and the next window starts it again as a child of whatever program made it, with
        // that program's Unix output. A hidden window held from the start of a run keeps the
        // one desktop process of the run a child of this quiet one.
        HWND hWnd = CreateWindowExW(0, L"STATIC", L"window_tool hold", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
        if (hWnd == nullptr)
            return 1;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        return 0;
    }
    if (argc < 3)
        return 2;
    const std::wstring command = argv[1];
    const wchar_t* name = argv[2];
    if (command == L"close") {
        HWND hWnd = FindWindowW(nullptr, name);
        return hWnd != nullptr && PostMessageW(hWnd, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    if (command == L"box")
        return Box(name, argc > 3 && wcscmp(argv[3], L"close") == 0);
    if (command == L"running") {
        std::vector<DWORD> pids;
        if (!ProcessesOf(name, pids))
            return 2;
        for (DWORD pid : pids)
            std::printf("%lu\n", pid);
        return pids.empty() ? 1 : 0;
    }
    if (command == L"post") {
        HWND hWnd = FindWindowW(nullptr, name);
        if (argc < 6 || hWnd == nullptr)
            return 1;
        return PostMessageW(hWnd, static_cast<UINT>(Number(argv[3])), Number(argv[4]), static_cast<LPARAM>(Number(argv[5]))) ? 0 : 1;
    }
    if (command == L"rect") {
        HWND hWnd = FindWindowW(nullptr, name);
        RECT rc = {};
        if (hWnd == nullptr || !GetWindowRect(hWnd, &rc))
            return 1;
        std::printf("%ld %ld %ld %ld\n", rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        return 0;
    }
    if (command == L"wait") {
        const DWORD timeout = argc > 3 ? static_cast<DWORD>(Number(argv[3]) * 1000) : 30000;
        const DWORD start = GetTickCount();
        for (;;) {
            HWND hWnd = FindWindowW(nullptr, name);
            DWORD_PTR result = 0;
            if (hWnd != nullptr && SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result))
                return 0;
            if (GetTickCount() - start >= timeout)
                return 1;
            Sleep(10);
        }
    }
    return 2;
}
