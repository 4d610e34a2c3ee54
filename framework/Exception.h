// The framework's exceptions. They are thrown by value and caught by reference:
//     catch (const CArchiveException& e) { if (e.m_cause == CArchiveException::endOfFile) ... }
// The archive layer (memory file and archive) and the collections raise them, and so do the
// registry wrapper's archive values; the program's own functions catch or pass them as their
// callers expect.
#pragma once
#include "Object.h"

class CException : public CObject
{
public:
    CException() = default;
    CException(const CException&) : CObject() {}
    CException& operator=(const CException&) { return *this; }
};

class CArchiveException : public CException
{
public:
    enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema, bufferFull };

    explicit CArchiveException(int cause = none) : m_cause(cause) {}
    int m_cause;
};

class CMemoryException : public CException
{
};

class CInvalidArgException : public CException
{
};

[[noreturn]] void AfxThrowArchiveException(int cause);
[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowInvalidArgException();
