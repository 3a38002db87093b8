/*
 * Looks at an X display from outside the program under test: which top-level windows are viewable,
 * and how many pixels of the screen are marker red or differ from a background. ScreenReader
 * decides at construction whether it can take screen images through shared memory; if not, each
 * count fetches the image over the connection. Both ways end in countOnScreen(), which hands the
 * image to a counting function built on countPixels().
 */
#include "screen_probe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <QList>
#include <algorithm>

namespace screen_probe {

bool isMarkerRed(quint32 rgb)
{
    const quint32 red = (rgb >> 16) & 0xff;
    const quint32 green = (rgb >> 8) & 0xff;
    const quint32 blue = rgb & 0xff;
    // Limits rather than one exact colour, so slightly altered shades still count: 230, 20, 20
    // passes, while a red of 220 or a green of 40 does not.
    return red > 220 && green < 40 && blue < 40;
}

namespace {
// The top-level windows mapped and viewable on the screen, in screen coordinates.
QList<QRect> viewableWindows(Display* display)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return {};
    QList<QRect> windows;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            windows << QRect(attributes.x, attributes.y, attributes.width, attributes.height);
    }
    // Xlib allocated the list, so it is released here; it is null when the root window has no
    // children.
    if (children)
        XFree(children);
    return windows;
}
}  // namespace

bool hasViewableWindow(Display* display)
{
    const QList<QRect> windows = viewableWindows(display);
    // Tiny windows are passed over: one 100 pixels wide does not count, one of 101 does.
    return std::any_of(windows.cbegin(), windows.cend(), [](const QRect& window) { return window.width() > 100; });
}

QRect largestViewableWindow(Display* display)
{
    QRect largest;
    for (const QRect& window : viewableWindows(display)) {
        // The empty rectangle has area 0, so it is what comes back when no window is viewable. The
        // product is taken in 64 bits so that it cannot overflow.
        if (qint64(window.width()) * window.height() > qint64(largest.width()) * largest.height())
            largest = window;
    }
    return largest;
}

}  // namespace screen_probe

namespace {

// Pixels of `area` (clipped to the image) for which `counts` holds, one in every 2 × 2 block
// looked at.
template <typename Counts>
qint64 countPixels(const XImage& image, QRect area, Counts counts)
{
    // An area wholly outside the image becomes empty here, and the loops below do not run.
    area &= QRect(0, 0, image.width, image.height);
    qint64 count = 0;
    // With this pixel layout a row can be read as plain 32-bit values; other layouts go through
    // XGetPixel, which makes a call for each pixel.
    const bool direct = image.bits_per_pixel == 32 && image.red_mask == 0xff0000 && image.green_mask == 0xff00
                        && image.blue_mask == 0xff;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        const auto* row = reinterpret_cast<const quint32*>(image.data + qsizetype(y) * image.bytes_per_line);
        for (int x = area.left(); x <= area.right(); x += 2) {
            const quint32 rgb = direct ? row[x] : quint32(XGetPixel(const_cast<XImage*>(&image), x, y));
            // Each pixel looked at stands for its 2 × 2 block, so the result is an estimate in
            // steps of 4: a filled 10 × 10 area gives 25 hits and 100, a 5 × 5 one 9 hits and 36.
            // The mask drops the unused top byte, which could upset comparisons.
            count += counts(rgb & 0xffffff) ? 4 : 0;
        }
    }
    return count;
}

qint64 countMarkerPixels(const XImage& image)
{
    return countPixels(image, QRect(0, 0, image.width, image.height), screen_probe::isMarkerRed);
}

qint64 countMarks(const XImage& image, QRect area)
{
    area &= QRect(0, 0, image.width, image.height);
    if (area.isEmpty())
        return 0;
    // The top left pixel of the clipped area is taken as the background, so the area has to begin
    // on plain ground. The check for an empty area comes first because there would be no such
    // pixel to read.
    const quint32 flat = quint32(XGetPixel(const_cast<XImage*>(&image), area.left(), area.top())) & 0xffffff;
    return countPixels(image, area, [flat](quint32 rgb) { return rgb != flat; });
}

}  // namespace

// The image keeps a pointer to the segment description, so both live together on the heap, where
// their address stays the same when ownership moves to the reader.
struct ScreenReader::Shared {
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
};

ScreenReader::ScreenReader(Display* display) : _display(display)
{
    // Each early return leaves _shared null, which is what sends countOnScreen() the slower way.
    if (!XShmQueryExtension(display))
        return;
    const int screen = DefaultScreen(display);
    auto shared = std::make_unique<Shared>();
    shared->image =
        XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, nullptr,
                        &shared->segment, DisplayWidth(display, screen), DisplayHeight(display, screen));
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
    const bool attached =
        shared->segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &shared->segment);
    // XShmAttach only queues a request; the server has to have handled it before the segment is
    // marked for removal.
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
    // The server lets go first, and the sync makes sure of it before this side detaches. The
    // display must therefore still be open when the reader is destroyed.
    XShmDetach(_display, &_shared->segment);
    XSync(_display, False);
    shmdt(_shared->segment.shmaddr);
    _shared->image->data = nullptr;
    XDestroyImage(_shared->image);
}

template <typename Count>
qint64 ScreenReader::countOnScreen(Count count)
{
    const Window root = DefaultRootWindow(_display);
    if (_shared) {
        // The image has the screen size found at construction and is overwritten by each call. A
        // failed capture gives 0, the same as a screen without matching pixels.
        if (!XShmGetImage(_display, root, _shared->image, 0, 0, AllPlanes))
            return 0;
        return count(*_shared->image);
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(_display, root, &attributes);
    XImage* image = XGetImage(_display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const qint64 counted = count(*image);
    XDestroyImage(image);
    return counted;
}

qint64 ScreenReader::markerPixels()
{
    return countOnScreen(countMarkerPixels);
}

qint64 ScreenReader::marksIn(QRect area)
{
    return countOnScreen([area](const XImage& image) { return countMarks(image, area); });
}
