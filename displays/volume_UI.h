// The volume display.
#pragma once
#include "afxwin.h"
#include "resource.h"

#ifndef IDD_VOLUME_UI
#define IDD_VOLUME_UI 263
#endif

class Cvolume_UI : public CDialog
{
public:
    explicit Cvolume_UI(CWnd* pParent = nullptr) : CDialog(IDD_VOLUME_UI, pParent) {}
    BOOL ShowVolumeUI(int nShow, BOOL bUp);
    BOOL ToggleMute();
    void SetPlaySound(BOOL bPlay) { m_bPlaySound = bPlay; }

    BOOL m_bPlaySound = TRUE;
};
