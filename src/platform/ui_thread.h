#pragma once

#include <QCoreApplication>
#include <QThread>

// Whether the caller runs on the UI thread, the application's main thread (any thread before the
// application object exists). For Q_ASSERT at the entry points that belong to it.
inline bool isOnUiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
