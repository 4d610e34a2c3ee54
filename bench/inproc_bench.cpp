// Figures of the program's own code, measured in this process on the real platform (Wine):
//   hook_proc          ScanHook::LowLevelKeyboardProc called as the platform calls it (HC_ACTION,
//                      the key message, a KBDLLHOOKSTRUCT), batches of events whose posts are
//                      drained between batches, against a bare PostMessageW + CallNextHookEx;
//   hook_via_sendinput the same two procedures installed and reached through SendInput;
//   volume_step        a posted Fn+F6 WM_SCANHOOK_EVENT until its handler has repainted the
//                      layered window, the main window being made by the application object's
//                      own start-up (CBixoApp::InitInstance) and pumped as its message loop does;
//   png_decode_render  LoadPngBackground + RenderLayered alone on the real volume display.
#include "BenchStats.h"
#include "StartFailure.h"
#include "BixoApp.h"
#include "KBHook.h"
#include "MainFrame.h"
#include "volume_UI.h"
#include "NewerOsAPI.h"

using bench::Figure;
using bench::Median;
using bench::Note;
using bench::Now;
using bench::Percentile;

namespace {

constexpr int kHookBatch = 1000;   // far below the queue's limit of 10,000 messages
constexpr int kHookRounds = 40;
constexpr int kInputEvents = 400;
constexpr int kSteps = 1000;

HWND g_hWndTarget = nullptr;
HHOOK g_hBareHook = nullptr;

// The reference: the least a hook that hands every event to a window can do.
LRESULT CALLBACK BarePostProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    const auto* pKey = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    PostMessageW(g_hWndTarget, WM_SCANHOOK_EVENT, pKey->flags, static_cast<LPARAM>(pKey->scanCode));
    return CallNextHookEx(g_hBareHook, nCode, wParam, lParam);
}

int DrainHookEvents()
{
    int n = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_SCANHOOK_EVENT && msg.hwnd == g_hWndTarget)
            ++n;
        DispatchMessageW(&msg);
    }
    return n;
}

// Microseconds per event for one batch of direct calls; the posts are drained afterwards.
double HookBatch(HOOKPROC procToCall)
{
    HOOKPROC volatile proc = procToCall;   // called through the pointer, as the platform does
    KBDLLHOOKSTRUCT key = {};
    key.vkCode = 'A';
    key.scanCode = 0x1E;
    const double t0 = Now();
    for (int i = 0; i < kHookBatch; ++i) {
        key.flags = (i & 1) != 0 ? LLKHF_UP : 0;
        proc(HC_ACTION, (i & 1) != 0 ? WM_KEYUP : WM_KEYDOWN, reinterpret_cast<LPARAM>(&key));
    }
    const double elapsed = Now() - t0;
    if (DrainHookEvents() != kHookBatch)
        Note("hook_proc: a batch lost posts");
    return elapsed * 1e6 / kHookBatch;
}

void BenchHookProc()
{
    ScanHook hook;
    if (!hook.SetHook(g_hWndTarget, GetModuleHandleW(nullptr))) {
        Note("hook_proc: the hook could not be installed");
        return;
    }
    g_hBareHook = ScanHook::s_hHook;   // both pass the event on through the same hook handle
    std::vector<double> product, bare;
    HookBatch(&ScanHook::LowLevelKeyboardProc);
    HookBatch(&BarePostProc);
    for (int round = 0; round < kHookRounds; ++round) {
        // Interleaved, so a drift of the machine touches both alike.
        product.push_back(HookBatch(&ScanHook::LowLevelKeyboardProc));
        bare.push_back(HookBatch(&BarePostProc));
    }
    hook.UnHook();
    Figure("hook_proc", Median(product), "us/event", "bare_post_callnext", Median(bare));
}

