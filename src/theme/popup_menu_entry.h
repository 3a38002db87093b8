#pragma once

#include <QColor>
#include <QString>

// One row of a pop-up menu: a choosable item (icon, label, hint at the right end) or a
// divider. Invalid colours stand for the menu's standard colours.
struct PopupMenuEntry {
    enum class Kind { Item, Divider };

    Kind kind = Kind::Item;
    QString value;
    QString label;
    QColor labelColor;
    QString iconName;
    qreal iconSize = 24;
    qreal iconGap = 12;  // between icon and label
    QColor iconColor;
    QString hint;
    qreal hintSize = 12;
    QColor hintColor;
    bool enabled = true;
    qreal height = 48;

    static PopupMenuEntry item(const QString& value, const QString& label)
    {
        PopupMenuEntry entry;
        entry.value = value;
        entry.label = label;
        return entry;
    }
    static PopupMenuEntry divider(qreal height = 16)
    {
        PopupMenuEntry entry;
        entry.kind = Kind::Divider;
        entry.height = height;
        return entry;
    }

    PopupMenuEntry& withIcon(const QString& name, qreal size, const QColor& color = QColor(), qreal gap = 12)
    {
        iconName = name;
        iconSize = size;
        iconColor = color;
        iconGap = gap;
        return *this;
    }
    PopupMenuEntry& withHint(const QString& text, qreal size, const QColor& color = QColor())
    {
        hint = text;
        hintSize = size;
        hintColor = color;
        return *this;
    }
    PopupMenuEntry& withLabelColor(const QColor& color)
    {
        labelColor = color;
        return *this;
    }
    PopupMenuEntry& withEnabled(bool isEnabled)
    {
        enabled = isEnabled;
        return *this;
    }

    bool isChoosable() const { return kind == Kind::Item && enabled; }
};
