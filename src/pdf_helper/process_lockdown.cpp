#include "pdf_helper/process_lockdown.h"

#if defined(__linux__) && defined(ORVALIS_HAVE_SECCOMP)

#include "pdf_helper/file_reading_confinement.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// What the helper has no use for, and what a document that took over the renderer would
// use to reach anything outside it. Everything else is allowed: an allow list would have to
// follow every system call Qt, PDFium, FreeType and glibc's allocator make in some version,
// and one it missed would break rendering rather than an attack.
//
// Refused files and sockets fail with EACCES, the answer a library expects of a file or
// socket it may not have; the rest with EPERM.
struct Refusal {
    const char* call;
    int error;
};

constexpr Refusal alwaysRefused[] = {
    // Opening by name (open and openat: see addRules): the helper is sent the descriptors of
    // its documents. openat2 passes its flags in memory the filter cannot read.
    {"openat2", EACCES},
    {"creat", EACCES},
    {"open_by_handle_at", EACCES},
    {"name_to_handle_at", EACCES},
    {"uselib", EACCES},
    // Making, changing and removing files and folders, by name or through a descriptor it
    // was sent (the owner of a file may change its mode or attributes through a descriptor
    // opened only for reading).
    {"mkdir", EACCES},
    {"mkdirat", EACCES},
    {"mknod", EACCES},
    {"mknodat", EACCES},
    {"rmdir", EACCES},
    {"unlink", EACCES},
    {"unlinkat", EACCES},
    {"rename", EACCES},
    {"renameat", EACCES},
    {"renameat2", EACCES},
    {"link", EACCES},
    {"linkat", EACCES},
    {"symlink", EACCES},
    {"symlinkat", EACCES},
    {"truncate", EACCES},
    {"chmod", EACCES},
    {"fchmod", EACCES},
    {"fchmodat", EACCES},
    {"chown", EACCES},
    {"fchown", EACCES},
    {"lchown", EACCES},
    {"fchownat", EACCES},
    {"utime", EACCES},
    {"utimes", EACCES},
    {"futimesat", EACCES},
    {"utimensat", EACCES},
    {"setxattr", EACCES},
    {"lsetxattr", EACCES},
    {"fsetxattr", EACCES},
    {"removexattr", EACCES},
    {"lremovexattr", EACCES},
    {"fremovexattr", EACCES},
    {"inotify_add_watch", EACCES},
    {"fanotify_init", EACCES},
    {"fanotify_mark", EACCES},
    // The file system tree itself.
    {"chroot", EPERM},
    {"pivot_root", EPERM},
    {"mount", EPERM},
    {"umount2", EPERM},
    {"open_tree", EPERM},
    {"move_mount", EPERM},
    {"fsopen", EPERM},
    {"fsconfig", EPERM},
    {"fsmount", EPERM},
    {"fspick", EPERM},
    {"mount_setattr", EPERM},
    {"swapon", EPERM},
    {"swapoff", EPERM},
    {"quotactl", EPERM},
    {"quotactl_fd", EPERM},
    {"acct", EPERM},
    // Sockets: the helper talks to the program over the one it was started with.
    {"socket", EACCES},
    {"socketpair", EACCES},
    {"connect", EACCES},
    {"bind", EACCES},
    {"listen", EACCES},
    {"accept", EACCES},
    {"accept4", EACCES},
    // Programs and processes: it starts none and looks into none. Threads are made with
    // clone (below); clone3 passes its flags in memory the filter cannot read, so it is
    // answered as missing and glibc falls back to clone.
    {"execve", EPERM},
    {"execveat", EPERM},
    {"fork", EPERM},
    {"vfork", EPERM},
    {"clone3", ENOSYS},
    {"unshare", EPERM},
    {"setns", EPERM},
    {"ptrace", EPERM},
    {"process_vm_readv", EPERM},
    {"process_vm_writev", EPERM},
    {"process_madvise", EPERM},
    {"kcmp", EPERM},
    {"pidfd_open", EPERM},
    {"pidfd_getfd", EPERM},
    {"pidfd_send_signal", EPERM},
    {"tkill", EPERM},
    {"migrate_pages", EPERM},
    {"move_pages", EPERM},
    // Ways into the kernel that run work on the process's behalf outside this filter
    // (io_uring opens files itself) or that a renderer has no use for.
    {"io_uring_setup", EPERM},
    {"io_uring_enter", EPERM},
    {"io_uring_register", EPERM},
    {"bpf", EPERM},
    {"perf_event_open", EPERM},
    {"userfaultfd", EPERM},
    {"keyctl", EPERM},
    {"add_key", EPERM},
    {"request_key", EPERM},
    {"kexec_load", EPERM},
    {"kexec_file_load", EPERM},
    {"init_module", EPERM},
    {"finit_module", EPERM},
    {"delete_module", EPERM},
    {"reboot", EPERM},
    {"iopl", EPERM},
    {"ioperm", EPERM},
    {"syslog", EPERM},
    {"lookup_dcookie", EPERM},
    {"settimeofday", EPERM},
    {"clock_settime", EPERM},
    {"sethostname", EPERM},
    {"setdomainname", EPERM},
    {"vhangup", EPERM},
};

