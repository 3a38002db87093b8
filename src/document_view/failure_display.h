#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QTextBrowser;
class UrlOpener;

// What the document view shows in place of the pages when the file cannot be opened: a
// blue panel with one centred block of selectable white text — the error icon, the
// failure text, the stack trace when there is one, and a hint naming the view's setting
// that replaces this display.
class FailureDisplay : public QWidget {
    Q_OBJECT
public:
    // The hint's link opens through `urlOpener`, which outlives the display.
    explicit FailureDisplay(UrlOpener& urlOpener, QWidget* parent = nullptr);

    void setFailure(const QString& failureText, const QString& stackTrace = QString());
    QString plainText() const;

    // Where the hint's link leads: the documentation of setFailureDisplayBuilder.
    static QString documentationAddress();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _placeText();

    QTextBrowser* _text;
};

// Replaces the failure display: called with the failure text and the view as parent; the
// widget it returns fills the view while the failure lasts.
using FailureDisplayBuilder = std::function<QWidget*(const QString& failureText, QWidget* parent)>;
