/*
 * Returns the first candidate that is an existing folder, so the environment variable wins over
 * the built-in path, and that over the shared folder; unset or wrong entries are passed over.
 */
#include "support/corpus_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QString corpusFolder()
{
    const QStringList candidates = {
        qEnvironmentVariable("ORVALIS_CORPUS_DIR"),
        QStringLiteral(ORVALIS_CORPUS_DIR),
        // A worktree one level further down than the main checkout.
        QStringLiteral(ORVALIS_CORPUS_DIR "/../../../shared/corpus"),
    };
    for (const QString& candidate : candidates)
        if (!candidate.isEmpty() && QFileInfo(QDir::cleanPath(candidate)).isDir())
            return QDir::cleanPath(candidate);
    return {};
}
