#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>
#include <functional>

// One object of another program's accessibility tree, as an assistive technology sees it
// over AT-SPI: its name, its role name ("push button", "list item", "menu item", ...),
// its place on the screen and whether it is shown.
struct AccessibleNode {
    QString path;
    QString name;
    QString role;
    QRect extents;  // screen coordinates
    bool showing = false;
    bool enabled = false;
    bool checked = false;   // a toggle that is on
    bool selected = false;  // an item that is selected in its list
    bool focused = false;   // holds the keyboard focus
    int parent = -1;        // index in the snapshot
};

// The tree at one moment, flattened in depth-first order. Objects that are not shown are
// listed without their children.
class AccessibilitySnapshot {
public:
    using Match = std::function<bool(const AccessibleNode&)>;

    QList<AccessibleNode> nodes;

    // The first shown object that matches, or null.
    const AccessibleNode* find(const Match& match) const;
    const AccessibleNode* named(const QString& name, const QString& role = {}) const;
    // Shown objects that match, in tree order; below `ancestor` when one is given.
    QList<const AccessibleNode*> all(const Match& match, const AccessibleNode* ancestor = nullptr) const;
    bool isBelow(const AccessibleNode& node, const AccessibleNode& ancestor) const;
    // All names, one object a line, indented by depth: for failure messages.
    QString dump() const;
};

// Reads the accessibility tree of one running program through the AT-SPI bus of the
// current session. Qt programs publish their tree there when QT_LINUX_ACCESSIBILITY_ALWAYS_ON
// is set and the bus runs.
class AccessibilityTree {
public:
    // Starts the session's accessibility bus (it starts on first request); programs started
    // afterwards publish their tree on it at once.
    static bool startBus(QString* error);

    explicit AccessibilityTree(qint64 processId);

    // Whether the program has joined the accessibility bus yet.
    bool attach();
    AccessibilitySnapshot snapshot() const;
    // The text of an object with the text interface (a text field, a text view).
    QString text(const AccessibleNode& node) const;

private:
    void collect(const QString& path, int parent, AccessibilitySnapshot& into) const;

    qint64 _processId;
    QString _service;
};
