// Holder of the notebook maker's policy library, loaded while static objects are built.
#pragma once
#include <windows.h>

#define POLICY_BUFFER_SIZE 80
#define POLICY_KEEP_HOTKEY_OFFSET 4
#define POLICY_KEEP_HOTKEY_VALUE 0x27

class CPolicyLoader
{
public:
    CPolicyLoader();
    ~CPolicyLoader();
    CPolicyLoader(const CPolicyLoader&) = delete;
    CPolicyLoader& operator=(const CPolicyLoader&) = delete;

    // 0 when the library or its export is missing; otherwise what the export returns.
    int GetPolicy();
    BOOL KeepsHotKeyOnAtQuit() const { return m_byPolicy[POLICY_KEEP_HOTKEY_OFFSET] == POLICY_KEEP_HOTKEY_VALUE; }

    BYTE m_byPolicy[POLICY_BUFFER_SIZE] = {};   // first member: the object's address is the buffer's
    HMODULE m_hModule = nullptr;
    int (*m_pfnGetPolicy)(BYTE* pbyPolicy) = nullptr;
    DWORD m_dwLastError = 0;
};

extern CPolicyLoader g_PolicyLoader;
