// The brightness display: reads the display's brightness back through WMI, maps it onto one
// of 12 levels with the level library's thresholds, and shows that level for two seconds.
#pragma once
#include "LayeredPngDialog.h"
#include "resource.h"
#include <wbemidl.h>

#define BRIGHTNESS_LEVEL_COUNT 12
#define BRIGHTNESS_AUTOHIDE_PERIOD 2000

// Pictures by level, down set (Fn+F7) and up set (Fn+F8). Entry 12 is never shown.
inline constexpr UINT g_nBrightnessDownPng[BRIGHTNESS_LEVEL_COUNT + 1] = {
    IDR_PNG_BRIGHTNESS_DOWN_0, IDR_PNG_BRIGHTNESS_DOWN_1, IDR_PNG_BRIGHTNESS_DOWN_2, IDR_PNG_BRIGHTNESS_DOWN_3,
    IDR_PNG_BRIGHTNESS_DOWN_4, IDR_PNG_BRIGHTNESS_DOWN_5, IDR_PNG_BRIGHTNESS_DOWN_6, IDR_PNG_BRIGHTNESS_DOWN_7,
    IDR_PNG_BRIGHTNESS_DOWN_8, IDR_PNG_BRIGHTNESS_DOWN_9, IDR_PNG_BRIGHTNESS_DOWN_10, IDR_PNG_BRIGHTNESS_DOWN_11,
    IDR_PNG_BRIGHTNESS_DOWN_12,
};
inline constexpr UINT g_nBrightnessUpPng[BRIGHTNESS_LEVEL_COUNT + 1] = {
    IDR_PNG_BRIGHTNESS_UP_0, IDR_PNG_BRIGHTNESS_UP_1, IDR_PNG_BRIGHTNESS_UP_2, IDR_PNG_BRIGHTNESS_UP_3,
    IDR_PNG_BRIGHTNESS_UP_4, IDR_PNG_BRIGHTNESS_UP_5, IDR_PNG_BRIGHTNESS_UP_6, IDR_PNG_BRIGHTNESS_UP_7,
    IDR_PNG_BRIGHTNESS_UP_8, IDR_PNG_BRIGHTNESS_UP_9, IDR_PNG_BRIGHTNESS_UP_10, IDR_PNG_BRIGHTNESS_UP_11,
    IDR_PNG_BRIGHTNESS_UP_12,
};

// The level of a brightness: the first threshold at or above it, else the last level.
int BrightnessLevel(const int (&nThresholds)[BRIGHTNESS_LEVEL_COUNT], int nBrightness);

class CBrightness_UI : public CLayeredPngDialog
{
    DECLARE_DYNAMIC(CBrightness_UI)
public:
    explicit CBrightness_UI(CWnd* pParent = nullptr) : CLayeredPngDialog(IDD_BRIGHTNESS_UI, pParent) {}
    ~CBrightness_UI() override;

    int ShowBrightnessUI(int nShow, BOOL bUp);
    BOOL ShowBrightnessLevel(BOOL bUp);
    int WMI_GetBrightnessVista();
    int QueryCurrentBrightness();
    void LoadBrightnessLevels();
    HRESULT InitWmi();
    void ReleaseWmi();

    IWbemServices* m_pWbemServices = nullptr;
    IWbemLocator* m_pWbemLocator = nullptr;
    IEnumWbemClassObject* m_pWbemEnum = nullptr;
    IWbemClassObject* m_pWbemObject = nullptr;
    int m_nBrightnessLevels[BRIGHTNESS_LEVEL_COUNT] = {};

protected:
    void DoDataExchange(CDataExchange*) override {}
    LPCWSTR GetWindowTitle() const override { return L"Brightness_control_window"; }
    UINT GetAutoHidePeriod() const override { return BRIGHTNESS_AUTOHIDE_PERIOD; }
    void InitOnCreate() override;
    void InitBeforePlacement() override;
    void InitAfterPlacement() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
    void OnClose() { Default(); }

private:
    BOOL m_bComInitialized = FALSE;   // the CoInitialize of the current connection awaits its match

    DECLARE_MESSAGE_MAP()
};
