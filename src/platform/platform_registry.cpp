/*
 * Keeps one process-wide slot for each outside facility and answers a request from the slot, or
 * from a built-in default when it is empty. The defaults differ: the file dialog and URL opener
 * return futures that have already failed, while the clipboard, standard directories and quitting
 * use working system versions. The slot is read on each request, so an install shows from the next
 * one on, but a reference fetched earlier still points to the previous service.
 */
#include "platform/platform_registry.h"

#include "platform/clipboard.h"
#include "platform/file_dialog.h"
#include "platform/standard_directories.h"
#include "platform/url_opener.h"

#include <QCoreApplication>
#include <stdexcept>

namespace {

template <typename T>
QFuture<T> failedFuture(const char* message)
{
    // The future shares the promise's state, so it can still be read after this local promise is
    // gone.
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message)));
    promise.finish();
    return future;
}

// Local to this file through the unnamed namespace. Including missing_bridges.h here would make
// the name ambiguous.
class MissingFileDialog : public FileDialogService {
public:
    QFuture<std::optional<QStringList>> pickFiles(const FileDialogRequest&) override
    {
        return failedFuture<std::optional<QStringList>>("the file dialog bridge is not registered");
    }
};

class MissingUrlOpener : public UrlOpener {
public:
    QFuture<bool> canOpen(const QUrl&) override
    {
        return failedFuture<bool>("the URL opener bridge is not registered");
    }
    QFuture<bool> open(const QUrl&) override { return failedFuture<bool>("the URL opener bridge is not registered"); }
};

struct Registry {
    FileDialogService* fileDialog = nullptr;
    StandardDirectories* standardDirectories = nullptr;
    UrlOpener* urlOpener = nullptr;
    Clipboard* clipboard = nullptr;
    std::function<void()> quit;
};

Registry& registry()
{
    // Built on first use, so a service can be installed during static initialisation, whatever
    // order the files are initialised in.
    static Registry instance;
    return instance;
}

}  // namespace

FileDialogService& PlatformRegistry::fileDialog()
{
    // Built on the first call even when a service is installed, and then shared by later callers.
    static MissingFileDialog missing;
    return registry().fileDialog ? *registry().fileDialog : missing;
}

StandardDirectories& PlatformRegistry::standardDirectories()
{
    static SystemStandardDirectories fallback;
    return registry().standardDirectories ? *registry().standardDirectories : fallback;
}

UrlOpener& PlatformRegistry::urlOpener()
{
    static MissingUrlOpener missing;
    return registry().urlOpener ? *registry().urlOpener : missing;
}

Clipboard& PlatformRegistry::clipboard()
{
    static SystemClipboard system;
    return registry().clipboard ? *registry().clipboard : system;
}

void PlatformRegistry::quitApplication()
{
    // Calling an empty std::function would throw, so it is tested first; installing an empty
    // handler brings Qt's own quit back.
    if (registry().quit)
        registry().quit();
    else
        QCoreApplication::quit();
}

void PlatformRegistry::installFileDialog(FileDialogService* service)
{
    registry().fileDialog = service;
}
void PlatformRegistry::installStandardDirectories(StandardDirectories* service)
{
    registry().standardDirectories = service;
}
void PlatformRegistry::installUrlOpener(UrlOpener* service)
{
    registry().urlOpener = service;
}
void PlatformRegistry::installClipboard(Clipboard* service)
{
    registry().clipboard = service;
}
void PlatformRegistry::installQuitHandler(std::function<void()> handler)
{
    registry().quit = std::move(handler);
}
