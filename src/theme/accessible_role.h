#pragma once

#include <QAccessible>

class QWidget;

// Gives a hand-painted widget the accessible role of the control it draws. Qt derives
// roles only for its own widget classes; every other QWidget would report a plain client
// area. Set the role before the widget is first shown.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
