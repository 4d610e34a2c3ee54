// The notebook's radio byte: index 187 of the hotkey driver's name space. Never cached:
// every question reads it again, every change writes it back with one bit changed.
#pragma once
#include <windows.h>

#define NAMESPACE_WIRELESS 187

#define WIRELESS_BIT_WIFI    0x01
#define WIRELESS_BIT_BT      0x02
#define WIRELESS_BIT_2       0x04
#define WIRELESS_BIT_3       0x08
#define WIRELESS_BIT_SW      0x10   // flight mode on
#define WIRELESS_BIT_2SEC    0x20   // request to start in flight mode
#define WIRELESS_BIT_3G      0x40
#define WIRELESS_BIT_3G_SKU  0x80   // the machine has a 3G radio

#define SWITCH_BT       1
#define SWITCH_WIFI     2
#define SWITCH_3G       3
#define SWITCH_FLYMODE  4

BOOL Is2SecFlagSet();
void SetFlightModeFlag();
void Clear2SecFlag();
