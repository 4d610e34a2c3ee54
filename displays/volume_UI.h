// The volume display: steps the master volume along 13 levels, switches mute, and shows the
// level as a layered picture for two seconds, with a click at chosen steps.
#pragma once
#include "LayeredPngDialog.h"
#include "resource.h"
#include <mmdeviceapi.h>
#include <devicetopology.h>

#ifndef IDD_VOLUME_UI
#define IDD_VOLUME_UI 263
#endif

#define VOLUME_LEVEL_COUNT 13
#define VOLUME_AUTOHIDE_PERIOD 2000

// By level: the volume number, and the pictures of the down and the up set.
inline constexpr int g_nVolumeNumber[VOLUME_LEVEL_COUNT] = {
    0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 100,
};
inline constexpr UINT g_nVolumeDownPng[VOLUME_LEVEL_COUNT] = {
    IDR_PNG_VOLUME_DOWN_0, IDR_PNG_VOLUME_DOWN_1, IDR_PNG_VOLUME_DOWN_2, IDR_PNG_VOLUME_DOWN_3,
    IDR_PNG_VOLUME_DOWN_4, IDR_PNG_VOLUME_DOWN_5, IDR_PNG_VOLUME_DOWN_6, IDR_PNG_VOLUME_DOWN_7,
    IDR_PNG_VOLUME_DOWN_8, IDR_PNG_VOLUME_DOWN_9, IDR_PNG_VOLUME_DOWN_10, IDR_PNG_VOLUME_DOWN_11,
    IDR_PNG_VOLUME_DOWN_12,
};
inline constexpr UINT g_nVolumeUpPng[VOLUME_LEVEL_COUNT] = {
    IDR_PNG_VOLUME_UP_0, IDR_PNG_VOLUME_UP_1, IDR_PNG_VOLUME_UP_2, IDR_PNG_VOLUME_UP_3,
    IDR_PNG_VOLUME_UP_4, IDR_PNG_VOLUME_UP_5, IDR_PNG_VOLUME_UP_6, IDR_PNG_VOLUME_UP_7,
    IDR_PNG_VOLUME_UP_8, IDR_PNG_VOLUME_UP_9, IDR_PNG_VOLUME_UP_10, IDR_PNG_VOLUME_UP_11,
    IDR_PNG_VOLUME_UP_12,
};

// The steps that click while a volume key is held: (level before, level after).
struct VolumeStep { int from; int to; };
inline constexpr VolumeStep g_HeldKeyClicks[] = { {5, 6}, {7, 6}, {11, 12} };

// Where a volume stands on the scale: the first level whose number is at or above it, or
// VOLUME_LEVEL_COUNT for a volume above the top.
int VolumePosition(int nVolume);
// The level one step up or down from a position, kept within 0 to 12.
int NextVolumeLevel(int nPosition, BOOL bUp);
// Whether a step from level nCur to level nNext clicks.
BOOL IsClickDue(BOOL bPlaySound, int nCur, int nNext);

// The click: full level, or 12 dB quieter; each plays on a worker thread of its own.
UINT ThreadSound(LPVOID pParam);
UINT ThreadSound_12db(LPVOID pParam);

class Cvolume_UI : public CLayeredPngDialog
{
    DECLARE_DYNAMIC(Cvolume_UI)
public:
    explicit Cvolume_UI(CWnd* pParent = nullptr) : CLayeredPngDialog(IDD_VOLUME_UI, pParent) {}

    BOOL ShowVolumeUI(int nShow, BOOL bUp);
    BOOL ToggleMute();
    void SetPlaySound(BOOL bPlay) { m_bPlaySound = bPlay; }
    BOOL ShowVolumeLevel(BOOL bUp);
    int GetVolumeVista();
    int GetNextVolumeVista(BOOL bUp);

    CWinThread* StartThreadSound();
    BOOL IsMultiJackEndpoint(EDataFlow flow, DWORD dwStateMask);
    HRESULT GetJackDescription(IMMDevice* pDevice, IKsJackDescription** ppJackDesc);

    int m_nVolumeNumber = 0;
    BOOL m_bPlaySound = TRUE;

protected:
    void DoDataExchange(CDataExchange*) override {}
    LPCWSTR GetWindowTitle() const override { return L"Volume_control_window"; }
    UINT GetAutoHidePeriod() const override { return VOLUME_AUTOHIDE_PERIOD; }
    void InitOnCreate() override;

    DECLARE_MESSAGE_MAP()
};
