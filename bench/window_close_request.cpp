/*
 * Picks the largest viewable child of the root window and sends it a close request, which the
 * window's own program must act on, so true means sent, not closed.
 */
#include "window_close_request.h"

#include <X11/Xlib.h>

namespace {
// The largest top-level window mapped and viewable; 0 when there is none.
Window largestViewableWindow(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    Window largest = 0;
    long largestArea = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const long area = long(attributes.width) * attributes.height;
        // Of equal areas the first stays, which is the lower in the stacking order, as XQueryTree
        // lists children from bottom to top.
        if (area > largestArea) {
            largest = children[i];
            largestArea = area;
        }
    }
    if (children)
        XFree(children);
    return largest;
}
}  // namespace

bool requestWindowClose(Display* display)
{
    const Window window = largestViewableWindow(display);
    if (!window)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With NoEventMask the event goes to the client that created the window.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    // Xlib buffers requests, so without the flush the message could wait for some later call.
    XFlush(display);
    return sent;
}
