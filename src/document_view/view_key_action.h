#pragma once

#include <Qt>

// What a key does in the document view while the view has the keyboard focus. Keys without an
// action here are left to the page's shortcuts.
enum class ViewKeyAction {
    None,
    PreviousPage,  // Page Up, Shift + Space
    NextPage,      // Page Down, Space
    FirstPage,     // Home
    LastPage,      // End (bottom anchor)
    ZoomIn,        // Cmd + equals key
    ZoomOut,       // Cmd + minus key
    ScrollUp,      // the arrow keys move the visible area
    ScrollDown,
    ScrollLeft,
    ScrollRight,
    SelectAll,  // Cmd + A
    Copy,       // Cmd + C
};

// The action of a key with exactly these modifiers (Cmd is Qt's Control modifier; the keypad
// flag is ignored). Cmd + Shift + equals and the like do nothing here.
ViewKeyAction viewKeyAction(int key, Qt::KeyboardModifiers modifiers);
