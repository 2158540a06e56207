// Switching the screen to another resolution for the whole run, and back, where the display allows it.
#include "display_mode.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <vector>

namespace plat {

namespace {

// What the first switch replaced.
struct Saved {
    // True from the first successful switch until a successful restore; while it is true, later
    // switches leave the record alone.
    bool valid = false;
    RRCrtc crtc = 0;
    RRMode mode = 0;
    int x = 0, y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
    // Tells the restore whether the X screen itself was resized too, or only the mode of the one
    // CRTC changed.
    bool screenResized = false;
    int screenWidth = 0, screenHeight = 0, screenMmWidth = 0, screenMmHeight = 0;
};
Saved saved;

// Xlib ends the process on a protocol error unless a handler says otherwise.
bool xError = false;
int recordError(Display*, XErrorEvent*)
{
    // Xlib ignores the handler's return value, so this flag is the only trace of the error; sync()
    // reads it.
    xError = true;
    return 0;
}

// One connection to the display for the length of one call, with errors recorded, not fatal.
class Connection {
public:
    // Any failure on the way leaves dpy_ or res_ null, so callers must check ok() before using the
    // accessors. RandR 1.3 is the minimum because the primary output and the current-resources
    // query came with it.
    Connection()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_)
            return;
        int eventBase, errorBase, major = 0, minor = 0;
        if (!XRRQueryExtension(dpy_, &eventBase, &errorBase) || !XRRQueryVersion(dpy_, &major, &minor) || major < 1 ||
            (major == 1 && minor < 3)) {
            XCloseDisplay(dpy_);
            dpy_ = nullptr;
            return;
        }
        // Reset for each connection, so that an error recorded during an earlier call does not
        // make this one fail.
        xError = false;
        previous_ = XSetErrorHandler(recordError);
        root_ = DefaultRootWindow(dpy_);
        // The "Current" query returns what the server already knows, without probing the outputs
        // again.
        res_ = XRRGetScreenResourcesCurrent(dpy_, root_);
    }
    ~Connection()
    {
        if (!dpy_)
            return;
        if (res_)
            XRRFreeScreenResources(res_);
        // Errors of requests still under way must arrive while recordError is installed; with the
        // previous handler back in place they could end the process.
        XSync(dpy_, False);
        XSetErrorHandler(previous_);
        XCloseDisplay(dpy_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return dpy_ && res_; }
    Display* dpy() const { return dpy_; }
    Window root() const { return root_; }
    XRRScreenResources* res() const { return res_; }
    // Requests are buffered and their errors come back later, so success is known only after this
    // round trip. The flag is not cleared here: one error makes every later sync() of the same
    // connection false.
    bool sync()
    {
        XSync(dpy_, False);
        return !xError;
    }

private:
    Display* dpy_ = nullptr;
    Window root_ = 0;
    XRRScreenResources* res_ = nullptr;
    XErrorHandler previous_ = nullptr;
};

struct Target {
    RROutput output = 0;
    RRCrtc crtc = 0;
    RRMode mode = 0;
};

// The primary output (or the first lit one) and its mode of the given size, when it has one.
bool findTarget(Connection& c, int width, int height, Target& t)
{
    // The primary output goes first and turns up again in the full list. The repeat does no harm:
    // if it is lit, the search ends at its first turn, and if not, it is skipped twice.
    std::vector<RROutput> candidates;
    if (RROutput primary = XRRGetOutputPrimary(c.dpy(), c.root()))
        candidates.push_back(primary);
    for (int i = 0; i < c.res()->noutput; ++i)
        candidates.push_back(c.res()->outputs[i]);
    for (RROutput output : candidates) {
        XRROutputInfo* info = XRRGetOutputInfo(c.dpy(), c.res(), output);
        if (!info)
            continue;
        const bool lit = info->connection == RR_Connected && info->crtc != 0;
        bool found = false;
        // An output lists only mode ids; the sizes are in the screen's mode table, hence the two
        // loops. The first match in the output's own order wins, and refresh rates are not
        // compared.
        for (int m = 0; lit && !found && m < info->nmode; ++m)
            for (int k = 0; k < c.res()->nmode; ++k) {
                const XRRModeInfo& mode = c.res()->modes[k];
                if (mode.id == info->modes[m] && int(mode.width) == width && int(mode.height) == height) {
                    t = Target{output, info->crtc, mode.id};
                    found = true;
                    break;
                }
            }
        const RRCrtc crtc = info->crtc;
        XRRFreeOutputInfo(info);
        if (found)
            return true;
        if (lit)
            return false; // the output in use has no such mode: others are not switched instead
        (void)crtc;
    }
    return false;
}

int litCrtcs(Connection& c)
{
    // A CRTC without a mode drives no picture and is not counted.
    int n = 0;
    for (int i = 0; i < c.res()->ncrtc; ++i) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(c.dpy(), c.res(), c.res()->crtcs[i]);
        if (info && info->mode != 0)
            ++n;
        if (info)
            XRRFreeCrtcInfo(info);
    }
    return n;
}

} // namespace

