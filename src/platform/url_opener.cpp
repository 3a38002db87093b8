/*
 * Both answers come back as finished futures; canOpen judges the address by its form alone, http
 * or https with a host.
 */
#include "platform/url_opener.h"

#include <QDesktopServices>

QFuture<bool> SystemUrlOpener::canOpen(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    const bool supported =
        url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    return QtFuture::makeReadyFuture(supported);
}

QFuture<bool> SystemUrlOpener::open(const QUrl& url)
{
    return QtFuture::makeReadyFuture(QDesktopServices::openUrl(url));
}
