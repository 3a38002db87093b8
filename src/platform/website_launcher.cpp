/*
 * Chains two asynchronous requests, asking whether the address can be opened and then opening it,
 * into one void future that also finishes after a refusal or a failure.
 */
#include "platform/website_launcher.h"

#include "build_settings/build_config.h"
#include "platform/url_opener.h"

#include <QPromise>
#include <QUrl>
#include <memory>

QFuture<void> launchWebsite(UrlOpener& opener, const QString& address)
{
    // QPromise can only be moved, so the continuations that may finish it share one through a
    // pointer.
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> future = done->future();
    done->start();

    const QUrl url(address, QUrl::StrictMode);
    opener.canOpen(url)
        .then([&opener, url, done](bool canOpen) {
            if (!canOpen) {
                done->finish();
                return;
            }
            // The outcome of the open request is not looked at; only its hand-over is awaited.
            opener.open(url).then([done](bool) { done->finish(); }).onFailed([done] { done->finish(); });
        })
        .onFailed([done] { done->finish(); });
    return future;
}

QString makerWebsiteAddress()
{
    return QString::fromUtf8(build_config::kWebsiteUrl);
}
