#pragma once

#include <QtGlobal>

typedef struct _XDisplay Display;

// What the screen of an X display shows, read back from the server.
namespace screen_probe {

// The marker laid over page 1 is pure red; scaled and filtered it stays near it.
bool isMarkerRed(quint32 rgb);

// About how many pixels of the screen are marker red: one pixel in every 2 × 2 block is looked
// at, so the count is a multiple of 4.
qint64 markerPixels(Display* display);

// Whether a window is mapped and viewable on the screen.
bool hasViewableWindow(Display* display);

}  // namespace screen_probe