// Microseconds from SendInput until the hook's post is in this thread's queue, one sample per event.
void InputToPost(int events, std::vector<double>& samples)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_F24;   // a key nothing on this display answers
    for (int i = 0; i < events; ++i) {
        input.ki.dwFlags = (i & 1) != 0 ? KEYEVENTF_KEYUP : 0;
        const double t0 = Now();
        SendInput(1, &input, sizeof(INPUT));
        MSG msg;
        bool posted = false;
        while (!posted && Now() - t0 < 2.0) {
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                continue;
            }
            posted = msg.message == WM_SCANHOOK_EVENT;
            DispatchMessageW(&msg);
        }
        if (posted)
            samples.push_back((Now() - t0) * 1e6);
    }
}

void BenchHookViaInput()
{
    constexpr int kRounds = 8;
    std::vector<double> product, bare;
    for (int round = 0; round < kRounds; ++round) {
        ScanHook hook;
        if (!hook.SetHook(g_hWndTarget, GetModuleHandleW(nullptr))) {
            Note("hook_via_sendinput: the hook could not be installed");
            return;
        }
        InputToPost(kInputEvents / kRounds, product);
        hook.UnHook();
        g_hBareHook = SetWindowsHookExW(WH_KEYBOARD_LL, &BarePostProc, GetModuleHandleW(nullptr), 0);
        InputToPost(kInputEvents / kRounds, bare);
        UnhookWindowsHookEx(g_hBareHook);
        g_hBareHook = nullptr;
    }
    if (product.size() != static_cast<size_t>(kInputEvents) || bare.size() != static_cast<size_t>(kInputEvents))
        Note("hook_via_sendinput: some events did not reach the hook");
    Figure("hook_via_sendinput", Median(product), "us/event", "bare_post_callnext", Median(bare));
}

void SetNotebookValue(const wchar_t* name, DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\BixoNotebook", name, REG_DWORD, &value, sizeof(value));
}

// One message as the framework's message loop handles it.
void Handle(CWinApp* pApp, MSG& msg)
{
    if (!pApp->PreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void PumpPending(CWinApp* pApp)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        Handle(pApp, msg);
}

// Milliseconds from posting one hook event until its handler has returned.
double TimeEvent(CWinApp* pApp, HWND hWndMain, WPARAM flags, LPARAM scan)
{
    const double t0 = Now();
    PostMessageW(hWndMain, WM_SCANHOOK_EVENT, flags, scan);
    MSG msg;
    for (;;) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
            continue;
        }
        const bool ours = msg.hwnd == hWndMain && msg.message == WM_SCANHOOK_EVENT && msg.wParam == flags &&
                          msg.lParam == scan;
        Handle(pApp, msg);
        if (ours)
            return (Now() - t0) * 1e3;
    }
}

// kSteps volume-up presses from the levels in turn. bAfterRelease: each press follows a key
// release, so it clicks (endpoint check, worker thread) as a single press does; otherwise the
// presses are auto-repeats from levels whose step is silent.
std::vector<double> VolumeSteps(CWinApp* pApp, HWND hWndMain, bool bAfterRelease)
{
    static constexpr int kSilentFrom[] = { 0, 1, 2, 3, 4, 6, 7, 8, 9, 10 };
    std::vector<double> samples;
    for (int i = 0; i < kSteps; ++i) {
        const int level = bAfterRelease ? i % 12 : kSilentFrom[i % std::size(kSilentFrom)];
        SetNotebookValue(L"Volume", static_cast<DWORD>(g_nVolumeNumber[level]));
        if (bAfterRelease)
            PostMessageW(hWndMain, WM_SCANHOOK_EVENT, 0x81, 0x6E);
        PumpPending(pApp);
        samples.push_back(TimeEvent(pApp, hWndMain, 0x01, 0x6E));
    }
    return samples;
}

