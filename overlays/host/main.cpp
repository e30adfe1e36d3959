// overlay-host: loads an overlay plug-in by file and runs it against the
// simulated display, then writes what the overlay shows to a PNG.

#include "images.h"
#include "overlay_plugin.h"
#include "pixel_formats.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* kUsage =
    "usage: overlay-host PLUGIN [options]\n"
    "Loads an overlay plug-in (overlay_display.so or overlay_probe.so), calls Initialize against a\n"
    "simulated display, runs its timer and writes what the overlay shows.\n"
    "  --desktop FILE.png      desktop image (default: a generated test pattern)\n"
    "  --pattern WxH           size of the generated pattern (default 800x600)\n"
    "  --left N --top N        top-left corner of the magnified area (default 300 200)\n"
    "  --width N --height N    size of the area (default 200 150)\n"
    "  --zoom Z                magnification (default 2)\n"
    "  --format F              -1 tries every pixel format, 0..4 picks one (default -1)\n"
    "  --host-values A,B,C,D   the four values handed to the transform (default 0,0,0,0)\n"
    "  --card LIST             overlay formats the card accepts: all, none or indices like 3,4 (default all)\n"
    "  --no-overlays           the card cannot show overlays at all\n"
    "  --key K                 send virtual-key code K to HandlePluginMessage (repeatable)\n"
    "  --ticks N               timer ticks to run (default 1)\n"
    "  --out FILE.png          write what the overlay shows\n"
    "  --screen FILE.png       write the screen with the overlay on it\n";

struct Options {
    std::string plugin, desktop, out, screen;
    int32_t patternWidth = 800, patternHeight = 600;
    int32_t left = 300, top = 200, width = 200, height = 150;
    double zoom = 2;
    int32_t format = -1;
    int32_t hostValues[4] = {};
    std::vector<int> cardFormats = {0, 1, 2, 3, 4};
    bool overlays = true;
    std::vector<int32_t> keys;
    int ticks = 1;
};

bool parseInt(const char* text, int32_t* out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end || v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = int32_t(v);
    return true;
}

bool parseList(const std::string& text, std::vector<int32_t>* out)
{
    out->clear();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int32_t v = 0;
        if (!parseInt(item.c_str(), &v))
            return false;
        out->push_back(v);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return true;
}

bool parse(int argc, char** argv, Options* o, std::string* error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char** v) {
            if (i + 1 >= argc) {
                *error = "missing value after " + arg;
                return false;
            }
            *v = argv[++i];
            return true;
        };
        auto integer = [&](int32_t* out) {
            const char* v = nullptr;
            if (!value(&v))
                return false;
            if (!parseInt(v, out)) {
                *error = "not a whole number after " + arg + ": " + v;
                return false;
            }
            return true;
        };
        const char* v = nullptr;
        if (arg == "--desktop") {
            if (!value(&v))
                return false;
            o->desktop = v;
        } else if (arg == "--pattern") {
            if (!value(&v))
                return false;
            if (std::sscanf(v, "%dx%d", &o->patternWidth, &o->patternHeight) != 2 || o->patternWidth <= 0 ||
                o->patternHeight <= 0 || o->patternWidth > 8192 || o->patternHeight > 8192) {
                *error = std::string("bad pattern size (want WxH, up to 8192): ") + v;
                return false;
            }
        } else if (arg == "--left") {
            if (!integer(&o->left))
                return false;
        } else if (arg == "--top") {
            if (!integer(&o->top))
                return false;
        } else if (arg == "--width") {
            if (!integer(&o->width))
                return false;
        } else if (arg == "--height") {
            if (!integer(&o->height))
                return false;
        } else if (arg == "--format") {
            if (!integer(&o->format))
                return false;
        } else if (arg == "--ticks") {
            int32_t t = 0;
            if (!integer(&t))
                return false;
            if (t < 0) {
                *error = "--ticks wants 0 or more";
                return false;
            }
            o->ticks = t;
        } else if (arg == "--key") {
            int32_t k = 0;
            if (!integer(&k))
                return false;
            o->keys.push_back(k);
        } else if (arg == "--zoom") {
            if (!value(&v))
                return false;
            char* end = nullptr;
            o->zoom = std::strtod(v, &end);
            if (end == v || *end) {
                *error = std::string("not a number after --zoom: ") + v;
                return false;
            }
        } else if (arg == "--host-values") {
            std::vector<int32_t> list;
            if (!value(&v))
                return false;
            if (!parseList(v, &list) || list.size() != 4) {
                *error = std::string("--host-values wants four whole numbers: ") + v;
                return false;
            }
            std::copy(list.begin(), list.end(), o->hostValues);
        } else if (arg == "--card") {
            if (!value(&v))
                return false;
            const std::string s = v;
            std::vector<int32_t> list;
            if (s == "all")
                o->cardFormats = {0, 1, 2, 3, 4};
            else if (s == "none")
                o->cardFormats.clear();
            else if (parseList(s, &list)) {
                o->cardFormats.clear();
                for (int32_t f : list) {
                    if (f < 0 || f >= overlay::kPixelFormatCount) {
                        *error = "--card indices run from 0 to 4";
                        return false;
                    }
                    o->cardFormats.push_back(f);
                }
            } else {
                *error = "--card wants all, none or a list of indices: " + s;
                return false;
            }
        } else if (arg == "--no-overlays") {
            o->overlays = false;
        } else if (arg == "--out") {
            if (!value(&v))
                return false;
            o->out = v;
        } else if (arg == "--screen") {
            if (!value(&v))
                return false;
            o->screen = v;
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (!arg.empty() && arg[0] == '-') {
            *error = "unknown option " + arg;
            return false;
        } else if (o->plugin.empty()) {
            o->plugin = arg;
        } else {
            *error = "more than one plug-in given: " + arg;
            return false;
        }
    }
    if (o->plugin.empty()) {
        *error = "no plug-in given";
        return false;
    }
    return true;
}

