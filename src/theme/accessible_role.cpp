/*
 * Stores a widget's role as a dynamic property, which a factory installed once with QAccessible
 * reads back when the widget's interface is built.
 */
#include "theme/accessible_role.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

constexpr char kRoleProperty[] = "orvalisAccessibleRole";

QAccessibleInterface* paintedWidgetFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    // Null leaves the object to Qt's other factories, so a widget without a role keeps its usual
    // interface.
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

}  // namespace

void installAccessibleRoles()
{
    static const bool installed = [] {
        QAccessible::installFactory(paintedWidgetFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    installAccessibleRoles();
    if (widget)
        widget->setProperty(kRoleProperty, static_cast<int>(role));
}
