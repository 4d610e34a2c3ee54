// The low-level keyboard hook: it posts every key event to the main window and passes it on.
#pragma once
#include <windows.h>

// WM_USER + 0x1000: posted for every key event; wParam the hook's whole flags word,
// lParam the hardware scan code.
#define WM_SCANHOOK_EVENT (WM_USER + 0x1000)

class ScanHook
{
public:
    ScanHook() = default;
    virtual ~ScanHook() = default;   // leaves an installed hook in place

    BOOL SetHook(HWND hWndTarget, HINSTANCE hModule);
    BOOL UnHook();
    static LRESULT CALLBACK LowLevelKeyboardProc(int nCode, WPARAM wParam, LPARAM lParam);

    static HWND s_hwndTarget;
    static HHOOK s_hHook;
};

class CKBHook
{
public:
    CKBHook() = default;

    BOOL Start(HWND hWndTarget, UINT nMessage);
    BOOL Stop();
    BOOL IsHooked() const { return m_bHooked; }

    ScanHook m_scanHook;
    BOOL m_bHooked = FALSE;   // read directly by the quit sequence and the log-off handling
};

extern CKBHook g_KBHook;
