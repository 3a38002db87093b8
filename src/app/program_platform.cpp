/*
 * Makes the platform's service objects and lends them out by reference. Each bridge entry pairs a
 * name with a function that fills one owning pointer, and the getters look at that pointer on each
 * call.
 */
#include "app/program_platform.h"

#include "platform/file_dialog.h"
#include "platform/url_opener.h"

QList<PlatformBridge> ProgramPlatform::bridges()
{
    // The functions capture `this`, so the list must not outlive the object.
    return {
        {QStringLiteral("file_dialog"), [this] { _fileDialog = std::make_unique<SystemFileDialog>(); }},
        {QStringLiteral("standard_directories"),
         [this] { _standardDirectories = std::make_unique<SystemStandardDirectories>(); }},
        {QStringLiteral("url_opener"), [this] { _urlOpener = std::make_unique<SystemUrlOpener>(); }},
    };
}

int ProgramPlatform::registerBridges(const std::function<void(const QString&)>& writeConsoleLine)
{
    return registerPlatformBridges(bridges(), writeConsoleLine);
}

FileDialogService& ProgramPlatform::fileDialog()
{
    return _fileDialog ? *_fileDialog : _missingFileDialog;
}

StandardDirectories& ProgramPlatform::standardDirectories()
{
    return _standardDirectories ? *_standardDirectories : _fallbackDirectories;
}

UrlOpener& ProgramPlatform::urlOpener()
{
    return _urlOpener ? *_urlOpener : _missingUrlOpener;
}

PlatformServices ProgramPlatform::services()
{
    return {_clipboard, urlOpener(), _quitter};
}
