#pragma once

typedef struct _XDisplay Display;  // NOLINT(bugprone-reserved-identifier): Xlib names it so

// Asks the largest window viewable on the screen to close, the way a window manager does when
// the user clicks its close button: a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind. False
// when there is no such window.
bool requestWindowClose(Display* display);
