#include "KBHook.h"

HWND ScanHook::s_hwndTarget = nullptr;
HHOOK ScanHook::s_hHook = nullptr;

BOOL ScanHook::SetHook(HWND hWndTarget, HINSTANCE hModule)
{
    s_hwndTarget = hWndTarget;
    if (s_hHook != nullptr)
        UnHook();   // one hook per process
    s_hHook = ::SetWindowsHookExW(WH_KEYBOARD_LL, &ScanHook::LowLevelKeyboardProc, hModule, 0);
    return s_hHook != nullptr;
}

BOOL ScanHook::UnHook()
{
    BOOL bResult = ::UnhookWindowsHookEx(s_hHook);
    s_hHook = nullptr;
    return bResult;
}

LRESULT CALLBACK ScanHook::LowLevelKeyboardProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    // Post and pass on, nothing else: this runs in the path of every key of the session.
    const KBDLLHOOKSTRUCT* pKey = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    ::PostMessageW(s_hwndTarget, WM_SCANHOOK_EVENT, pKey->flags, static_cast<LPARAM>(pKey->scanCode));
    return ::CallNextHookEx(s_hHook, nCode, wParam, lParam);
}

BOOL CKBHook::Start(HWND hWndTarget, UINT)
{
    if (m_scanHook.SetHook(hWndTarget, ::GetModuleHandleW(nullptr)))
        m_bHooked = TRUE;
    return m_bHooked;
}

BOOL CKBHook::Stop()
{
    m_bHooked = FALSE;
    return m_scanHook.UnHook();
}
