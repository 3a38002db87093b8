#pragma once

#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

// Calls `action` on the first event of `type` an object receives, before the object handles it.
class FirstEventHook : public QObject {
public:
    FirstEventHook(QEvent::Type type, std::function<void()> action) : _type(type), _action(std::move(action)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == _type && _action)
            std::exchange(_action, nullptr)();
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type _type;
    std::function<void()> _action;
};
