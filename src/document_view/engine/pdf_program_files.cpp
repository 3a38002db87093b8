/*
 * Builds the full path of a file shipped with the program, starting from the location of the
 * binary that contains this code.
 */
#include "document_view/engine/pdf_program_files.h"

#include "build_settings/build_config.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace {
// The folder of the program running this code.
QString programFolder()
{
    Dl_info info;
    // dladdr finds the binary that holds the address of programSideFile, which is a shared library
    // when this code is linked into one.
    if (!dladdr(reinterpret_cast<void*>(&programSideFile), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
}

bool isInside(const QString& folder, const QString& root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // Both paths are canonical, so symbolic links do not upset the comparison. The added slash
    // keeps siblings out: /a/build2 starts with /a/build but not with /a/build/.
    return !folder.isEmpty() && !canonicalRoot.isEmpty()
           && (folder == canonicalRoot || folder.startsWith(canonicalRoot + QLatin1Char('/')));
}
}  // namespace

QString programSideFile(const char* fileName, const char* buildTreeFolder, const char* installedFolder)
{
    const QString program = programFolder();
    if (program.isEmpty())
        return {};
    const QString file = QString::fromLatin1(fileName);
    if (isInside(program, QString::fromLocal8Bit(build_config::kBuildTreeDir)))
        return QDir(QString::fromLocal8Bit(buildTreeFolder)).filePath(file);
    return QDir(QDir(program).filePath(QString::fromLocal8Bit(installedFolder))).filePath(file);
}
