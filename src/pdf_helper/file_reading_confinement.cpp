/*
 * Builds a Landlock ruleset that refuses the rights handledRights lists, adds read rules for the
 * given paths, then binds the calling thread to it. confineFileReadingTo runs these steps in order
 * and returns at the first failure, before any restriction holds. Where the platform or its
 * headers lack Landlock, the same three functions are built to report that confinement is
 * unavailable.
 */
#include "pdf_helper/file_reading_confinement.h"

#if defined(__linux__) && __has_include(<linux/landlock.h>)

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(SYS_landlock_create_ruleset) && defined(SYS_landlock_add_rule) && defined(SYS_landlock_restrict_self)
#define ORVALIS_HAVE_LANDLOCK 1
#endif

#endif

#ifdef ORVALIS_HAVE_LANDLOCK

namespace {

// Rights newer kernels know, named here for system headers older than them.
#ifndef LANDLOCK_ACCESS_FS_REFER
#define LANDLOCK_ACCESS_FS_REFER (1ULL << 13)
#endif
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif

// With the version flag the call creates no ruleset and returns the Landlock ABI number instead. A
// kernel without Landlock, or with it switched off, returns an error, which becomes 0 here.
int landlockVersion()
{
    const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version < 0 ? 0 : int(version);
}

// Every right over files that this kernel's Landlock can refuse: all of them are refused
// but what a rule grants.
__u64 handledRights(int version)
{
    __u64 rights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE
                   | LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE
                   | LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG
                   | LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK
                   | LANDLOCK_ACCESS_FS_MAKE_SYM;
    // A kernel rejects a ruleset that names rights it does not know, so later rights join by
    // version: version 2 adds REFER but not yet TRUNCATE.
    if (version >= 2)
        rights |= LANDLOCK_ACCESS_FS_REFER;
    if (version >= 3)
        rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
    return rights;
}

// Counts the entries of /proc/self/task, one for each thread. An unreadable folder gives -1, which
// the callers' comparison with 1 treats like too many threads.
int threadCount()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return -1;
    int count = 0;
    // Dropping names with a leading dot leaves out "." and "..", which would make a single thread
    // count as 3.
    while (const dirent* entry = ::readdir(tasks))
        count += entry->d_name[0] != '.';
    ::closedir(tasks);
    return count;
}

// Owns a descriptor and closes it at the end of the scope, so early returns need no cleanup. It
// cannot be copied, since two owners would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : _descriptor(descriptor) {}
    ~Descriptor()
    {
        if (_descriptor >= 0)
            ::close(_descriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _descriptor; }

private:
    int _descriptor;
};

// Reads errno, so it must be called straight after the failed call, before another one overwrites
// the value.
QString failure(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// Lets the ruleset read beneath `path`, or the file at `path`; false only on a kernel refusal.
bool allowReading(int ruleset, const QString& path, QString& error)
{
    // O_PATH gives a handle that only names the place, which is enough for a rule and needs no
    // read permission on the file itself.
    const Descriptor place(::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC));
    struct stat status;
    if (place.get() < 0 || ::fstat(place.get(), &status) != 0)
        return true;
    landlock_path_beneath_attr rule{};
    // The kernel refuses a rule that grants a directory right on a plain file, so READ_DIR is
    // added for folders only.
    rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | (S_ISDIR(status.st_mode) ? LANDLOCK_ACCESS_FS_READ_DIR : 0);
    rule.parent_fd = place.get();
    if (::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0) {
        error = failure("landlock_add_rule");
        return false;
    }
    return true;
}

}  // namespace

bool kernelConfinesFileReading()
{
    return landlockVersion() >= 1;
}

bool canConfineFileReading()
{
    return kernelConfinesFileReading() && threadCount() == 1;
}

bool confineFileReadingTo(const QStringList& paths, QString* error)
{
    QString problem;
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const int version = landlockVersion();
    if (version < 1)
        return fail(QStringLiteral("this kernel has no Landlock"));
    if (threadCount() != 1)
        return fail(QStringLiteral("other threads run already"));
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = handledRights(version);
    const Descriptor ruleset(int(::syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0)));
    if (ruleset.get() < 0)
        return fail(failure("landlock_create_ruleset"));
    for (const QString& path : paths)
        if (!allowReading(ruleset.get(), path, problem))
            return fail(problem);
    // Until this call the ruleset is a mere descriptor and restricts nothing. Afterwards the
    // kernel keeps the restriction with the thread, so closing the descriptor on return does not
    // lift it.
    if (::syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0)
        return fail(failure("landlock_restrict_self"));
    return true;
}

#else

bool kernelConfinesFileReading()
{
    return false;
}

bool canConfineFileReading()
{
    return false;
}

bool confineFileReadingTo(const QStringList& paths, QString* error)
{
    Q_UNUSED(paths);
    if (error)
        *error = QStringLiteral("built without Landlock");
    return false;
}

#endif
