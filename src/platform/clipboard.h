#pragma once

#include <QString>

// The system clipboard, plain text only, and where the platform has one (X11) the primary
// selection: the text last selected, which a middle click pastes.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;
    virtual bool hasSelection() const = 0;
    virtual void setSelectionText(const QString& text) = 0;
};

class SystemClipboard : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
    bool hasSelection() const override;
    void setSelectionText(const QString& text) override;
};
