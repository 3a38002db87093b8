#pragma once

#include "platform/application_quitter.h"
#include "platform/clipboard.h"
#include "platform/missing_bridges.h"
#include "platform/platform_bridges.h"
#include "platform/platform_services.h"
#include "platform/standard_directories.h"

#include <QList>
#include <functional>
#include <memory>

// The program's outside facilities, made at start-up by `main` and kept for the whole run;
// each user is handed the ones it needs. The three platform bridges are registered in this
// order, each guarded on its own: the open-file dialog, the standard directories and the URL
// opener. A dialog or an opener whose registration failed is stood in for by one that fails
// every request. The clipboard and quitting are the toolkit's own and need no registration.
class ProgramPlatform {
public:
    // The three bridges in registration order; installing one makes its facility.
    QList<PlatformBridge> bridges();
    // Registers bridges(), writing one console line for each that fails; returns how many
    // succeeded.
    int registerBridges(const std::function<void(const QString&)>& writeConsoleLine);

    // Asked for after the registration.
    FileDialogService& fileDialog();
    StandardDirectories& standardDirectories();
    UrlOpener& urlOpener();
    Clipboard& clipboard() { return _clipboard; }
    // What the window's screen reaches.
    PlatformServices services();

private:
    std::unique_ptr<FileDialogService> _fileDialog;
    std::unique_ptr<StandardDirectories> _standardDirectories;
    std::unique_ptr<UrlOpener> _urlOpener;
    MissingFileDialog _missingFileDialog;
    MissingUrlOpener _missingUrlOpener;
    // The directories need nothing of the platform beyond the toolkit: looked up anyway.
    SystemStandardDirectories _fallbackDirectories;
    SystemClipboard _clipboard;
    SystemApplicationQuitter _quitter;
};
