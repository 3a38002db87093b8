/*
 * Reads the X server's current cursor through XFixes into an image and a hot spot that tests can
 * compare. One display connection is opened on first use and kept for later calls; a failure at
 * any step returns an invalid cursor.
 */
#include "pointer_cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace {

Display* display()
{
    static Display* const connection = XOpenDisplay(nullptr);
    return connection;
}

}  // namespace

bool PointerCursor::pointsFromCorner() const
{
    // Integer quarters, with the limit included: in a 24 by 24 image a hot spot up to (6, 6)
    // counts as the corner.
    return hotSpot.x() <= image.width() / 4 && hotSpot.y() <= image.height() / 4;
}

bool PointerCursor::sameImageAs(const PointerCursor& other) const
{
    return hotSpot == other.hotSpot && image == other.image;
}

PointerCursor PointerCursor::current()
{
    PointerCursor cursor;
    Display* connection = display();
    int eventBase = 0, errorBase = 0;
    if (!connection || !XFixesQueryExtension(connection, &eventBase, &errorBase))
        return cursor;
    XFixesCursorImage* shown = XFixesGetCursorImage(connection);
    if (!shown)
        return cursor;
    cursor.image = QImage(shown->width, shown->height, QImage::Format_ARGB32_Premultiplied);
    // The pixels arrive as one premultiplied ARGB value per unsigned long.
    for (int y = 0; y < shown->height; ++y) {
        for (int x = 0; x < shown->width; ++x)
            cursor.image.setPixel(x, y, static_cast<uint>(shown->pixels[y * shown->width + x]));
    }
    cursor.hotSpot = QPoint(shown->xhot, shown->yhot);
    XFree(shown);
    return cursor;
}
