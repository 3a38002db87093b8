/*
 * A path that the toolkit encodes to its native bytes is its own alias; on Linux another one is
 * opened and reached through its descriptor.
 */
#include "platform/toolkit_path_alias.h"

#include "platform/native_path.h"

#include <QFile>

#include <fcntl.h>

ToolkitPathAlias::ToolkitPathAlias(const QString& path)
{
    const QByteArray bytes = nativeBytesOfPath(path);
    if (path.isEmpty() || QFile::encodeName(path) == bytes) {
        _alias = path;
        return;
    }
#ifdef __linux__
    _opened.reset(::open(bytes.constData(), O_PATH | O_CLOEXEC));
    if (_opened.isValid())
        _alias = QStringLiteral("/proc/self/fd/%1").arg(_opened.get());
#endif
}
