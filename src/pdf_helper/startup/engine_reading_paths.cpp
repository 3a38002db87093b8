/*
 * Builds a list of paths from fixed font folders, the module's file when there is one, the
 * linker's cache and the folders of the libraries loaded at the time of the call. A library loaded
 * later adds nothing to a list already returned. The font folders are listed whether or not they
 * exist.
 */
#include "pdf_helper/startup/engine_reading_paths.h"

#include "document_view/engine/pdf_structure_parser_module.h"

#include <QFileInfo>

#ifdef __linux__
#include <link.h>
#endif

namespace {

// The folders the PDF module looks for font files in, on Linux.
constexpr const char* fontFolders[] = {
    "/usr/share/fonts",
    "/usr/share/X11/fonts/Type1",
    "/usr/share/X11/fonts/TTF",
    "/usr/local/share/fonts",
};

void addLoadedLibraryFolders(QStringList& paths)
{
#ifdef __linux__
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The program itself and the kernel's vDSO have no path.
            if (info->dlpi_name && info->dlpi_name[0] == '/') {
                // Links are resolved: where /lib leads to /usr/lib, /lib/libz.so.1 gives /usr/lib.
                // Libraries sharing a folder add it once.
                const QString folder = QFileInfo(QString::fromLocal8Bit(info->dlpi_name)).canonicalPath();
                auto* found = static_cast<QStringList*>(data);
                if (!folder.isEmpty() && !found->contains(folder))
                    found->append(folder);
            }
            return 0;
        },
        &paths);
#else
    Q_UNUSED(paths);
#endif
}

}  // namespace

QStringList pathsTheEngineReads()
{
    QStringList paths;
    for (const char* folder : fontFolders)
        paths << QString::fromLatin1(folder);
    if (const QString module = structureParserModuleFile(); !module.isEmpty())
        paths << module;
    paths << QStringLiteral("/etc/ld.so.cache");
    addLoadedLibraryFolders(paths);
    return paths;
}
