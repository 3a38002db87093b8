#pragma once

#include <QFuture>
#include <QString>

class UrlOpener;

// Opens `address` through `opener` (which outlives the request) when the platform says it can;
// nothing is shown either way. Completes when the request has been handed over.
QFuture<void> launchWebsite(UrlOpener& opener, const QString& address);

// The maker's website, a value of the build.
QString makerWebsiteAddress();
