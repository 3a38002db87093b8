#pragma once

#include <QString>

// A file that ships beside the program, by full path: from `buildTreeFolder` for programs inside
// the build tree, otherwise from `installedFolder` relative to the program's folder. Never from
// the working folder or a search path. Empty when the program's folder cannot be told.
QString programSideFile(const char* fileName, const char* buildTreeFolder, const char* installedFolder);