// clone's flags are its first argument on every architecture the program is built for but s390.
#if defined(__s390__) || defined(__s390x__)
constexpr unsigned cloneFlagsArgument = 1;
#else
constexpr unsigned cloneFlagsArgument = 0;
#endif

constexpr scmp_datum_t namespaceFlags[] = {
    CLONE_NEWNS, CLONE_NEWUSER, CLONE_NEWPID, CLONE_NEWNET, CLONE_NEWIPC, CLONE_NEWUTS, CLONE_NEWCGROUP,
};

// The kernel reads ioctl's and fcntl's command as 32 bits: the comparison must ignore the
// upper half, or a command with bits set there would slip past.
constexpr scmp_datum_t lowerHalf = 0xFFFFFFFFu;

enum class OpeningByName { Refused, ForReadingConfined };

class Filter {
public:
    Filter() : _context(seccomp_init(SCMP_ACT_ALLOW)) {}
    ~Filter() { seccomp_release(_context); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    bool isValid() const { return _context != nullptr; }
    scmp_filter_ctx context() const { return _context; }

    // Refuses `call` with `error` when every one of `conditions` holds (always without any).
    // A call this architecture does not have is skipped.
    bool refuse(const char* call, int error, std::initializer_list<scmp_arg_cmp> conditions = {})
    {
        const int number = seccomp_syscall_resolve_name(call);
        if (number < 0)
            return true;
        const int result = seccomp_rule_add_array(_context, SCMP_ACT_ERRNO(uint32_t(error)), number,
                                                  unsigned(conditions.size()), conditions.begin());
        if (result < 0)
            _problem = QStringLiteral("cannot refuse %1: %2").arg(QLatin1String(call), QString::fromLocal8Bit(strerror(-result)));
        return result >= 0;
    }

    QString problem() const { return _problem; }

private:
    scmp_filter_ctx _context;
    QString _problem;
};

// open's flags are its second argument, openat's its third.
struct OpeningCall {
    const char* call;
    unsigned flagsArgument;
};
constexpr OpeningCall openingCalls[] = {{"open", 1}, {"openat", 2}};

// What opening for anything but reading asks for: writing, making, emptying.
constexpr scmp_datum_t writingAccess[] = {O_WRONLY, O_RDWR, O_ACCMODE};
constexpr scmp_datum_t writingFlags[] = {O_CREAT, O_TRUNC, O_TMPFILE & ~O_DIRECTORY};

// Every open by name is refused, or, when reading is confined to some folders, every open
// that is not for reading only.
bool addOpeningRules(Filter& filter, OpeningByName opening)
{
    for (const OpeningCall& call : openingCalls) {
        if (opening == OpeningByName::Refused) {
            if (!filter.refuse(call.call, EACCES))
                return false;
            continue;
        }
        for (scmp_datum_t access : writingAccess)
            if (!filter.refuse(call.call, EACCES, {SCMP_CMP(call.flagsArgument, SCMP_CMP_MASKED_EQ, O_ACCMODE, access)}))
                return false;
        for (scmp_datum_t flag : writingFlags)
            if (!filter.refuse(call.call, EACCES, {SCMP_CMP(call.flagsArgument, SCMP_CMP_MASKED_EQ, flag, flag)}))
                return false;
    }
    return true;
}

bool addRules(Filter& filter, OpeningByName opening)
{
    for (const Refusal& refusal : alwaysRefused)
        if (!filter.refuse(refusal.call, refusal.error))
            return false;
    if (!addOpeningRules(filter, opening))
        return false;

    // Processes: a clone that does not make a thread of this process makes a new process.
    if (!filter.refuse("clone", EPERM, {SCMP_CMP(cloneFlagsArgument, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0)}))
        return false;
    for (scmp_datum_t flag : namespaceFlags)
        if (!filter.refuse("clone", EPERM, {SCMP_CMP(cloneFlagsArgument, SCMP_CMP_MASKED_EQ, flag, flag)}))
            return false;

    // Signals go to this process only (abort and Qt signal itself); not to the program, its
    // process group or anyone else of the same user.
    const scmp_datum_t self = scmp_datum_t(getpid());
    for (const char* call : {"kill", "tgkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo"})
        if (!filter.refuse(call, EPERM, {SCMP_A0(SCMP_CMP_NE, self)}))
            return false;

    // Typing into the terminal the helper's output may go to is a way out of any sandbox.
    for (scmp_datum_t command : {scmp_datum_t(TIOCSTI), scmp_datum_t(TIOCLINUX)})
        if (!filter.refuse("ioctl", EPERM, {SCMP_A1(SCMP_CMP_MASKED_EQ, lowerHalf, command)}))
            return false;

    // A lease on a document it was sent would hold up whoever opens that file next; a
    // directory notice would watch a folder.
    for (scmp_datum_t command : {scmp_datum_t(F_SETLEASE), scmp_datum_t(F_NOTIFY)})
        if (!filter.refuse("fcntl", EPERM, {SCMP_A1(SCMP_CMP_MASKED_EQ, lowerHalf, command)}))
            return false;
    return true;
}

}  // namespace

