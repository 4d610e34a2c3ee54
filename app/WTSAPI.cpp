#include "WTSAPI.h"
#include "LibraryPath.h"

BOOL CWTSAPI::Load()
{
    Unload();
    // A system library: it is taken from the system folder only.
    m_hModule = LoadSystemLibrary(L"wtsapi32.dll");
    if (m_hModule == nullptr)
        return FALSE;
    m_pfnWTSRegisterSessionNotification = reinterpret_cast<BOOL (WINAPI*)(HWND, DWORD)>(
        reinterpret_cast<void*>(::GetProcAddress(m_hModule, "WTSRegisterSessionNotification")));
    m_pfnWTSUnRegisterSessionNotification = reinterpret_cast<BOOL (WINAPI*)(HWND)>(
        reinterpret_cast<void*>(::GetProcAddress(m_hModule, "WTSUnRegisterSessionNotification")));
    return TRUE;
}

void CWTSAPI::Unload()
{
    if (m_hModule == nullptr)
        return;
    ::FreeLibrary(m_hModule);
    m_hModule = nullptr;
    m_pfnWTSRegisterSessionNotification = nullptr;
    m_pfnWTSUnRegisterSessionNotification = nullptr;
}

int ClassifyOSVersion(const OSVERSIONINFOEXW& v)
{
    if (v.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (v.dwMajorVersion <= 4)
            return 0;
        if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0)
            return 6;
        if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1)
            return 7;
        return -1;
    }
    if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && v.dwMajorVersion == 4) {
        // The second character decides: with minor version 0, " C" gives 2.
        WCHAR letter = v.szCSDVersion[1];
        switch (v.dwMinorVersion) {
        case 0: return letter == L'C' ? 2 : 1;
        case 10: return letter == L'A' ? 4 : 3;
        case 90: return 5;
        default: return -1;
        }
    }
    return -1;
}

int GetOSVersion()
{
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version))) {
        // The shorter record is a prefix of the extended one and holds every field the
        // classification reads.
        version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (!::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)))
            return -1;
    }
    return ClassifyOSVersion(version);
}
