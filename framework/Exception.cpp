/*
 * Raises the framework's exceptions through plain functions that do not return.
 */
#include "Exception.h"

void AfxThrowArchiveException(int cause)
{
    throw CArchiveException(cause);
}

void AfxThrowMemoryException()
{
    throw CMemoryException();
}

void AfxThrowInvalidArgException()
{
    throw CInvalidArgException();
}
