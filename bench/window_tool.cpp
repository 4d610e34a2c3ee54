// What tools/bench needs of a window from the shell, without the test harness (whose start
// ends a running instance of the program):
//   window_tool wait TITLE    waits up to 30 s until a window so titled exists and its thread answers
//   window_tool close TITLE   asks that window to close
#include <windows.h>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const wchar_t* title = argv[2];
    if (wcscmp(argv[1], L"close") == 0) {
        HWND hWnd = FindWindowW(nullptr, title);
        return hWnd != nullptr && PostMessageW(hWnd, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(10)) {
        HWND hWnd = FindWindowW(nullptr, title);
        DWORD_PTR result = 0;
        if (hWnd != nullptr && SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result))
            return 0;
    }
    return 1;
}
