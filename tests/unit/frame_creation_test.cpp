// The start-up when the main window's creation fails after the frame object was built: the
// frame is deleted exactly once, by the framework when its window existed, else by the start-up.
#include "BixoApp.h"
#include "Harness.h"
#include <objidl.h>
#include <gdiplus.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdlib>
#include <new>

// Every allocation and delete of this test program passes through here. While deletes are
// watched, a deleted block is held back instead of freed, so that a second delete of it is
// counted instead of corrupting the heap, and the object's memory stays readable.
namespace {

struct HeldBlock
{
    void* p;
    int nDeletes;
};

constexpr size_t kMaxHeld = 8192;
HeldBlock g_held[kMaxHeld];
size_t g_nHeld = 0;
bool g_bWatching = false;
std::atomic_flag g_lock = ATOMIC_FLAG_INIT;

struct HeapLock
{
    HeapLock() { while (g_lock.test_and_set(std::memory_order_acquire)) {} }
    ~HeapLock() { g_lock.clear(std::memory_order_release); }
};

void Release(void* p)
{
    if (p == nullptr)
        return;
    {
        HeapLock lock;
        if (g_bWatching) {
            for (size_t i = 0; i < g_nHeld; ++i) {
                if (g_held[i].p == p) {
                    ++g_held[i].nDeletes;
                    return;
                }
            }
            if (g_nHeld < kMaxHeld) {
                g_held[g_nHeld++] = { p, 1 };
                return;
            }
        }
    }
    std::free(p);
}

} // namespace

void* operator new(std::size_t n)
{
    void* p = std::malloc(n != 0 ? n : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n != 0 ? n : 1); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }

namespace {

class DeleteWatch
{
public:
    DeleteWatch()
    {
        HeapLock lock;
        g_nHeld = 0;
        g_bWatching = true;
    }
    ~DeleteWatch()
    {
        size_t n;
        {
            HeapLock lock;
            g_bWatching = false;
            n = g_nHeld;
            g_nHeld = 0;
        }
        for (size_t i = 0; i < n; ++i)
            std::free(g_held[i].p);
    }
    int DeletesOf(const void* p) const
    {
        HeapLock lock;
        for (size_t i = 0; i < g_nHeld; ++i)
            if (g_held[i].p == p)
                return g_held[i].nDeletes;
        return 0;
    }
};

// How the main window's creation is made to fail, from outside the program's code.
enum class Refusal { InCreate, InNcCreate, ByCbtHook };

Refusal g_refusal = Refusal::InCreate;
HHOOK g_hHook = nullptr;
WNDPROC g_pfnFrameProc = nullptr;
const void* g_pFrame = nullptr;

LRESULT CALLBACK RefusingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE && g_refusal == Refusal::InNcCreate)
        return FALSE;
    if (message == WM_CREATE && g_refusal == Refusal::InCreate)
        return -1;
    return ::CallWindowProcW(g_pfnFrameProc, hWnd, message, wParam, lParam);
}

// Installed before the framework's own creation hook, so it runs after it: the frame object
// is already attached to its handle here.
LRESULT CALLBACK RefusingCbtHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        wchar_t szClass[64] = L"";
        ::GetClassNameW(hWnd, szClass, 64);
        if (wcscmp(szClass, g_lpszHotKeyClass) == 0) {
            g_pFrame = CWnd::FromHandlePermanent(hWnd);
            if (g_refusal == Refusal::ByCbtHook)
                return 1;
            g_pfnFrameProc = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RefusingProc)));
        }
    }
    return ::CallNextHookEx(g_hHook, nCode, wParam, lParam);
}

TEST(MainWindowCreationFails, TheFrameIsDeletedOnceAndTheStartUpStops)
{
    const struct { Refusal refusal; const char* name; } cases[] = {
        { Refusal::InCreate, "creation handler returns -1" },
        { Refusal::InNcCreate, "WM_NCCREATE returns FALSE" },
        { Refusal::ByCbtHook, "a CBT hook refuses the window" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        harness::Notebook::Reset();
        g_refusal = c.refusal;
        g_pFrame = nullptr;
        g_hHook = ::SetWindowsHookExW(WH_CBT, &RefusingCbtHook, nullptr, ::GetCurrentThreadId());
        ASSERT_NE(g_hHook, nullptr);

        CBixoApp app;
        BOOL bStarted;
        int nFrameDeletes;
        {
            DeleteWatch watch;
            bStarted = app.InitInstance();
            nFrameDeletes = watch.DeletesOf(g_pFrame);
        }
        ::UnhookWindowsHookEx(g_hHook);
        g_hHook = nullptr;

        EXPECT_FALSE(bStarted);
        ASSERT_NE(g_pFrame, nullptr) << "the main window's creation was not reached";
        EXPECT_EQ(nFrameDeletes, 1);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_EQ(::FindWindowW(g_lpszHotKeyClass, nullptr), nullptr);

        if (app.m_hMutex != nullptr)
            ::CloseHandle(app.m_hMutex);
        Gdiplus::GdiplusShutdown(app.m_gdiplusToken);
    }
    harness::Notebook::Reset();
}

} // namespace
