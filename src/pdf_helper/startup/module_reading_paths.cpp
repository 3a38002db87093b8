/*
 * Gathers the paths to keep readable: font folders, what links inside them lead to, the module's
 * file, the linker's cache and the folders of the libraries loaded so far. The links are found by
 * walking the font folders on disk, so the result holds for the moment of the call. On other
 * systems than Linux the walk and the library search add nothing.
 */
#include "pdf_helper/startup/module_reading_paths.h"

#include "engine/helper/pdf_structure_parser_module.h"

#include <QFile>
#include <QFileInfo>

#ifdef __linux__
#include <dirent.h>
#include <link.h>
#include <sys/stat.h>
#endif

namespace {

// The folders the PDF module looks for font files in, on Linux.
constexpr const char* fontFolders[] = {
    "/usr/share/fonts",
    "/usr/share/X11/fonts/Type1",
    "/usr/share/X11/fonts/TTF",
    "/usr/local/share/fonts",
};

#ifdef __linux__
// The added slash keeps whole names apart: /usr/share/fonts-extra/a.ttf is not beneath
// /usr/share/fonts. A folder does not count as beneath itself.
bool isBeneathAny(const QString& path, const QStringList& folders)
{
    for (const QString& folder : folders)
        if (path.startsWith(folder + QLatin1Char('/')))
            return true;
    return false;
}

// Some file systems leave the type unknown, and only then is lstat asked. It does not follow
// links, so a link to a folder is no folder here and the walk never descends through it.
bool isFolder(const dirent& entry, const QString& path)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isLink(const dirent& entry, const QString& path)
{
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_LNK;
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Walks `folder` and adds what each link found leads to, a file or a folder, where it lies
// outside `folders`.
void addLinkedPathsOutside(const QString& folder, const QStringList& folders, QStringList& paths, int depth = 0)
{
    // The starting folder has depth 0, so folders down to 16 levels below it are still listed and
    // deeper ones are passed over. This bounds the recursion and the listings open at once, one
    // per level.
    constexpr int deepestFolder = 16;
    DIR* listing = ::opendir(QFile::encodeName(folder).constData());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (isFolder(*entry, path)) {
            if (depth < deepestFolder)
                addLinkedPathsOutside(path, folders, paths, depth + 1);
        } else if (isLink(*entry, path)) {
            // Follows a chain of links to its end; a link that leads nowhere gives an empty string
            // and is dropped.
            const QString target = QFileInfo(path).canonicalFilePath();
            if (!target.isEmpty() && !isBeneathAny(target, folders) && !paths.contains(target))
                paths.append(target);
        }
    }
    ::closedir(listing);
}
#endif

void addLoadedLibraryFolders(QStringList& paths)
{
#ifdef __linux__
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            // The program itself and the kernel's vDSO have no path.
            if (info->dlpi_name && info->dlpi_name[0] == '/') {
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

QStringList pathsLinkedFrom(const QStringList& folders)
{
    QStringList linked;
#ifdef __linux__
    // Each target is checked against all the folders, not just the one being walked: a link from
    // one font folder into another adds nothing.
    for (const QString& folder : folders)
        addLinkedPathsOutside(folder, folders, linked);
#else
    Q_UNUSED(folders);
#endif
    return linked;
}

QStringList pathsTheModulesRead()
{
    QStringList paths;
    for (const char* folder : fontFolders)
        paths << QString::fromLatin1(folder);
    // Has to come while the list holds the font folders alone, since every path in it is walked.
    paths << pathsLinkedFrom(paths);
    if (const QString module = structureParserModuleFile(); !module.isEmpty())
        paths << module;
    paths << QStringLiteral("/etc/ld.so.cache");
    addLoadedLibraryFolders(paths);
    return paths;
}
