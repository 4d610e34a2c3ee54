// Small helpers for unit tests that make real windows: a message pump and waits.
#pragma once
#include <windows.h>
#include <chrono>

namespace unit {

using Ms = std::chrono::milliseconds;

void Pump(Ms duration);
template <class Pred> bool PumpUntil(Pred pred, Ms timeout = Ms(3000))
{
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Pump(Ms(2));
    }
    return true;
}

} // namespace unit
