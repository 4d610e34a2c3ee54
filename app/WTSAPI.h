// Run-time binding of the session-notification functions of "wtsapi32.dll": a local object
// loads the library, serves one call and releases it again.
#pragma once
#include <windows.h>

class CWTSAPI
{
public:
    CWTSAPI() = default;
    virtual ~CWTSAPI() { Unload(); }
    CWTSAPI(const CWTSAPI&) = delete;
    CWTSAPI& operator=(const CWTSAPI&) = delete;

    BOOL Load();
    void Unload();

    BOOL (WINAPI* m_pfnWTSRegisterSessionNotification)(HWND hWnd, DWORD dwFlags) = nullptr;
    BOOL (WINAPI* m_pfnWTSUnRegisterSessionNotification)(HWND hWnd) = nullptr;
    HMODULE m_hModule = nullptr;
};

// The running Windows version as a small code: 0 NT 4.0 and older, 6 Windows 2000, 7 XP,
// 1 Windows 95, 2 Windows 95 OSR2, 3 Windows 98, 4 Windows 98 SE, 5 Windows Me, -1 any other.
int GetOSVersion();
// The classification itself, over a filled version record.
int ClassifyOSVersion(const OSVERSIONINFOEXW& version);
