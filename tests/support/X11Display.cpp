#include "X11Display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <thread>

namespace testsupport
{
namespace
{
// Left open for the whole run (and reachable, so it is no leak): a server
// resets, forgetting its atoms, when its last client leaves. A server in the
// middle of such a reset refuses connections for a moment, so a failed
// connection is tried again for up to a second when a display is named.
Display* display()
{
    static Display* const d = [] {
        for (int attempt = 0; attempt < 50; ++attempt)
        {
            if (Display* opened = XOpenDisplay(nullptr))
                return opened;
            if (std::getenv("DISPLAY") == nullptr)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return static_cast<Display*>(nullptr);
    }();
    return d;
}

std::uint32_t channel(unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    const unsigned long maximum = mask >> shift;
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / maximum);
}
} // namespace

void makeWindowManagerAtoms()
{
    auto* d = display();
    if (d == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                              "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN" })
        XInternAtom(d, name, False);
    XSync(d, False);
}

std::vector<std::uint32_t> grabScreen(int x, int y, int width, int height)
{
    auto* d = display();
    if (d == nullptr || width <= 0 || height <= 0)
        return {};
    XSync(d, False);
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
        {
            const unsigned long p = XGetPixel(image, col, row);
            pixels.push_back(0xff000000u | channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8
                             | channel(p, image->blue_mask));
        }
    XDestroyImage(image);
    return pixels;
}
} // namespace testsupport
