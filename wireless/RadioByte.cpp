/*
 * Turns the driver's name-space calls into flag helpers built on ReadRadioByte; the two that
 * change a flag pass the result to WriteRadioByte, so the other seven bits survive.
 */
#include "RadioByte.h"
#include "BixoIoCtl.h"

BYTE ReadRadioByte()
{
    BYTE byStatus = 0;
    GetNameSpace(NAMESPACE_WIRELESS, &byStatus);
    return byStatus;
}

void WriteRadioByte(BYTE byValue)
{
    SetNameSpace(NAMESPACE_WIRELESS, byValue);
}

BOOL Is2SecFlagSet()
{
    return (ReadRadioByte() & WIRELESS_BIT_2SEC) ? TRUE : FALSE;
}

void SetFlightModeFlag()
{
    WriteRadioByte(static_cast<BYTE>(ReadRadioByte() | WIRELESS_BIT_SW));
}

void Clear2SecFlag()
{
    WriteRadioByte(static_cast<BYTE>(ReadRadioByte() & ~WIRELESS_BIT_2SEC));
}
