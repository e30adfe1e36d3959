// overlay-host: loads an overlay plug-in by file and runs it against the
// simulated display, then writes what the overlay shows to a PNG.

#include "host/images.h"
#include "common/overlay_plugin.h"
#include "common/pixel_formats.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Anything not on the command line keeps these defaults; cardFormats holds indices into
// kPixelFormats, all five by default.
struct Options {
    std::string plugin, desktop, out, screen;
    int32_t patternWidth = 800, patternHeight = 600;
    // The magnified area in desktop pixels; main rejects an area that does not lie within the
    // desktop.
    int32_t left = 300, top = 200, width = 200, height = 150;
    double zoom = 2;
    int32_t format = -1;
    // Passed one by one as Initialize's first four arguments; the host transform adds the first
    // two to the area's centre.
    int32_t hostValues[4] = {};
    std::vector<int> cardFormats = {0, 1, 2, 3, 4};
    bool overlays = true;
    // Virtual-key codes sent to HandlePluginMessage in the order given, before any timer tick.
    std::vector<int32_t> keys;
    // Zero is accepted and runs no ticks.
    int ticks = 1;
};

// A usage fault: one line naming it, status 2.
struct UsageFault {
    // Thrown by parse and its helpers; main prints it with a pointer to --help and exits with
    // status 2.
    QString message;
};

// The value is read as a 64-bit integer so numbers past the int32 range fail the check instead of
// wrapping; bounds are inclusive, so --width 4096 passes and 4097 throws.
int32_t wholeNumber(const QCommandLineParser& parser, const QString& name, int32_t low, int32_t high)
{
    bool ok = false;
    const QString text = parser.value(name);
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < low || v > high)
        throw UsageFault{QStringLiteral("--%1 takes a whole number from %2 to %3, not '%4'.")
                             .arg(name)
                             .arg(low)
                             .arg(high)
                             .arg(text)};
    return int32_t(v);
}

// Items are split on commas and trimmed, so " 3, 4" gives 3 and 4; an empty item such as in "3,,4"
// fails toInt and throws with the whole text. The count is left to the caller.
std::vector<int32_t> numberList(const QString& text, const QString& what)
{
    std::vector<int32_t> list;
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int v = item.trimmed().toInt(&ok);
        if (!ok)
            throw UsageFault{QStringLiteral("%1, not '%2'.").arg(what, text)};
        list.push_back(v);
    }
    return list;
}

// Virtual-key codes by the names people type; the display plug-in moves its
// area with the arrow keys.
int32_t keyCode(const QString& text)
{
    // Names match case-insensitively, so "left" and "Left" both give 37.
    static const std::pair<const char*, int32_t> names[] = {{"LEFT", 37}, {"UP", 38}, {"RIGHT", 39}, {"DOWN", 40}};
    for (const auto& [name, code] : names)
        if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return code;
    bool ok = false;
    // Base 0 lets a 0x prefix select hex, so "0x25" gives 37, the same as LEFT.
    const int v = text.toInt(&ok, 0);
    if (!ok || v < 0 || v > 255)
        throw UsageFault{
            QStringLiteral("--key takes LEFT, UP, RIGHT, DOWN or a virtual-key code from 0 to 255, not '%1'.")
                .arg(text)};
    return v;
}

const char* kDescription =
    "Loads an overlay plug-in (overlay_display.so or overlay_probe.so), calls Initialize against a\n"
    "simulated display, runs its timer and writes what the overlay shows.\n"
    "\n"
    "Exit status: 0 done, 1 the plug-in failed (Initialize returned 1 or it reported an error) or a\n"
    "file could not be read or written, 2 the command line is wrong.";

