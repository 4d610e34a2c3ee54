// The wireless backdrop, which holds the wireless panel.
#pragma once
#include "afxwin.h"
#include "resource.h"

#ifndef IDD_WIRELESS_BACKGROUND
#define IDD_WIRELESS_BACKGROUND 291
#endif

#define NAV_KEY_LEFT  200
#define NAV_KEY_RIGHT 201
#define NAV_KEY_ENTER 202

class CWireless_background : public CDialog
{
public:
    explicit CWireless_background(CWnd* pParent = nullptr) : CDialog(IDD_WIRELESS_BACKGROUND, pParent) {}
    void ShowPanel(int nShow);
    void Navigate(int nKey);
    BOOL Is3GSku();
    void Reposition(int x, int y);
};