bool lockDownProcess(const QStringList& readablePaths, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Nothing the process does from here can gain privileges (set-user-ID programs, file
    // capabilities); the kernel requires it of an unprivileged process installing a filter.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return fail(QStringLiteral("PR_SET_NO_NEW_PRIVS: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    const OpeningByName opening = readablePaths.isEmpty() ? OpeningByName::Refused : OpeningByName::ForReadingConfined;
    if (opening == OpeningByName::ForReadingConfined) {
        QString reason;
        if (!confineFileReadingTo(readablePaths, &reason))
            return fail(reason);
    }

    Filter filter;
    if (!filter.isValid())
        return fail(QStringLiteral("seccomp_init failed"));
    // Every thread the toolkit and the PDF module have started is filtered too, not only this one.
    if (const int result = seccomp_attr_set(filter.context(), SCMP_FLTATR_CTL_TSYNC, 1); result < 0)
        return fail(QStringLiteral("seccomp thread sync: %1").arg(QString::fromLocal8Bit(strerror(-result))));
    // A system call made through another architecture's entry (32-bit x86 on x86-64) would be
    // numbered differently and miss every rule: it ends the process instead (the default ends
    // only the thread). Older kernels know only the default.
    seccomp_attr_set(filter.context(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS);
    if (!addRules(filter, opening))
        return fail(filter.problem());
    if (const int result = seccomp_load(filter.context()); result < 0)
        return fail(QStringLiteral("seccomp_load: %1").arg(QString::fromLocal8Bit(strerror(-result))));
    return true;
}

#elif defined(__linux__)

bool lockDownProcess(const QStringList& readablePaths, QString* error)
{
    Q_UNUSED(readablePaths);
    if (error)
        *error = QStringLiteral("built without seccomp");
    return false;
}

#else

// No such facility here (macOS): the helper runs as the program's other processes do.
bool lockDownProcess(const QStringList& readablePaths, QString* error)
{
    Q_UNUSED(readablePaths);
    Q_UNUSED(error);
    return true;
}

#endif

bool lockDownProcess(QString* error)
{
    return lockDownProcess(QStringList(), error);
}
