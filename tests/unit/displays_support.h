// What the display tests share: GDI+ for the test program, a COM apartment per test, the
// program's pictures for comparison, and the trace lines of this process.
#pragma once
#include "LayeredPngDialog.h"
#include "Harness.h"
#include "WindowTest.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace displays_test {

using unit::GdiplusEnvironment;

// The pixels of a bitmap as 32-bit ARGB, row by row; empty when it cannot be read.
inline std::vector<DWORD> Pixels(Gdiplus::Bitmap* pBitmap)
{
    std::vector<DWORD> pixels;
    if (pBitmap == nullptr)
        return pixels;
    Gdiplus::Rect all(0, 0, static_cast<INT>(pBitmap->GetWidth()), static_cast<INT>(pBitmap->GetHeight()));
    Gdiplus::BitmapData data = {};
    if (all.Width == 0 || pBitmap->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return pixels;
    pixels.resize(static_cast<size_t>(all.Width) * static_cast<size_t>(all.Height));
    for (int y = 0; y < all.Height; ++y)
        memcpy(&pixels[static_cast<size_t>(y) * static_cast<size_t>(all.Width)],
               static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
               static_cast<size_t>(all.Width) * 4);
    pBitmap->UnlockBits(&data);
    return pixels;
}

// Whether a bitmap is picture id of the program's resources, pixel for pixel.
inline bool IsPicture(Gdiplus::Bitmap* pBitmap, UINT id)
{
    Gdiplus::Bitmap* pExpected = nullptr;
    if (!CLayeredPngDialog::LoadPngResource(id, L"PNG", &pExpected))
        return false;
    std::vector<DWORD> expected = Pixels(pExpected);
    delete pExpected;
    return !expected.empty() && Pixels(pBitmap) == expected;
}

// The trace lines of this process, as they come from the debugger output stream.
class Trace
{
public:
    Trace() { m_capture.FilterPid(::GetCurrentProcessId()); }
    // Waits for a line that ends everything written so far, then hands out the lines.
    std::vector<std::string> Lines()
    {
        const std::string marker = "-- end of lines " + std::to_string(++m_marks) + " --";
        ::OutputDebugStringA(marker.c_str());
        m_capture.WaitForLine(marker);
        std::vector<std::string> lines = m_capture.Lines();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.rfind("-- end of lines ", 0) == 0; }),
                    lines.end());
        return lines;
    }
    size_t Count(const std::string& line) { auto l = Lines(); return static_cast<size_t>(std::count(l.begin(), l.end(), line)); }
    void Clear() { Lines(); m_capture.Clear(); }

private:
    harness::DebugCapture m_capture;
    int m_marks = 0;
};

// A window titled as the main window, recording each WM_KB_RESTART, when it came and whether
// a given display was still visible then.
class FakeMainWindow
{
public:
    explicit FakeMainWindow(const HWND* phWndDisplay = nullptr) : m_phWndDisplay(phWndDisplay)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &WndProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DisplaysTestMain";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"Bixo_Main_window", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                   wc.hInstance, this);
    }
    ~FakeMainWindow() { ::DestroyWindow(m_hWnd); }
    FakeMainWindow(const FakeMainWindow&) = delete;
    FakeMainWindow& operator=(const FakeMainWindow&) = delete;

    HWND Handle() const { return m_hWnd; }

    int m_nRestarts = 0;
    bool m_bDisplayVisibleAtRestart = false;
    std::chrono::steady_clock::time_point m_lastRestart;

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA,
                                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* pThis = reinterpret_cast<FakeMainWindow*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (message == WM_KB_RESTART && pThis != nullptr) {
            ++pThis->m_nRestarts;
            pThis->m_lastRestart = std::chrono::steady_clock::now();
            pThis->m_bDisplayVisibleAtRestart =
                pThis->m_phWndDisplay != nullptr && ::IsWindowVisible(*pThis->m_phWndDisplay) != FALSE;
            return 0;
        }
        return ::DefWindowProcW(hWnd, message, wParam, lParam);
    }

    const HWND* m_phWndDisplay;
    HWND m_hWnd = nullptr;
};

// This thread's single-threaded apartment for the length of a test.
class Apartment
{
public:
    Apartment() : m_hr(::CoInitialize(nullptr)) {}
    ~Apartment()
    {
        if (SUCCEEDED(m_hr))
            ::CoUninitialize();
    }
    HRESULT Result() const { return m_hr; }

    // TRUE when this thread's apartment has been entered exactly once: after one
    // CoUninitialize the thread is outside COM, and entering again starts afresh.
    static bool EnteredOnce()
    {
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        if (FAILED(::CoGetApartmentType(&type, &qualifier)))
            return false;
        ::CoUninitialize();
        bool bOnce = FAILED(::CoGetApartmentType(&type, &qualifier));
        HRESULT hr = ::CoInitialize(nullptr);   // gives the count back what was taken
        return bOnce && hr == S_OK;
    }

private:
    HRESULT m_hr;
};

} // namespace displays_test
