/*
 * Maps a key and its modifiers to an action of the view, without state. The modifiers held pick
 * one of three tables: none, Shift alone or Control alone. Any other combination gives None.
 */
#include "document_view/view_key_action.h"

ViewKeyAction viewKeyAction(int key, Qt::KeyboardModifiers modifiers)
{
    // On macOS, Qt sets the keypad flag for arrow keys too; left in, it would make the exact
    // comparisons below fail.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (held == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_PageUp:
            return ViewKeyAction::PreviousPage;
        case Qt::Key_PageDown:
        case Qt::Key_Space:
            return ViewKeyAction::NextPage;
        case Qt::Key_Home:
            return ViewKeyAction::FirstPage;
        case Qt::Key_End:
            return ViewKeyAction::LastPage;
        case Qt::Key_Up:
            return ViewKeyAction::ScrollUp;
        case Qt::Key_Down:
            return ViewKeyAction::ScrollDown;
        case Qt::Key_Left:
            return ViewKeyAction::ScrollLeft;
        case Qt::Key_Right:
            return ViewKeyAction::ScrollRight;
        default:
            return ViewKeyAction::None;
        }
    }
    // Space is the one key with a Shift action: Shift + Page Down gives None, not NextPage.
    if (held == Qt::ShiftModifier)
        return key == Qt::Key_Space ? ViewKeyAction::PreviousPage : ViewKeyAction::None;
    if (held == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_Equal:
            return ViewKeyAction::ZoomIn;
        case Qt::Key_Minus:
            return ViewKeyAction::ZoomOut;
        case Qt::Key_A:
            return ViewKeyAction::SelectAll;
        case Qt::Key_C:
            return ViewKeyAction::Copy;
        default:
            return ViewKeyAction::None;
        }
    }
    return ViewKeyAction::None;
}
