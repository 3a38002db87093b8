/*
 * Loads the structure parser's module on the first request and hands out its factory function, or
 * null when the module or its entry point cannot be had. The outcome of that one attempt, good or
 * bad, is kept for the rest of the process.
 */
#include "document_view/engine/pdf_structure_parser_module.h"

#include "build_settings/build_config.h"
#include "document_view/engine/pdf_program_files.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <dlfcn.h>
#include <mutex>

namespace {

PdfStructureParserFactory loadFactory()
{
    const QString path = programSideFile(build_config::kStructureParserFile, build_config::kBuildTreeModuleDir,
                                         build_config::kInstalledModuleDir);
    if (path.isEmpty())
        return nullptr;
    // The handle is not closed, because the returned factory points into the module's code.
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
    // Concurrent first callers wait here until loadFactory has finished, so the read below sees
    // its result.
    std::call_once(loaded, [] { factory = loadFactory(); });
    return factory;
}