void BenchProgram()
{
    CWinApp* pApp = AfxGetApp();
    pApp->m_hInstance = GetModuleHandleW(nullptr);
    static wchar_t szNoArguments[] = L"";
    pApp->m_lpCmdLine = szNoArguments;
    {
        bench::InProcessBoxWatch watch("volume_step");
        if (!pApp->InitApplication() || !pApp->InitInstance() || pApp->m_pMainWnd == nullptr)
            bench::StartFailed("volume_step", "its start-up returned FALSE (is another instance running?)");
    }
    auto* pFrame = static_cast<CMainFrame*>(pApp->m_pMainWnd);
    const HWND hWndMain = pFrame->m_hWnd;
    PumpPending(pApp);
    SetNotebookValue(L"Mute", 0);

    VolumeSteps(pApp, hWndMain, true);   // warm-up: first-use allocations, the sound system
    std::vector<double> press = VolumeSteps(pApp, hWndMain, true);
    std::vector<double> repeat = VolumeSteps(pApp, hWndMain, false);

    // The part of a step that is the picture: decoding one PNG and rendering one layered bitmap.
    Cvolume_UI& volume = pFrame->m_dlgVolume;
    std::vector<double> decode, render, both;
    for (int i = 0; i < kSteps; ++i) {
        const double t0 = Now();
        volume.LoadPngBackground(g_nVolumeUpPng[i % VOLUME_LEVEL_COUNT]);
        const double t1 = Now();
        volume.RenderLayered(255);
        const double t2 = Now();
        decode.push_back((t1 - t0) * 1e3);
        render.push_back((t2 - t1) * 1e3);
        both.push_back((t2 - t0) * 1e3);
    }
    PumpPending(pApp);

    // What a step spends outside the picture: the level library (four calls a step) and the
    // trace lines (five to seven a step; no debugger or monitor listens here).
    std::vector<double> library, trace;
    for (int i = 0; i < kSteps / 4; ++i) {
        const double t0 = Now();
        ::GetVolumnVista();
        const double t1 = Now();
        Trace(L"GetVolumeVista CurrentVolumeNumber: %d\tCurrentVolumeLevel: %d\n", 48, 6);
        const double t2 = Now();
        library.push_back((t1 - t0) * 1e3);
        trace.push_back((t2 - t1) * 1e3);
    }

    std::vector<double> brightness;
    for (int i = 0; i < kSteps / 4; ++i) {
        PumpPending(pApp);
        brightness.push_back(TimeEvent(pApp, hWndMain, 0x01, 0x6F));
    }

    Figure("volume_step_median", Median(press), "ms", "png_decode_render_median", Median(both));
    Figure("volume_step_p99", Percentile(press, 99), "ms", "png_decode_render_p99", Percentile(both, 99));
    Figure("volume_step_repeat_median", Median(repeat), "ms", "png_decode_render_median", Median(both));
    Figure("volume_step_repeat_p99", Percentile(repeat, 99), "ms", "png_decode_render_p99", Percentile(both, 99));
    Figure("png_decode_median", Median(decode), "ms");
    Figure("render_layered_median", Median(render), "ms");
    Figure("level_library_call_median", Median(library), "ms");
    Figure("trace_line_median", Median(trace), "ms");
    Figure("brightness_step_median", Median(brightness), "ms", "png_decode_render_median", Median(both));
    Note("volume_step: " + std::to_string(kSteps) + " Fn+F6 presses each after a release (so each clicks), " +
         "in process, from the post to the handler's return (layered window updated and shown); " +
         "repeat: auto-repeat presses that do not click");

    // The quit sequence, as "Close" asks for it; destroying the main window ends the loop.
    SendMessageW(hWndMain, WM_HOTKEY_APP_CLOSE, 0, 0);
    PumpPending(pApp);
    pApp->ExitInstance();
}

} // namespace

int main()
{
    // The simulated notebook keeps no call record here: it would grow with every event.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"Software\\BixoNotebook", L"CallLog");

    WNDCLASSW wc = {};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BixoBenchTarget";
    RegisterClassW(&wc);
    g_hWndTarget = CreateWindowExW(0, wc.lpszClassName, L"Bixo bench target", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                   nullptr, wc.hInstance, nullptr);

    BenchHookProc();
    BenchHookViaInput();
    DestroyWindow(g_hWndTarget);
    BenchProgram();
    return 0;
}
