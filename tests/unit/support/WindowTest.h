// Small helpers for unit tests that make real windows: a message pump and waits.
#pragma once
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>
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

// GDI+ for the whole test program, as the program itself starts it at start-up.
class GdiplusEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

private:
    ULONG_PTR m_token = 0;
};

} // namespace unit
