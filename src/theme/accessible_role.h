#pragma once

#include <QAccessible>

class QWidget;

// Gives a hand-painted widget the accessible role of the control it draws. Qt derives
// roles only for its own widget classes; every other QWidget would report a plain client
// area. Set the role before the widget is first shown.
void setAccessibleRole(QWidget* widget, QAccessible::Role role);

// Lets the accessibility framework build the interfaces of widgets given a role. The toolkit
// builds a widget's interface the first time anything about it is published (its accessible
// name, for one) and keeps it for the widget's life, so this runs before the first such widget
// is made; setAccessibleRole also runs it.
void installAccessibleRoles();
