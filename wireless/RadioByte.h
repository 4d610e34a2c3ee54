// The notebook's radio byte: index 187 of the hotkey driver's name space. Never cached:
// every question reads it again, every change writes it back with one bit changed.
#pragma once
#include <windows.h>

#define NAMESPACE_WIRELESS 187

#define WIRELESS_BIT_WIFI    0x01
#define WIRELESS_BIT_BT      0x02
#define WIRELESS_BIT_2       0x04   // not ours: carried back as read
#define WIRELESS_BIT_3       0x08   // not ours: carried back as read
#define WIRELESS_BIT_SW      0x10   // flight mode on
#define WIRELESS_BIT_2SEC    0x20   // request to start in flight mode
#define WIRELESS_BIT_3G      0x40
#define WIRELESS_BIT_3G_SKU  0x80   // the machine has a 3G radio

// Switch ids: also the panel's button ids and focus values. Ids 1 and 2 name bits 1 and 0.
#define SWITCH_BT       1
#define SWITCH_WIFI     2
#define SWITCH_3G       3
#define SWITCH_FLYMODE  4

struct SwitchBit
{
    int nId;
    BYTE byMask;
};

constexpr SwitchBit kSwitchBits[] = {
    { SWITCH_BT,      WIRELESS_BIT_BT },
    { SWITCH_WIFI,    WIRELESS_BIT_WIFI },
    { SWITCH_3G,      WIRELESS_BIT_3G },
    { SWITCH_FLYMODE, WIRELESS_BIT_SW },
};

// The bit of a switch id; 0 for a value that names no switch.
constexpr BYTE SwitchMask(int nType)
{
    for (const SwitchBit& bit : kSwitchBits) {
        if (bit.nId == nType)
            return bit.byMask;
    }
    return 0;
}

// One reading of the byte from the driver (0 when the driver leaves it untouched), and one write.
BYTE ReadRadioByte();
void WriteRadioByte(BYTE byValue);

BOOL Is2SecFlagSet();
void SetFlightModeFlag();
void Clear2SecFlag();
