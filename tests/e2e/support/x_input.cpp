/*
 * Carries out input by running the xdotool program once per action through xdotool(), which blocks
 * until the tool ends; bindKeysFor() instead talks to the X server through Xlib. Clicks and wheel
 * turns first pass through moveTo(), which polls pointerPosition() until the pointer has arrived,
 * while press() and release() act wherever the pointer is. Nothing is remembered here between
 * calls: a held button stays down in the X server until its release.
 */
#include "x_input.h"

#include <QProcess>
#include <QTest>

#include <X11/Xlib.h>
#include <memory>

namespace xinput {

namespace {

constexpr int kToolTimeoutMs = 10000;

QString buttonNumber(Button button)
{
    return QString::number(static_cast<int>(button));
}

}  // namespace

bool xdotool(const QStringList& arguments, QString* output)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // Also false when the tool could not be started. The wait after kill() lets the process end
    // before `process` is destroyed.
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        qWarning("xdotool %s did not finish", qPrintable(arguments.join(QLatin1Char(' '))));
        return false;
    }
    // Filled even when the tool exits with an error, but left untouched on a timeout.
    if (output)
        *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void key(const QString& combination, int repeat)
{
    for (int i = 0; i < repeat; ++i)
        xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination});
}

void typeText(const QString& text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

bool bindKeysFor(const QString& text)
{
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display)
        return false;
    int firstCode = 0;
    int lastCode = 0;
    XDisplayKeycodes(display.get(), &firstCode, &lastCode);
    int perCode = 0;
    const std::unique_ptr<KeySym, int (*)(void*)> map(
        XGetKeyboardMapping(display.get(), KeyCode(firstCode), lastCode - firstCode + 1, &perCode), XFree);
    if (!map)
        return false;
    // The map is one flat array with `perCode` symbols for each key: with firstCode 8 and perCode
    // 7, key 10 starts at index 14.
    const auto symsOf = [&](int code) { return map.get() + (code - firstCode) * perCode; };
    const auto isBound = [&](KeySym sym) {
        for (int code = firstCode; code <= lastCode; ++code)
            for (int i = 0; i < perCode; ++i)
                if (symsOf(code)[i] == sym)
                    return true;
        return false;
    };
    const auto isSpare = [&](int code) {
        for (int i = 0; i < perCode; ++i)
            if (symsOf(code)[i] != NoSymbol)
                return false;
        return true;
    };
    // Spare keys are taken from the top down, and the search resumes where the last one stopped.
    int code = lastCode;
    for (const char32_t character : text.toUcs4()) {
        // Latin-1 characters are their own keysyms; others get the Unicode offset, so U+20AC
        // becomes 0x10020AC.
        const KeySym sym = character < 0x100 ? KeySym(character) : KeySym(0x1000000 | character);
        if (character < 0x80 || isBound(sym))
            continue;
        while (code >= firstCode && !isSpare(code))
            --code;
        if (code < firstCode)
            return false;
        // The same symbol with and without Shift, so the modifier's state does not change the
        // character.
        KeySym bound[] = {sym, sym};
        XChangeKeyboardMapping(display.get(), code, 2, bound, 1);
        // Marks the key as taken in the local copy too, so a character that comes twice in `text`
        // uses one key.
        symsOf(code)[0] = sym;
    }
    // Waits until the server has handled the changes, so the new map is in place on return.
    XSync(display.get(), False);
    return true;
}

QPoint pointerPosition()
{
    QString output;
    xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")}, &output);
    QPoint position;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("X=")))
            position.setX(line.mid(2).toInt());
        else if (line.startsWith(QLatin1String("Y=")))
            position.setY(line.mid(2).toInt());
    }
    return position;
}

void moveTo(QPoint point)
{
    // Not "mousemove --sync": it waits for ever when the pointer is already there.
    xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    // Gives up quietly after 50 polls.
    for (int i = 0; i < 50 && pointerPosition() != point; ++i)
        QTest::qWait(10);
}

void click(QPoint point, Button button)
{
    moveTo(point);
    xdotool({QStringLiteral("click"), buttonNumber(button)});
}

void doubleClick(QPoint point)
{
    moveTo(point);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
             QStringLiteral("80"), QStringLiteral("1")});
}

void press(Button button)
{
    xdotool({QStringLiteral("mousedown"), buttonNumber(button)});
}

void release(Button button)
{
    xdotool({QStringLiteral("mouseup"), buttonNumber(button)});
}

void glide(QPoint from, QPoint to, int steps)
{
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on `to`: from 0 to 100 in
        // 12 steps gives 8 first and 100 last.
        const QPoint point = from + (to - from) * i / steps;
        xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
        QTest::qWait(15);
    }
    moveTo(to);
}

void wheel(QPoint point, int notches, const QString& modifier)
{
    moveTo(point);
    if (!modifier.isEmpty())
        xdotool({QStringLiteral("keydown"), modifier});
    // X reports wheel turns as buttons 4 (up) and 5 (down), so -3 notches are three clicks of
    // button 4.
    const QString button = notches < 0 ? QStringLiteral("4") : QStringLiteral("5");
    for (int i = 0; i < qAbs(notches); ++i) {
        xdotool({QStringLiteral("click"), button});
        QTest::qWait(30);
    }
    if (!modifier.isEmpty())
        xdotool({QStringLiteral("keyup"), modifier});
}

void focusWindow(qulonglong window)
{
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window)});
}

QList<qulonglong> windows(qint64 processId, const QString& title)
{
    QString output;
    // Without --all, xdotool accepts a window that meets just one of the conditions.
    xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--pid"), QString::number(processId), QStringLiteral("--name"), title},
            &output);
    QList<qulonglong> found;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        found << line.trimmed().toULongLong();
    return found;
}

}  // namespace xinput
