#include "screen_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace screen_probe {

bool isMarkerRed(quint32 rgb)
{
    const quint32 red = (rgb >> 16) & 0xff;
    const quint32 green = (rgb >> 8) & 0xff;
    const quint32 blue = rgb & 0xff;
    return red > 220 && green < 40 && blue < 40;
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

namespace {

qint64 countMarkerPixels(const XImage& image)
{
    qint64 count = 0;
    const bool direct = image.bits_per_pixel == 32 && image.red_mask == 0xff0000 && image.green_mask == 0xff00
                        && image.blue_mask == 0xff;
    for (int y = 0; y < image.height; y += 2) {
        const auto* row = reinterpret_cast<const quint32*>(image.data + qsizetype(y) * image.bytes_per_line);
        for (int x = 0; x < image.width; x += 2) {
            const quint32 rgb = direct ? row[x] : quint32(XGetPixel(const_cast<XImage*>(&image), x, y));
            count += screen_probe::isMarkerRed(rgb) ? 4 : 0;
        }
    }
    return count;
}

}  // namespace

struct ScreenReader::Shared {
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
};

ScreenReader::ScreenReader(Display* display) : _display(display)
{
    if (!XShmQueryExtension(display))
        return;
    const int screen = DefaultScreen(display);
    auto shared = std::make_unique<Shared>();
    shared->image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                    nullptr, &shared->segment, DisplayWidth(display, screen),
                                    DisplayHeight(display, screen));
    if (!shared->image)
        return;
    shared->segment.shmid =
        shmget(IPC_PRIVATE, size_t(shared->image->bytes_per_line) * shared->image->height, IPC_CREAT | 0600);
    if (shared->segment.shmid < 0) {
        XDestroyImage(shared->image);
        return;
    }
    shared->segment.shmaddr = shared->image->data = static_cast<char*>(shmat(shared->segment.shmid, nullptr, 0));
    shared->segment.readOnly = False;
    // Marked for removal at once: it goes when both sides have detached, even if the benchmark dies.
    const bool attached = shared->segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &shared->segment);
    XSync(display, False);
    shmctl(shared->segment.shmid, IPC_RMID, nullptr);
    if (!attached) {
        if (shared->segment.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(shared->segment.shmaddr);
        shared->image->data = nullptr;
        XDestroyImage(shared->image);
        return;
    }
    _shared = std::move(shared);
}

ScreenReader::~ScreenReader()
{
    if (!_shared)
        return;
    XShmDetach(_display, &_shared->segment);
    XSync(_display, False);
    shmdt(_shared->segment.shmaddr);
    _shared->image->data = nullptr;
    XDestroyImage(_shared->image);
}

qint64 ScreenReader::markerPixels()
{
    const Window root = DefaultRootWindow(_display);
    if (_shared) {
        if (!XShmGetImage(_display, root, _shared->image, 0, 0, AllPlanes))
            return 0;
        return countMarkerPixels(*_shared->image);
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(_display, root, &attributes);
    XImage* image = XGetImage(_display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const qint64 count = countMarkerPixels(*image);
    XDestroyImage(image);
    return count;
}