// Parses the command line into o. Returns -1 to go on, or the status to exit
// with after --help or --version.
int parse(const QStringList& arguments, Options* o)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addPositionalArgument(QStringLiteral("PLUGIN"), QStringLiteral("The plug-in to load (a .so file)."));
    // An option given a value name takes a value; without one it is a flag, as --no-overlays is.
    const auto option = [&](const char* name, const char* help, const char* value = nullptr) {
        QCommandLineOption o(QString::fromLatin1(name), QString::fromLatin1(help));
        if (value)
            o.setValueName(QString::fromLatin1(value));
        parser.addOption(o);
    };
    option("desktop", "Desktop image (default: a generated test pattern).", "FILE.png");
    option("pattern", "Size of the generated pattern (default 800x600, at most 8192x8192).", "WxH");
    option("left", "Left edge of the magnified area (default 300).", "N");
    option("top", "Top edge of the magnified area (default 200).", "N");
    option("width", "Width of the area, 1 to 4096 (default 200).", "N");
    option("height", "Height of the area, 1 to 4096 (default 150).", "N");
    option("zoom", "Magnification, above 0 and at most 64 (default 2).", "Z");
    option("format", "-1 tries every pixel format in turn, 0 to 4 picks one (default -1).", "F");
    option("host-values", "The four values handed to the transform (default 0,0,0,0).", "A,B,C,D");
    option("card", "Overlay formats the card accepts: all, none or indices like 3,4 (default all).", "LIST");
    option("no-overlays", "The card cannot show overlays at all.");
    option("key", "Send a key to HandlePluginMessage: LEFT, UP, RIGHT, DOWN or a virtual-key code; repeatable.", "K");
    option("ticks", "Timer ticks to run (default 1).", "N");
    option("out", "Write what the overlay shows.", "FILE.png");
    option("screen", "Write the screen with the overlay on it.", "FILE.png");
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);

    // An unknown option or a missing value makes parsing fail, and Qt's error text becomes the
    // usage fault.
    if (!parser.parse(arguments))
        throw UsageFault{parser.errorText()};
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        text.replace(0, text.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: overlay-host PLUGIN [options]\n"));
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("overlay-host %s\n", OVERLAY_HOST_VERSION);
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    // Exactly one plug-in path must be given.
    if (positional.isEmpty())
        throw UsageFault{QStringLiteral("No plug-in given.")};
    if (positional.size() > 1)
        throw UsageFault{QStringLiteral("More than one plug-in given: '%1'.").arg(positional.at(1))};
    o->plugin = positional.at(0).toStdString();

    if (parser.isSet("desktop"))
        o->desktop = parser.value("desktop").toStdString();
    if (parser.isSet("pattern")) {
        const QStringList wh = parser.value("pattern").split(QLatin1Char('x'));
        bool okW = false, okH = false;
        const int w = wh.value(0).toInt(&okW), h = wh.value(1).toInt(&okH);
        // Text without an "x" leaves the second part empty so toInt fails, and "800x600x2" splits
        // into three parts and fails the size check.
        if (wh.size() != 2 || !okW || !okH || w < 1 || h < 1 || w > 8192 || h > 8192)
            throw UsageFault{
                QStringLiteral("--pattern takes WxH from 1x1 to 8192x8192, not '%1'.").arg(parser.value("pattern"))};
        o->patternWidth = w;
        o->patternHeight = h;
    }
    if (parser.isSet("left"))
        o->left = wholeNumber(parser, "left", -65536, 65536);
    if (parser.isSet("top"))
        o->top = wholeNumber(parser, "top", -65536, 65536);
    if (parser.isSet("width"))
        o->width = wholeNumber(parser, "width", 1, 4096);
    if (parser.isSet("height"))
        o->height = wholeNumber(parser, "height", 1, 4096);
    // The upper bound follows the table, so --format takes -1 to 4.
    if (parser.isSet("format"))
        o->format = wholeNumber(parser, "format", -1, overlay::kPixelFormatCount - 1);
    if (parser.isSet("ticks"))
        o->ticks = wholeNumber(parser, "ticks", 0, 100000);
    if (parser.isSet("zoom")) {
        bool ok = false;
        o->zoom = parser.value("zoom").toDouble(&ok);
        // The negated comparison also rejects NaN, which compares false with everything.
        if (!ok || !(o->zoom > 0) || o->zoom > 64)
            throw UsageFault{
                QStringLiteral("--zoom takes a number above 0 and at most 64, not '%1'.").arg(parser.value("zoom"))};
    }
    if (parser.isSet("host-values")) {
        const std::vector<int32_t> list =
            numberList(parser.value("host-values"), QStringLiteral("--host-values takes four whole numbers A,B,C,D"));
        // numberList accepts any count, so the four values are checked here.
        if (list.size() != 4)
            throw UsageFault{QStringLiteral("--host-values takes four whole numbers A,B,C,D, not '%1'.")
                                 .arg(parser.value("host-values"))};
        std::copy(list.begin(), list.end(), o->hostValues);
    }
    if (parser.isSet("card")) {
        const QString card = parser.value("card");
        if (card == QLatin1String("all")) {
            o->cardFormats = {0, 1, 2, 3, 4};
        } else if (card == QLatin1String("none")) {
            o->cardFormats.clear();
        } else {
            const QString what = QStringLiteral("--card takes all, none or indices from 0 to 4 like 3,4");
            o->cardFormats.clear();
            // Each index must lie within the table; duplicates are kept as given.
            for (int32_t f : numberList(card, what)) {
                if (f < 0 || f >= overlay::kPixelFormatCount)
                    throw UsageFault{QStringLiteral("%1, not '%2'.").arg(what, card)};
                o->cardFormats.push_back(f);
            }
        }
    }
    // Passed to the simulated card as its overlay support.
    o->overlays = !parser.isSet("no-overlays");
    for (const QString& k : parser.values("key"))
        o->keys.push_back(keyCode(k));
    if (parser.isSet("out"))
        o->out = parser.value("out").toStdString();
    if (parser.isSet("screen"))
        o->screen = parser.value("screen").toStdString();
    return -1;
}

