/*
 * Asks the dynamic loader which binary holds this code and derives the paths of the files shipped
 * with it from that binary's folder. A folder inside the build tree selects the build-tree path,
 * any other the installed one. For the helper's files, the installed path starts from the helper's
 * folder instead of the program's.
 */
#include "platform/program_side_files.h"

#include "build_settings/build_config.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace {
// The file of the program running this code.
QFileInfo runningProgram()
{
    Dl_info info;
    // The address of a function in this file stands for the running code; a failed lookup gives an
    // empty QFileInfo.
    if (!dladdr(reinterpret_cast<void*>(&programSideFile), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname));
}

QString programFolder()
{
    // Empty when the file does not exist, which the callers take as a folder that cannot be told.
    return runningProgram().canonicalPath();
}

bool isInside(const QString& folder, const QString& root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // The added slash keeps "/build2" from counting as inside "/build". A root that does not exist
    // contains nothing, so the installed path is used then.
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
    // filePath() returns an absolute argument unchanged, so an absolute installedFolder would
    // replace the program's folder.
    return QDir(QDir(program).filePath(QString::fromLocal8Bit(installedFolder))).filePath(file);
}

QString helperSideFile(const char* fileName, const char* buildTreeFolder, const char* installedFolder)
{
    const QFileInfo program = runningProgram();
    const QString programDir = program.canonicalPath();
    if (programDir.isEmpty())
        return {};
    if (isInside(programDir, QString::fromLocal8Bit(build_config::kBuildTreeDir)))
        return QDir(QString::fromLocal8Bit(buildTreeFolder)).filePath(QString::fromLatin1(fileName));
    return installedHelperSideFile(QDir(programDir).filePath(program.fileName()), fileName, installedFolder);
}

QString installedHelperSideFile(const QString& programPath, const char* fileName, const char* installedFolder)
{
    const QFileInfo program(programPath);
    // Decided by file name alone, so programPath need not exist.
    const bool isHelper = program.fileName() == QString::fromLatin1(build_config::kEngineHelperFile);
    const QString helperDir =
        isHelper ? program.path()
                 : QDir(program.path()).filePath(QString::fromLocal8Bit(build_config::kInstalledHelperDir));
    return QDir::cleanPath(QDir(QDir(helperDir).filePath(QString::fromLocal8Bit(installedFolder)))
                               .filePath(QString::fromLatin1(fileName)));
}
