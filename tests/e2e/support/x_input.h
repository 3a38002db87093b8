#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

// Real input through the X server's test extension, sent with xdotool: the program sees
// the same events as from a keyboard and a mouse. Points are screen coordinates.
namespace xinput {

enum class Button { Left = 1, Middle = 2, Right = 3 };

// Runs xdotool with `arguments`; false when it fails.
bool xdotool(const QStringList& arguments, QString* output = nullptr);

// Key combinations in xdotool's words: "ctrl+o", "ctrl+equal", "Next", "Return".
void key(const QString& combination, int repeat = 1);
void typeText(const QString& text);
// Binds a key to every character of `text` that the keyboard map lacks. Without it xdotool
// binds a spare key for a moment while it types such a character, and a program that has not
// yet taken in the new binding when the key comes, as a busy one may not, loses the character.
// Call it before the program starts, so that the program reads the map with them already bound.
bool bindKeysFor(const QString& text);

void moveTo(QPoint point);
QPoint pointerPosition();
void click(QPoint point, Button button = Button::Left);
void doubleClick(QPoint point);
void press(Button button = Button::Left);
void release(Button button = Button::Left);
// Moves the pointer to `to` in `steps` motions, as a hand would.
void glide(QPoint from, QPoint to, int steps = 12);
// Turns the wheel by `notches` at `point`: negative away from the user (up), positive
// towards the user (down). With `modifier` ("ctrl", "shift") held during the turn.
void wheel(QPoint point, int notches, const QString& modifier = {});

// Gives `window` the keyboard focus (there is no window manager to do it).
void focusWindow(qulonglong window);
// The shown windows of process `processId` whose title matches the regular expression `title`.
QList<qulonglong> windows(qint64 processId, const QString& title);

}  // namespace xinput
