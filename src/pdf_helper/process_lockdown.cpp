#include "pdf_helper/process_lockdown.h"

#ifdef __linux__

#include "pdf_helper/capability_drop.h"
#include "pdf_helper/file_reading_confinement.h"
#include "pdf_helper/system_call_filter.h"

#include <cerrno>
#include <cstring>
#include <sys/prctl.h>

bool lockDownProcess(const QStringList& readablePaths, QString* error, Refusals refusals)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The kernel requires it of an unprivileged process installing a filter or a Landlock ruleset.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return fail(QStringLiteral("PR_SET_NO_NEW_PRIVS: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    QString reason;
    if (!dropAllCapabilities(&reason))
        return fail(reason);
    const FileNames names = readablePaths.isEmpty() ? FileNames::Refused : FileNames::ReadOnly;
    if (names == FileNames::ReadOnly && !confineFileReadingTo(readablePaths, &reason))
        return fail(reason);
    if (!installSystemCallFilter(names, &reason, refusals))
        return fail(reason);
    return true;
}

#else

// No such facility here (macOS): the helper runs as the program's other processes do.
bool lockDownProcess(const QStringList& readablePaths, QString* error, Refusals refusals)
{
    Q_UNUSED(readablePaths);
    Q_UNUSED(error);
    Q_UNUSED(refusals);
    return true;
}

#endif

bool lockDownProcess(QString* error)
{
    return lockDownProcess(QStringList(), error);
}
