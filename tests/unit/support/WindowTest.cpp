/*
 * Dispatches the calling thread's window messages for a given time, with at least one pass even
 * when that time is zero.
 */
#include "WindowTest.h"

namespace unit {

void Pump(Ms duration)
{
    auto end = std::chrono::steady_clock::now() + duration;
    do {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // Each wait lasts at most 5 ms and ends early when input arrives.
        auto left = std::chrono::duration_cast<Ms>(end - std::chrono::steady_clock::now()).count();
        if (left > 0)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left < 5 ? left : 5), QS_ALLINPUT);
    } while (std::chrono::steady_clock::now() < end);
}

} // namespace unit
