#pragma once

class ApplicationQuitter;
class Clipboard;
class UrlOpener;

// The outside facilities the viewer's screen reaches, handed down from start-up. It passes
// on to each part only what that part uses.
struct PlatformServices {
    Clipboard& clipboard;
    UrlOpener& urlOpener;
    ApplicationQuitter& quitter;
};
