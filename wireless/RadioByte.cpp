#include "RadioByte.h"
#include "BixoIoCtl.h"

static BYTE ReadRadioByte()
{
    BYTE byStatus = 0;
    GetNameSpace(NAMESPACE_WIRELESS, &byStatus);
    return byStatus;
}

BOOL Is2SecFlagSet()
{
    return (ReadRadioByte() & WIRELESS_BIT_2SEC) ? TRUE : FALSE;
}

void SetFlightModeFlag()
{
    SetNameSpace(NAMESPACE_WIRELESS, static_cast<BYTE>(ReadRadioByte() | WIRELESS_BIT_SW));
}

void Clear2SecFlag()
{
    SetNameSpace(NAMESPACE_WIRELESS, static_cast<BYTE>(ReadRadioByte() & ~WIRELESS_BIT_2SEC));
}
