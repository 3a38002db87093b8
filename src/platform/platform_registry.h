#pragma once

#include <functional>

class Clipboard;
class FileDialogService;
class StandardDirectories;
class UrlOpener;

// The program's access to outside facilities. The bridges are installed once at start-up
// (see platform_bridges.h); tests install fakes. A facility whose bridge was never
// installed answers every request with a failure instead of doing something else.
class PlatformRegistry {
public:
    static FileDialogService& fileDialog();
    static StandardDirectories& standardDirectories();
    static UrlOpener& urlOpener();
    static Clipboard& clipboard();
    static void quitApplication();

    // The registry does not own what is installed; pass nullptr to uninstall.
    static void installFileDialog(FileDialogService* service);
    static void installStandardDirectories(StandardDirectories* service);
    static void installUrlOpener(UrlOpener* service);
    static void installClipboard(Clipboard* service);
    static void installQuitHandler(std::function<void()> handler);
};
