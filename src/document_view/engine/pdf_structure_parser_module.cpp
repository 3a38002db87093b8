#include "document_view/engine/pdf_structure_parser_module.h"

#include "build_settings/build_config.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <dlfcn.h>
#include <mutex>

namespace {
// The folder of the program running this code.
QString programFolder()
{
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&structureParserFactory), &info) || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
}

bool isInside(const QString& folder, const QString& root)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    return !folder.isEmpty() && !canonicalRoot.isEmpty()
           && (folder == canonicalRoot || folder.startsWith(canonicalRoot + QLatin1Char('/')));
}

// Only from the two places the build puts it, by full path: never from the working folder or
// a search path.
QString modulePath()
{
    const QString program = programFolder();
    if (program.isEmpty())
        return {};
    const QString file = QString::fromLatin1(build_config::kStructureParserFile);
    if (isInside(program, QString::fromLocal8Bit(build_config::kBuildTreeDir)))
        return QDir(QString::fromLocal8Bit(build_config::kBuildTreeModuleDir)).filePath(file);
    return QDir(QDir(program).filePath(QString::fromLatin1(build_config::kInstalledModuleDir))).filePath(file);
}

PdfStructureParserFactory loadFactory()
{
    const QString path = modulePath();
    if (path.isEmpty())
        return nullptr;
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr;
    return reinterpret_cast<PdfStructureParserFactory>(dlsym(module, ORVALIS_STRUCTURE_PARSER_ENTRY));
}
}  // namespace

PdfStructureParserFactory structureParserFactory()
{
    static std::once_flag loaded;
    static PdfStructureParserFactory factory = nullptr;
    std::call_once(loaded, [] { factory = loadFactory(); });
    return factory;
}
