#pragma once

#include <QRect>
#include <QtGlobal>

#include <memory>

typedef struct _XDisplay Display;  // NOLINT(bugprone-reserved-identifier): Xlib names it so

// What the screen of an X display shows, read back from the server.
namespace screen_probe {

// The marker laid over page 1 is pure red; scaled and filtered it stays near it.
bool isMarkerRed(quint32 rgb);

// Whether a window is mapped and viewable on the screen.
bool hasViewableWindow(Display* display);

// The largest window viewable on the screen, in screen coordinates; empty when there is none.
QRect largestViewableWindow(Display* display);

}  // namespace screen_probe

// Reads the whole screen back, polled every few milliseconds while a program starts. Through the
// shared-memory extension where the server has it: a plain XGetImage of a 1280 × 1024 screen,
// read pixel by pixel, takes tens of milliseconds of CPU, so polling with it would keep a core
// busy and take it from the program being timed.
class ScreenReader {
public:
    explicit ScreenReader(Display* display);
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // About how many pixels of the screen are marker red: one pixel in every 2 × 2 block is looked
    // at, so the count is a multiple of 4.
    qint64 markerPixels();
    // About how many pixels of `area` differ from the one at its top-left corner, counted the
    // same way: none while the area is one flat colour.
    qint64 marksIn(QRect area);

private:
    template <typename Count>
    qint64 countOnScreen(Count count);

    struct Shared;
    Display* _display;
    std::unique_ptr<Shared> _shared;  // null where the server has no shared-memory extension
};
