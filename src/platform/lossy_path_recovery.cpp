/*
 * Rebuilds a path step by step, swapping a step that names nothing for the one folder entry that
 * QFile::decodeName turns into it. The result is in the lossless text form of native_path.h, so
 * each later step is looked up under the real folder already found.
 */
#include "platform/lossy_path_recovery.h"

#include "platform/native_path.h"

#include <QFile>
#include <QStringList>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// lstat does not follow links, so a dangling link still counts as a name and is kept.
bool names(const QString& path)
{
    struct stat status {};
    return ::lstat(nativeBytesOfPath(path).constData(), &status) == 0;
}

// The one entry of `folder` whose name the toolkit reads as `shown`.
std::optional<QString> onlyEntryReadAs(const QString& folder, const QString& shown)
{
    DIR* listing = ::opendir(nativeBytesOfPath(folder.isEmpty() ? QStringLiteral("/") : folder).constData());
    if (!listing)
        return std::nullopt;
    std::optional<QString> found;
    int matches = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (QFile::decodeName(name) == shown) {
            found = pathFromNativeBytes(name);
            ++matches;
        }
    }
    ::closedir(listing);
    // Two names that differ only in their invalid bytes can decode to the same text, so a second
    // match means no answer.
    return matches == 1 ? found : std::nullopt;
}

}  // namespace

QString recoverLossyPath(const QString& chosen)
{
    if (chosen.isEmpty() || names(chosen))
        return chosen;
    const QStringList steps = chosen.split(QLatin1Char('/'));
    QString reached = steps.constFirst();
    for (qsizetype i = 1; i < steps.size(); ++i) {
        const QString& step = steps[i];
        const QString next = reached + QLatin1Char('/') + step;
        // An empty step comes from a doubled or trailing slash and is kept as it is.
        if (step.isEmpty() || names(next)) {
            reached = next;
            continue;
        }
        const std::optional<QString> entry = onlyEntryReadAs(reached, step);
        if (!entry)
            return chosen;
        reached += QLatin1Char('/') + *entry;
    }
    return reached;
}
