#pragma once

#include <QFuture>
#include <QUrl>

// Opens addresses with the system's default handler (a web address in the default browser).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual QFuture<bool> canOpen(const QUrl& url) = 0;
    virtual QFuture<bool> open(const QUrl& url) = 0;
};

class SystemUrlOpener : public UrlOpener {
public:
    QFuture<bool> canOpen(const QUrl& url) override;
    QFuture<bool> open(const QUrl& url) override;
};
