#pragma once

#include <QString>

// A file that ships beside the program, by full path: from `buildTreeFolder` for programs inside
// the build tree, otherwise from `installedFolder` relative to the program's folder. Never from
// the working folder or a search path. Empty when the program's folder cannot be told.
QString programSideFile(const char* fileName, const char* buildTreeFolder, const char* installedFolder);

// The same for a file that ships beside the engine's helper program, with `installedFolder`
// relative to the helper's folder: the running program's own when it is the helper, otherwise
// where the helper is installed beside the program (the first helper is a fork of the program
// itself, which may live in another folder).
QString helperSideFile(const char* fileName, const char* buildTreeFolder, const char* installedFolder);

// Where a file installed in `installedFolder` beside the engine's helper is, for the program at
// `programPath` installed outside the build tree (the rule helperSideFile follows there).
QString installedHelperSideFile(const QString& programPath, const char* fileName, const char* installedFolder);
