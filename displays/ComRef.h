// A COM interface pointer that the scope owns: released once, when the scope ends.
#pragma once
#include <unknwn.h>

template <class T>
class ComRef
{
public:
    ComRef() = default;
    ~ComRef() { Reset(); }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For an out parameter: releases what is held first.
    T** operator&() { Reset(); return &m_p; }
    void** AsVoid() { Reset(); return reinterpret_cast<void**>(&m_p); }
    T* Detach() { T* p = m_p; m_p = nullptr; return p; }
    void Reset()
    {
        if (m_p != nullptr) {
            m_p->Release();
            m_p = nullptr;
        }
    }

private:
    T* m_p = nullptr;
};
