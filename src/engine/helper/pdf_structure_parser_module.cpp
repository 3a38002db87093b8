#include "engine/helper/pdf_structure_parser_module.h"

#include "build_settings/build_config.h"
#include "platform/program_side_files.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <dlfcn.h>
#include <mutex>

namespace {

// Without the module no document's permissions are known, so copying is refused everywhere;
// that must not go unnoticed by whoever installed the program.
PdfStructureParserFactory failed(const QString& why)
{
    std::fprintf(stderr,
                 "orvalis: the PDF structure module did not load, so page rotations are not known and "
                 "copying text is refused: %s\n",
                 qPrintable(why));
    std::fflush(stderr);
    return nullptr;
}

PdfStructureParserFactory loadFactory()
{
    const QString path = structureParserModuleFile();
    if (path.isEmpty())
        return failed(QStringLiteral("the program's folder cannot be told"));
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return failed(QString::fromLocal8Bit(dlerror()));
    auto* factory = reinterpret_cast<PdfStructureParserFactory>(dlsym(module, ORVALIS_STRUCTURE_PARSER_ENTRY));
    if (!factory)
        return failed(QString::fromLocal8Bit(dlerror()));
    return factory;
}
}  // namespace

// Found once: finding it reads the names of the folders on the way (getcwd, readlink), which a
// helper locked down before the module loads can no longer do.
QString structureParserModuleFile()
{
    static const QString file = helperSideFile(build_config::kStructureParserFile, build_config::kBuildTreeModuleDir,
                                               build_config::kInstalledModuleDir);
    return file;
}

PdfStructureParserFactory structureParserFactory()
{
    static std::once_flag loaded;
    static PdfStructureParserFactory factory = nullptr;
    std::call_once(loaded, [] { factory = loadFactory(); });
    return factory;
}