// The host's transform: the area grown by the zoom about its centre, moved by
// the first two host values.
void transform(void* context, ovl::Rect* out, const ovl::Rect* area, const int32_t* hostValues, double zoom)
{
    // Example: area (300,200)-(500,350), zoom 2 and host values 0,0 give centre (400,275) and half
    // sizes 200 and 150, so out is (200,125)-(600,425).
    const double cx = (area->left + area->right) / 2.0 + hostValues[0];
    const double cy = (area->top + area->bottom) / 2.0 + hostValues[1];
    const double hw = (area->right - area->left) * zoom / 2, hh = (area->bottom - area->top) * zoom / 2;
    *out = ovl::Rect{int32_t(cx - hw), int32_t(cy - hh), int32_t(cx + hw), int32_t(cy + hh)};
    // The context is main's transformCalls counter, so this counts the calls.
    ++*static_cast<int*>(context);
}

std::string printable(const std::string& text)
{
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each "\n\r" pair becomes one newline; every other character, a lone "\r" included, is
        // copied unchanged.
        if (text.compare(i, 2, "\n\r") == 0) {
            s += '\n';
            ++i;
        } else {
            s += text[i];
        }
    }
    return s;
}

// Holds the dlopen handle so the library is closed on each way out of the block in main.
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
    QCoreApplication app(argc, argv);
    Options o;
    try {
        // A status of 0 or more means --help or --version was handled.
        const int status = parse(app.arguments(), &o);
        if (status >= 0)
            return status;
    } catch (const UsageFault& fault) {
        std::fprintf(stderr, "overlay-host: %s Try 'overlay-host --help'.\n", fault.message.toLocal8Bit().constData());
        return 2;
    }

    // An empty path selects the generated pattern; an unreadable file gives an empty image, which
    // the width test below catches.
    ovl::sim::Image desktop = o.desktop.empty() ? overlay_host::testPattern(o.patternWidth, o.patternHeight)
                                                : overlay_host::loadPng(o.desktop);
    if (desktop.width == 0) {
        std::fprintf(stderr, "overlay-host: cannot read the desktop image %s\n", o.desktop.c_str());
        return 1;
    }
    // An area off the desktop shows nothing but black: say so instead.
    if (o.left < 0 || o.top < 0 || o.left + o.width > desktop.width || o.top + o.height > desktop.height) {
        std::fprintf(
            stderr,
            "overlay-host: the area (%d, %d)-(%d, %d) does not lie within the %dx%d desktop. Try 'overlay-host "
            "--help'.\n",
            o.left, o.top, o.left + o.width, o.top + o.height, desktop.width, desktop.height);
        return 2;
    }
    // The simulated card accepts only the formats --card lists, in the order of the indices given.
    ovl::sim::Card card;
    card.overlaySupport = o.overlays;
    for (int f : o.cardFormats)
        card.overlayFormats.push_back(overlay::kPixelFormats[f].format);

    // The display outlives the plug-in: the plug-in releases its objects when it unloads.
    ovl::sim::SimDisplay display(std::move(desktop), card);
    int status = 0;
    {
        // Declared inside the block so dlclose, and with it the plug-in's clean-up on unload, runs
        // before the display is destroyed.
        Library library;
        // RTLD_NOW resolves every symbol at load, so a plug-in with unresolved references fails
        // here rather than at its first call.
        library.handle = dlopen(o.plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) {
            std::fprintf(stderr, "overlay-host: cannot load %s: %s\n", o.plugin.c_str(), dlerror());
            return 1;
        }
        // HandlePluginMessage may be absent; only Initialize and Finalize are required.
        auto initialize = reinterpret_cast<OverlayInitializeProc>(dlsym(library.handle, "Initialize"));
        auto finalize = reinterpret_cast<OverlayFinalizeProc>(dlsym(library.handle, "Finalize"));
        auto handleMessage = reinterpret_cast<OverlayHandleMessageProc>(dlsym(library.handle, "HandlePluginMessage"));
        if (!initialize || !finalize) {
            std::fprintf(stderr, "overlay-host: %s does not export Initialize and Finalize\n", o.plugin.c_str());
            return 1;
        }

        int transformCalls = 0;
        const int32_t h = o.height, w = o.width;
        // Height comes before width and both go by address; the format index, this file's
        // transform and the call counter complete the twelve arguments.
        const int32_t result = initialize(o.hostValues[0], o.hostValues[1], o.hostValues[2], o.hostValues[3], &o.zoom,
                                          o.left, o.top, &h, &w, o.format, transform, &transformCalls);
        std::printf("Initialize returned %d\n", result);
        if (result != 0)
            status = 1;
        if (!o.keys.empty() && !handleMessage)
            std::fprintf(stderr, "overlay-host: %s takes no keys; --key ignored\n", o.plugin.c_str());
        // Keys are sent before the timer runs, so the first tick already draws the moved area.
        for (int32_t key : o.keys)
            if (handleMessage)
                handleMessage(key);
        // Prints the count runTimers returns and whether a timer is still active; overlay_display
        // stops its timer after a failed frame.
        const int ran = display.runTimers(o.ticks);
        std::printf("ticks run: %d, timer %s\n", ran, display.activeTimers() ? "running" : "stopped");

        for (const auto& box : display.messageBoxes()) {
            std::printf("[%s]\n%s\n", box.caption.c_str(), printable(box.text).c_str());
            // A box with the plug-ins' error caption counts as a failure even when Initialize
            // returned 0.
            if (box.caption == "Dynamic Mode error")
                status = 1;
        }

        const ovl::sim::OverlayState shown = display.overlay();
        if (shown.shown) {
            const ovl::sim::SurfaceView surface = display.surface(shown.surface);
            const ovl::PixelFormat& f = surface.pixelFormat;
            std::string name = "unknown";
            // The surface's format is named by comparing it with each table entry; with no match
            // it stays "unknown".
            for (const auto& e : overlay::kPixelFormats)
                if (ovl::samePixelFormat(e.format, f))
                    name = e.reportName;
            std::printf("overlay shown: %dx%d %s at (%d, %d)-(%d, %d)\n", surface.width, surface.height, name.c_str(),
                        shown.dest.left, shown.dest.top, shown.dest.right, shown.dest.bottom);
        } else {
            std::printf("overlay not shown\n");
        }
        if (!o.out.empty()) {
            // Asking for --out when no overlay is shown is a failure and writes no file.
            if (!shown.shown) {
                std::fprintf(stderr, "overlay-host: nothing shown, %s not written\n", o.out.c_str());
                status = 1;
            } else if (!overlay_host::savePng(display.overlayImage(), o.out)) {
                std::fprintf(stderr, "overlay-host: cannot write %s\n", o.out.c_str());
                status = 1;
            }
        }
        if (!o.screen.empty() && !overlay_host::savePng(display.screenImage(), o.screen)) {
            std::fprintf(stderr, "overlay-host: cannot write %s\n", o.screen.c_str());
            status = 1;
        }
        // Finalize is called whether or not Initialize succeeded, before the library is closed.
        finalize();
    }
    // Status 1 gathers every plug-in and file failure above; 2 comes only from usage faults and
    // the area check.
    return status;
}