// The host's transform: the area grown by the zoom about its centre, moved by
// the first two host values.
void transform(void* context, ovl::Rect* out, const ovl::Rect* area, const int32_t* hostValues, double zoom)
{
    const double cx = (area->left + area->right) / 2.0 + hostValues[0];
    const double cy = (area->top + area->bottom) / 2.0 + hostValues[1];
    const double hw = (area->right - area->left) * zoom / 2, hh = (area->bottom - area->top) * zoom / 2;
    *out = ovl::Rect{int32_t(cx - hw), int32_t(cy - hh), int32_t(cx + hw), int32_t(cy + hh)};
    ++*static_cast<int*>(context);
}

std::string printable(const std::string& text)
{
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\n\r") == 0) {
            s += '\n';
            ++i;
        } else {
            s += text[i];
        }
    }
    return s;
}

struct Library {
    void* handle = nullptr;
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    std::string error;
    if (!parse(argc, argv, &o, &error)) {
        std::fprintf(stderr, "overlay-host: %s\n%s", error.c_str(), kUsage);
        return 2;
    }

    ovl::sim::Image desktop = o.desktop.empty() ? overlay_host::testPattern(o.patternWidth, o.patternHeight)
                                                : overlay_host::loadPng(o.desktop);
    if (desktop.width == 0) {
        std::fprintf(stderr, "overlay-host: cannot read the desktop image %s\n", o.desktop.c_str());
        return 2;
    }
    ovl::sim::Card card;
    card.overlaySupport = o.overlays;
    for (int f : o.cardFormats)
        card.overlayFormats.push_back(overlay::kPixelFormats[f].format);

    // The display outlives the plug-in: the plug-in releases its objects when it unloads.
    ovl::sim::SimDisplay display(std::move(desktop), card);
    int status = 0;
    {
        Library library;
        library.handle = dlopen(o.plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) {
            std::fprintf(stderr, "overlay-host: cannot load %s: %s\n", o.plugin.c_str(), dlerror());
            return 2;
        }
        auto initialize = reinterpret_cast<OverlayInitializeProc>(dlsym(library.handle, "Initialize"));
        auto finalize = reinterpret_cast<OverlayFinalizeProc>(dlsym(library.handle, "Finalize"));
        auto handleMessage = reinterpret_cast<OverlayHandleMessageProc>(dlsym(library.handle, "HandlePluginMessage"));
        if (!initialize || !finalize) {
            std::fprintf(stderr, "overlay-host: %s does not export Initialize and Finalize\n", o.plugin.c_str());
            return 2;
        }

        int transformCalls = 0;
        const int32_t h = o.height, w = o.width;
        const int32_t result = initialize(o.hostValues[0], o.hostValues[1], o.hostValues[2], o.hostValues[3], &o.zoom,
                                          o.left, o.top, &h, &w, o.format, transform, &transformCalls);
        std::printf("Initialize returned %d\n", result);
        if (result != 0)
            status = 1;
        if (!o.keys.empty() && !handleMessage)
            std::fprintf(stderr, "overlay-host: %s takes no keys; --key ignored\n", o.plugin.c_str());
        for (int32_t key : o.keys)
            if (handleMessage)
                handleMessage(key);
        const int ran = display.runTimers(o.ticks);
        std::printf("ticks run: %d, timer %s\n", ran, display.activeTimers() ? "running" : "stopped");

        for (const auto& box : display.messageBoxes()) {
            std::printf("[%s]\n%s\n", box.caption.c_str(), printable(box.text).c_str());
            if (box.caption == "Dynamic Mode error")
                status = 1;
        }

        const ovl::sim::OverlayState shown = display.overlay();
        if (shown.shown) {
            const ovl::sim::SurfaceView surface = display.surface(shown.surface);
            const ovl::PixelFormat& f = surface.pixelFormat;
            std::string name = "unknown";
            for (const auto& e : overlay::kPixelFormats)
                if (ovl::samePixelFormat(e.format, f))
                    name = e.reportName;
            std::printf("overlay shown: %dx%d %s at (%d, %d)-(%d, %d)\n", surface.width, surface.height, name.c_str(),
                        shown.dest.left, shown.dest.top, shown.dest.right, shown.dest.bottom);
        } else {
            std::printf("overlay not shown\n");
        }
        if (!o.out.empty()) {
            if (!shown.shown)
                std::fprintf(stderr, "overlay-host: nothing shown, %s not written\n", o.out.c_str());
            else if (!overlay_host::savePng(display.overlayImage(), o.out)) {
                std::fprintf(stderr, "overlay-host: cannot write %s\n", o.out.c_str());
                status = 2;
            }
        }
        if (!o.screen.empty() && !overlay_host::savePng(display.screenImage(), o.screen)) {
            std::fprintf(stderr, "overlay-host: cannot write %s\n", o.screen.c_str());
            status = 2;
        }
        finalize();
    }
    return status;
}
