/*
 * An abstract clipboard for reading and writing text, plus the system-backed version, so another
 * implementation can stand in.
 */
#pragma once

#include <QString>

// The system clipboard, plain text only.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
};

class SystemClipboard : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
};
