#pragma once

#include <QObject>

// Whether the system asks for a dark appearance, and when that changes.
class Appearance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isDark() const = 0;

signals:
    void darkChanged(bool dark);
};

// Follows the operating system: the colour-scheme hint where Qt has one, else the
// platform palette (a dark GTK or KDE theme on Linux, the system appearance on macOS).
class SystemAppearance : public Appearance {
    Q_OBJECT
public:
    explicit SystemAppearance(QObject* parent = nullptr);
    bool isDark() const override { return _dark; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _reevaluate();
    static bool _systemIsDark();

    bool _dark = false;
};

// An appearance set by hand, for tests and for a fixed choice.
class ManualAppearance : public Appearance {
    Q_OBJECT
public:
    explicit ManualAppearance(bool dark = false, QObject* parent = nullptr) : Appearance(parent), _dark(dark) {}
    bool isDark() const override { return _dark; }
    void setDark(bool dark)
    {
        if (dark == _dark)
            return;
        _dark = dark;
        emit darkChanged(dark);
    }

private:
    bool _dark;
};
