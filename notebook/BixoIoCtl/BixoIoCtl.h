// The notebook maker's hotkey driver library (linked at load time).
#pragma once
#include <windows.h>

#ifdef BIXOIOCTL_EXPORTS
#define BIXOIOCTL_API extern "C" __declspec(dllexport)
#else
#define BIXOIOCTL_API extern "C" __declspec(dllimport)
#endif

BIXOIOCTL_API int EnableHotKey(int nEnable);
BIXOIOCTL_API int GetNameSpace(int nIndex, BYTE* pbyValue);
BIXOIOCTL_API int SetNameSpace(int nIndex, BYTE byValue);
