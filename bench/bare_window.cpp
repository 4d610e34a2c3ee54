// The smallest resident window program: one hidden window and a message loop. The benchmarks
// start, idle and stop it exactly as they do Bixo.exe, so what Wine itself costs can be told
// from what the program adds.
#include <windows.h>

static LRESULT CALLBACK BareWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, LPWSTR, int)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &BareWndProc;
    wc.hInstance = hInstance;
    wc.lpszClassName = L"BareWindowClass";
    RegisterClassW(&wc);
    CreateWindowExW(0, wc.lpszClassName, L"Bare_window", WS_OVERLAPPEDWINDOW, -100, -100, 0, 0, nullptr, nullptr,
                    hInstance, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
