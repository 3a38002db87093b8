#pragma once

#include <QFuture>
#include <QString>

// Opens `address` with the system's default handler when the platform says it can;
// nothing is shown either way. Completes when the request has been handed over.
QFuture<void> launchWebsite(const QString& address);

// The maker's website, a value of the build.
QString makerWebsiteAddress();
