/*
 * Turns a drop's payload into local file paths, working on the raw bytes of its URI list so that
 * escaped bytes that are not valid UTF-8 survive. Each line is reduced to the path of a file URI
 * and then converted by pathFromNativeBytes; QUrl serves only when the payload has no such list.
 */
#include "platform/dropped_files.h"

#include "platform/native_path.h"

#include <QMimeData>
#include <QUrl>
#include <optional>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

// The path of a "file:" URI, its escapes undone; nothing when it is no local file.
std::optional<QByteArray> localPathOf(QByteArray uri)
{
    const QByteArray scheme = "file:";
    if (!uri.left(scheme.size()).toLower().startsWith(scheme))
        return std::nullopt;
    uri.remove(0, scheme.size());
    for (const char ending : {'?', '#'}) {
        const qsizetype end = uri.indexOf(ending);
        if (end >= 0)
            uri.truncate(end);
    }
    if (uri.startsWith("//")) {
        const qsizetype pathStart = uri.indexOf('/', 2);
        const QByteArray host = uri.mid(2, pathStart < 0 ? -1 : pathStart - 2);
        if (!host.isEmpty() && host.toLower() != "localhost")
            return std::nullopt;
        uri = pathStart < 0 ? QByteArray() : uri.mid(pathStart);
    }
    if (!uri.startsWith('/'))
        return std::nullopt;
    // Unescaped last, so that a "%3F" or "%23" in a name is not cut off above as a query or
    // fragment.
    return QByteArray::fromPercentEncoding(uri);
}

}  // namespace

QStringList localFilesOfUriList(const QByteArray& uriList)
{
    QStringList files;
    for (QByteArray line : uriList.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (const std::optional<QByteArray> path = localPathOf(line))
            files << pathFromNativeBytes(*path);
    }
    return files;
}

QStringList droppedLocalFiles(const QMimeData& data)
{
    if (data.hasFormat(kUriList))
        return localFilesOfUriList(data.data(kUriList));
    QStringList files;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}
