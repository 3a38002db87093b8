#include "screen_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace screen_probe {

bool isMarkerRed(quint32 rgb)
{
    const quint32 red = (rgb >> 16) & 0xff;
    const quint32 green = (rgb >> 8) & 0xff;
    const quint32 blue = rgb & 0xff;
    return red > 220 && green < 40 && blue < 40;
}

qint64 markerPixels(Display* display)
{
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    qint64 count = 0;
    for (int y = 0; y < attributes.height; y += 2)
        for (int x = 0; x < attributes.width; x += 2)
            count += isMarkerRed(quint32(XGetPixel(image, x, y))) ? 4 : 0;
    XDestroyImage(image);
    return count;
}

bool hasViewableWindow(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool viewable = false;
    for (unsigned int i = 0; i < count && !viewable; ++i) {
        XWindowAttributes attributes;
        viewable = XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
                   && attributes.width > 100;
    }
    if (children)
        XFree(children);
    return viewable;
}

}  // namespace screen_probe
