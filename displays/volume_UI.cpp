/*
 * Turns a volume key into one step on a 13-level scale, with its click, its picture and the new
 * system volume. The level is read from the system each time; m_nVolumeNumber only carries the
 * target from GetNextVolumeVista to ShowVolumeLevel. m_bPlaySound, set at creation or through
 * SetPlaySound, is used up by the next step.
 */
#include "volume_UI.h"
#include "NewerOsAPI.h"

IMPLEMENT_DYNAMIC(Cvolume_UI, CLayeredPngDialog)

// The layered design's WM_CREATE and WM_TIMER come from the base's map.
BEGIN_MESSAGE_MAP(Cvolume_UI, CLayeredPngDialog)
END_MESSAGE_MAP()

int VolumePosition(int nVolume)
{
    // A volume of 30 gives 4, the level of 32; 101 gives 13, one past the tables.
    for (int i = 0; i < VOLUME_LEVEL_COUNT; ++i) {
        if (g_nVolumeNumber[i] >= nVolume)
            return i;
    }
    return VOLUME_LEVEL_COUNT;
}

int NextVolumeLevel(int nPosition, BOOL bUp)
{
    // From volume 30, at position 4, up leads to 5 (volume 40) and down to 3 (volume 24). Above
    // 100 the position is 13, so a step down lands on 12.
    int nNext = bUp ? nPosition + 1 : nPosition - 1;
    if (nNext > VOLUME_LEVEL_COUNT - 1)
        nNext = VOLUME_LEVEL_COUNT - 1;
    if (nNext < 0)
        nNext = 0;
    return nNext;
}

BOOL IsClickDue(BOOL bPlaySound, int nCur, int nNext)
{
    if (bPlaySound)
        return TRUE;
    // The direction counts: 5 to 6 clicks, 6 to 5 does not.
    for (const VolumeStep& step : g_HeldKeyClicks) {
        if (step.from == nCur && step.to == nNext)
            return TRUE;
    }
    return FALSE;
}

void Cvolume_UI::InitOnCreate()
{
    m_bPlaySound = TRUE;
    m_nVolumeNumber = 0;
}

int Cvolume_UI::GetVolumeVista()
{
    int nLevel = VolumePosition(::GetVolumnVista());
    // Position 13 has no table entry, so it must be cut to 12 before indexing.
    if (nLevel > VOLUME_LEVEL_COUNT - 1)
        nLevel = VOLUME_LEVEL_COUNT - 1;
    Trace(L"GetVolumeVista CurrentVolumeNumber: %d\tCurrentVolumeLevel: %d\n", g_nVolumeNumber[nLevel], nLevel);
    return nLevel;
}

int Cvolume_UI::GetNextVolumeVista(BOOL bUp)
{
    int nNext = NextVolumeLevel(VolumePosition(::GetVolumnVista()), bUp);
    m_nVolumeNumber = g_nVolumeNumber[nNext];
    Trace(L"GetVolumeVista NextVolumeNumber: %d\tNextVolumeLevel: %d\n", m_nVolumeNumber, nNext);
    return nNext;
}

BOOL Cvolume_UI::ShowVolumeLevel(BOOL bUp)
{
    // Both levels are read before SetVolumnVista, so the pair describes the step about to be made.
    int nCur = GetVolumeVista();
    int nNext = GetNextVolumeVista(bUp);
    if (IsClickDue(m_bPlaySound, nCur, nNext))
        StartThreadSound();
    m_bPlaySound = FALSE;
    LoadPngBackground(bUp ? g_nVolumeUpPng[nNext] : g_nVolumeDownPng[nNext]);
    ::SetVolumnVista(m_nVolumeNumber);
    RenderLayered(255);
    return TRUE;
}

BOOL Cvolume_UI::ShowVolumeUI(int nShow, BOOL bUp)
{
    BOOL bWasVisible = IsWindowVisible();
    if (nShow == 0) {
        KillTimer(AUTOHIDE_TIMER_ID);
        ShowWindow(SW_HIDE);
        return bWasVisible;
    }
    if (::GetMuteVista() != 0)
        ::SetMuteVista(0);
    ShowVolumeLevel(bUp);
    RestartAutoHideTimer();
    ShowWindow(SW_SHOW);
    return bWasVisible;
}

BOOL Cvolume_UI::ToggleMute()
{
    BOOL bWasVisible = IsWindowVisible();
    // Taken before the switch, since it decides between the level and the mute picture. Unmuting
    // clicks whatever m_bPlaySound says, and leaves that flag as it was.
    int nWasMuted = ::GetMuteVista();
    ::SetMuteVista(::GetMuteVista() == 0 ? 1 : 0);
    UINT nPicture;
    if (nWasMuted != 0) {
        int nLevel = GetVolumeVista();
        StartThreadSound();
        nPicture = g_nVolumeUpPng[nLevel];
    } else {
        nPicture = IDR_PNG_VOLUME_MUTE;
    }
    LoadPngBackground(nPicture);
    RenderLayered(255);
    RestartAutoHideTimer();
    ShowWindow(SW_SHOW);
    return bWasVisible;
}
