// A small display host for Windows that loads an overlay plug-in, calls its
// exports the way the display host does, runs the thread's message loop so
// the plug-in's timer ticks, and reports what happened: every message box
// (read back from the system's box, then confirmed), the Initialize result,
// the ticks delivered, and whether a timer or GDI objects outlived the
// plug-in.
//
//   overlay-check probe PLUGIN.dll [WIDTH HEIGHT]
//   overlay-check display PLUGIN.dll FORMAT MILLISECONDS
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Rect {
    int32_t left, top, right, bottom;
};

using TransformProc = void (*)(void* context, Rect* out, const Rect* area, const int32_t* hostValues, double zoom);
using InitializeProc = int32_t (*)(int32_t, int32_t, int32_t, int32_t, const double*, int32_t, int32_t, const int32_t*,
                                   const int32_t*, int32_t, TransformProc, void*);
using FinalizeProc = void (*)();
using KeyProc = void (*)(int32_t);

HHOOK g_hook = nullptr;
std::vector<HWND> g_seen;
int g_boxes = 0;
int g_transforms = 0;

BOOL CALLBACK collectStatic(HWND child, LPARAM out)
{
    char cls[32] = "", text[4096] = "";
    GetClassNameA(child, cls, sizeof cls);
    if (lstrcmpiA(cls, "Static") == 0 && GetWindowTextA(child, text, sizeof text) > 0) {
        auto* s = reinterpret_cast<std::string*>(out);
        *s += text;
    }
    return TRUE;
}

// Shows control characters, so the report's "\n\r" separators can be checked.
std::string visible(const std::string& s)
{
    std::string v;
    for (char c : s) {
        if (c == '\n')
            v += "\\n";
        else if (c == '\r')
            v += "\\r";
        else
            v += c;
    }
    return v;
}

LRESULT CALLBACK watchBoxes(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HCBT_ACTIVATE) {
        HWND w = reinterpret_cast<HWND>(wparam);
        char cls[32] = "";
        GetClassNameA(w, cls, sizeof cls);
        bool seen = false;
        for (HWND s : g_seen)
            seen = seen || s == w;
        if (!seen && std::strcmp(cls, "#32770") == 0) {
            g_seen.push_back(w);
            char caption[256] = "";
            GetWindowTextA(w, caption, sizeof caption);
            std::string text;
            EnumChildWindows(w, collectStatic, reinterpret_cast<LPARAM>(&text));
            std::printf("box [%s] %s\n", caption, visible(text).c_str());
            std::fflush(stdout);
            ++g_boxes;
            PostMessageA(w, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(g_hook, code, wparam, lparam);
}

void transform(void* context, Rect* out, const Rect* area, const int32_t* hostValues, double zoom)
{
    ++g_transforms;
    (void)context;
    (void)hostValues;
    *out = Rect{area->left, area->top, area->left + int32_t((area->right - area->left) * zoom),
                area->top + int32_t((area->bottom - area->top) * zoom)};
}

// Runs the thread's message loop for `ms` milliseconds; returns the thread
// timer messages it dispatched (the plug-in's ticks).
int pump(DWORD ms)
{
    int ticks = 0;
    const DWORD end = GetTickCount() + ms;
    for (;;) {
        const DWORD now = GetTickCount();
        if (int32_t(end - now) <= 0)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, end - now, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_TIMER && !msg.hwnd)
                ++ticks;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return ticks;
}

DWORD gdiObjects()
{
    return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
}

int usage()
{
    std::fprintf(stderr,
                 "usage: overlay-check probe PLUGIN.dll [WIDTH HEIGHT]\n"
                 "       overlay-check display PLUGIN.dll FORMAT MILLISECONDS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string mode = argv[1];
    const bool probe = mode == "probe";
    if (!probe && (mode != "display" || argc < 5))
        return usage();

    g_hook = SetWindowsHookExA(WH_CBT, watchBoxes, nullptr, GetCurrentThreadId());
    const DWORD gdiBefore = gdiObjects();
    HMODULE plugin = LoadLibraryA(argv[2]);
    if (!plugin) {
        std::printf("cannot load %s (error %lu)\n", argv[2], GetLastError());
        return 1;
    }
    auto initialize = reinterpret_cast<InitializeProc>(reinterpret_cast<void*>(GetProcAddress(plugin, "Initialize")));
    auto finalize = reinterpret_cast<FinalizeProc>(reinterpret_cast<void*>(GetProcAddress(plugin, "Finalize")));
    auto key = reinterpret_cast<KeyProc>(reinterpret_cast<void*>(GetProcAddress(plugin, "HandlePluginMessage")));
    if (!initialize || !finalize) {
        std::printf("%s lacks Initialize or Finalize\n", argv[2]);
        return 1;
    }

    double zoom = 2.0;
    int32_t width = 64, height = 48;
    if (probe && argc >= 5) {
        width = std::atoi(argv[3]);
        height = std::atoi(argv[4]);
    }
    const int32_t format = probe ? -1 : std::atoi(argv[3]);
    // The probe reads its width behind argument 8 and its height behind argument 9.
    const int32_t* arg8 = probe ? &width : &height;
    const int32_t* arg9 = probe ? &height : &width;
    const int32_t result = initialize(1, 2, 3, 4, &zoom, 100, 80, arg8, arg9, format, transform, nullptr);
    std::printf("Initialize returned %d after %d transform call(s)\n", result, g_transforms);

    if (!probe) {
        const DWORD ms = DWORD(std::atoi(argv[4]));
        int ticks = 0;
        if (result == 0) {
            ticks = pump(ms / 2);
            if (key)
                key(39);  // right arrow: moves the area; the display goes on
            ticks += pump(ms - ms / 2);
        }
        std::printf("ticks %d\n", ticks);
        finalize();
        std::printf("Finalize done\n");
    } else {
        finalize();
    }
    // No timer may tick once the plug-in is finished (or failed).
    const int late = pump(200);
    std::printf("ticks after Finalize %d\n", late);
    FreeLibrary(plugin);
    const DWORD gdiAfter = gdiObjects();
    std::printf("GDI objects before %lu, after unloading %lu\n", gdiBefore, gdiAfter);
    std::printf("message boxes %d\n", g_boxes);
    UnhookWindowsHookEx(g_hook);
    return 0;
}
