// The brightness display.
#pragma once
#include "afxwin.h"
#include "resource.h"

#ifndef IDD_BRIGHTNESS_UI
#define IDD_BRIGHTNESS_UI 231
#endif

class CBrightness_UI : public CDialog
{
public:
    explicit CBrightness_UI(CWnd* pParent = nullptr) : CDialog(IDD_BRIGHTNESS_UI, pParent) {}
    int ShowBrightnessUI(int nShow, BOOL bUp);
};