bool testDisplayMode(int width, int height)
{
    Connection c;
    Target t;
    return c.ok() && findTarget(c, width, height, t);
}

bool setDisplayMode(int width, int height)
{
    Connection c;
    Target t;
    if (!c.ok() || !findTarget(c, width, height, t))
        return false;
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(c.dpy(), c.res(), t.crtc);
    if (!crtc)
        return false;
    // The old state is gathered before anything changes, but goes into saved only after the switch
    // succeeded.
    Saved before;
    before.valid = true;
    before.crtc = t.crtc;
    before.mode = crtc->mode;
    before.x = crtc->x;
    before.y = crtc->y;
    before.rotation = crtc->rotation;
    // Copied, because the array belongs to crtc and goes away with the free below.
    before.outputs.assign(crtc->outputs, crtc->outputs + crtc->noutput);
    XRRFreeCrtcInfo(crtc);
    const Screen* screen = DefaultScreenOfDisplay(c.dpy());
    before.screenWidth = WidthOfScreen(screen);
    before.screenHeight = HeightOfScreen(screen);
    before.screenMmWidth = WidthMMOfScreen(screen);
    before.screenMmHeight = HeightMMOfScreen(screen);

    RROutput output = t.output;
    // The CRTC takes the smaller mode before the screen shrinks, since RandR refuses a screen size
    // that does not hold its active CRTCs. Restoring goes the other way round.
    if (XRRSetCrtcConfig(c.dpy(), c.res(), t.crtc, CurrentTime, before.x, before.y, t.mode, RR_Rotate_0, &output, 1) !=
            RRSetConfigSuccess ||
        !c.sync())
        return false;
    // With one screen in use the desktop shrinks with it, as a mode change does on a single monitor.
    if (litCrtcs(c) == 1 && before.x == 0 && before.y == 0 &&
        (before.screenWidth != width || before.screenHeight != height)) {
        // The physical size shrinks in proportion, which keeps the dots per inch: 508 mm at 1920
        // pixels becomes 508 * 800 / 1920 = 211 mm at 800. The max guards against dividing by
        // zero.
        const int mmW = before.screenMmWidth * width / std::max(1, before.screenWidth);
        const int mmH = before.screenMmHeight * height / std::max(1, before.screenHeight);
        XRRSetScreenSize(c.dpy(), c.root(), width, height, mmW, mmH);
        // A refused resize does not fail the call, as the mode is already set; it only means there
        // is no screen size to put back.
        before.screenResized = c.sync();
    }
    if (!saved.valid)
        saved = before;
    return true;
}

bool restoreDisplayMode()
{
    if (!saved.valid)
        return false;
    Connection c;
    if (!c.ok())
        return false;
    // The screen has to grow first, or the old, larger mode would not fit into it.
    if (saved.screenResized) {
        XRRSetScreenSize(c.dpy(), c.root(), saved.screenWidth, saved.screenHeight, saved.screenMmWidth,
                         saved.screenMmHeight);
        if (!c.sync())
            return false;
    }
    std::vector<RROutput> outputs = saved.outputs;
    const Status s = XRRSetCrtcConfig(c.dpy(), c.res(), saved.crtc, CurrentTime, saved.x, saved.y, saved.mode,
                                      saved.rotation, outputs.data(), static_cast<int>(outputs.size()));
    if (s != RRSetConfigSuccess || !c.sync())
        return false;
    // Cleared only on success, so a failed restore can be tried again, and the next switch after a
    // good one records afresh.
    saved = Saved{};
    return true;
}

} // namespace plat
