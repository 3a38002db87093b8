/*
 * Passes plain text to and from Qt's application clipboard, which is looked up anew on each call,
 * so a QGuiApplication must exist before a method runs.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

void SystemClipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

QString SystemClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

bool SystemClipboard::hasSelection() const
{
    return QGuiApplication::clipboard()->supportsSelection();
}

void SystemClipboard::setSelectionText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
}
