// The notebook maker's level library: master volume and mute, and the brightness thresholds.
#pragma once
#include <windows.h>

#ifdef NEWEROSAPI_EXPORTS
#define NEWEROSAPI_API extern "C" __declspec(dllexport)
#else
#define NEWEROSAPI_API extern "C" __declspec(dllimport)
#endif

NEWEROSAPI_API int GetVolumnVista();
NEWEROSAPI_API int SetVolumnVista(int nVolume);
NEWEROSAPI_API int GetMuteVista();
NEWEROSAPI_API int SetMuteVista(int nMute);
NEWEROSAPI_API int WMI_GetBrightnessSetVista(int nLevel);
