#include "pdf_helper/system_call_filter.h"

#if defined(__linux__) && defined(ORVALIS_HAVE_SECCOMP)

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/sched.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

namespace {

// What any thread of the helper does on its own memory, its own descriptors and its own
// threads, with no way to reach anything else through them.
constexpr const char* alwaysAllowed[] = {
    // Memory (mmap with PROT_EXEC loads the qpdf module where reading is confined).
    "brk",
    "mmap",
    "munmap",
    "mremap",
    "mprotect",
    "madvise",
    "msync",
    // Descriptors it holds: documents and fonts it was sent or opened, its socket, page images.
    "read",
    "readv",
    "pread64",
    "preadv",
    "preadv2",
    "write",
    "writev",
    "lseek",
    "close",
    "close_range",
    "dup",
    "fstat",
    "getdents64",
    "ftruncate",
    "memfd_create",
    "eventfd2",
    "poll",
    "ppoll",
    "select",
    "pselect6",
    "epoll_create1",
    "epoll_ctl",
    "epoll_wait",
    "epoll_pwait",
    // The socket to the program (and descriptors passed over it).
    "sendmsg",
    "recvmsg",
    "sendto",
    "recvfrom",
    "shutdown",
    // Time.
    "clock_gettime",
    "clock_getres",
    "clock_nanosleep",
    "nanosleep",
    "gettimeofday",
    "time",
    // Threads, futexes and its own signals.
    "futex",
    "set_robust_list",
    "rseq",
    "set_tid_address",
    "gettid",
    "getpid",
    "sched_yield",
    "sched_get_priority_min",
    "sched_get_priority_max",
    "rt_sigprocmask",
    "rt_sigreturn",
    "sigaltstack",
    "rt_sigsuspend",
    "restart_syscall",
    "exit",
    "exit_group",
    // What it reads about itself and the machine.
    "getuid",
    "geteuid",
    "getgid",
    "getegid",
    "getresuid",
    "getresgid",
    "uname",
    "getrandom",
    "sysinfo",
    "getrusage",
    "getrlimit",
};

// Calls that pass what they act on in memory the filter cannot read: answered as missing, so
// that the C library and Qt use the older calls checked below (clone, fstat, openat).
constexpr const char* answeredAsMissing[] = {
    "clone3", "statx", "openat2", "faccessat2", "epoll_pwait2", "futex_waitv",
};

// What the helper has no use for and a hostile document would, answered with the error its
// callers expect rather than the default EPERM.
struct Refusal {
    const char* call;
    int error;
};
constexpr Refusal refusedWith[] = {
    {"socket", EACCES}, {"socketpair", EACCES}, {"connect", EACCES},   {"bind", EACCES},     {"listen", EACCES},
    {"accept", EACCES}, {"accept4", EACCES},    {"creat", EACCES},     {"mkdir", EACCES},    {"mkdirat", EACCES},
    {"unlink", EACCES}, {"unlinkat", EACCES},   {"rename", EACCES},    {"renameat", EACCES}, {"renameat2", EACCES},
    {"fchmod", EACCES}, {"access", EACCES},     {"faccessat", EACCES}, {"readlink", EACCES}, {"readlinkat", EACCES},
    {"stat", EACCES},   {"lstat", EACCES},
};

// The SIGSYS handler below reads and writes the registers of x86-64 and AArch64 only.
#if defined(__x86_64__) || defined(__aarch64__)
constexpr bool handlesTraps = true;
#else
constexpr bool handlesTraps = false;
#endif

// clone's flags are its first argument on every architecture the program is built for but s390.
#if defined(__s390__) || defined(__s390x__)
constexpr unsigned cloneFlagsArgument = 1;
#else
constexpr unsigned cloneFlagsArgument = 0;
#endif
constexpr scmp_datum_t namespaceFlags = CLONE_NEWNS | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWIPC
                                        | CLONE_NEWUTS | CLONE_NEWCGROUP | CLONE_NEWTIME;

// The kernel reads ioctl's and fcntl's command as 32 bits: the comparison must ignore the
// upper half, or a command with bits set there would slip past.
constexpr scmp_datum_t lowerHalf = 0xFFFFFFFFu;

// fcntl: descriptor flags, status flags, duplicates and the seals of page images. Not
// F_SETOWN, F_SETOWN_EX or F_SETSIG (signals to another process on input), not F_SETLEASE or
// F_NOTIFY, not locks.
constexpr scmp_datum_t allowedFcntl[] = {F_GETFD, F_SETFD, F_GETFL, F_DUPFD, F_DUPFD_CLOEXEC, F_ADD_SEALS, F_GET_SEALS};

// ioctl: whether a descriptor is a terminal (the C library and Qt ask of the error output),
// and how many bytes wait on the socket.
constexpr scmp_datum_t allowedIoctl[] = {TCGETS, FIONREAD};

// What opening by name for anything but reading asks for: writing, making, emptying, or a
// handle on a name without reading it (O_PATH, whose stat and directory use reach any name).
constexpr scmp_datum_t openingForMoreThanReading[] = {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_TMPFILE & ~O_DIRECTORY,
                                                      O_PATH};
constexpr scmp_datum_t allOfThem = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | (O_TMPFILE & ~O_DIRECTORY) | O_PATH;

// With Refusals::Counted: the error each refused call is answered with (0 for the default,
// EPERM) and how many times it was, by system call number. Written before the filter is
// installed, read by the SIGSYS handler.
constexpr int highestCallNumber = 1023;
struct CountedRefusals {
    int errors[highestCallNumber + 1] = {};
    std::atomic<int> counts[highestCallNumber + 1] = {};
};
CountedRefusals counted;
// With Refusals::Ending.
bool endOnRefusal = false;

// For the calls that name a thread and trap (callsOnAThread): which argument, plus one, by
// system call number; 0 for the others.
int trappedThreadArgument[highestCallNumber + 1] = {};

// Argument `argument` compared by `compare` (with a mask first for SCMP_CMP_MASKED_EQ).
constexpr scmp_arg_cmp argumentIs(unsigned argument, scmp_compare compare, scmp_datum_t value)
{
    return scmp_arg_cmp{argument, compare, value, 0};
}
constexpr scmp_arg_cmp maskedArgumentIs(unsigned argument, scmp_datum_t mask, scmp_datum_t value)
{
    return scmp_arg_cmp{argument, SCMP_CMP_MASKED_EQ, mask, value};
}

class Filter {
public:
    explicit Filter(Refusals refusals) : _refusals(refusals), _context(seccomp_init(_defaultAction())) {}
    ~Filter() { seccomp_release(_context); }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    bool isValid() const { return _context != nullptr; }
    scmp_filter_ctx context() const { return _context; }

    // Adds `action` for `call` when every one of `conditions` holds (always without any). A
    // call this architecture does not have is skipped.
    bool add(uint32_t action, const char* call, const std::vector<scmp_arg_cmp>& conditions = {})
    {
        const int number = seccomp_syscall_resolve_name(call);
        // The default answers it already (libseccomp takes no rule that says the same).
        if (number == __NR_SCMP_ERROR || action == _defaultAction())
            return true;
        const int result =
            seccomp_rule_add_array(_context, action, number, unsigned(conditions.size()), conditions.data());
        if (result < 0 && _problem.isEmpty())
            _problem = QStringLiteral("cannot add a rule for %1: %2")
                           .arg(QLatin1String(call), QString::fromLocal8Bit(strerror(-result)));
        return result >= 0;
    }
    bool allow(const char* call, const std::vector<scmp_arg_cmp>& conditions = {})
    {
        return add(SCMP_ACT_ALLOW, call, conditions);
    }
    bool refuse(const char* call, int error, const std::vector<scmp_arg_cmp>& conditions = {})
    {
        const int number = seccomp_syscall_resolve_name(call);
        if (_refusals == Refusals::Silent || error == ENOSYS || number < 0 || number > highestCallNumber)
            return add(SCMP_ACT_ERRNO(uint32_t(error)), call, conditions);
        counted.errors[number] = error;
        return add(SCMP_ACT_TRAP, call, conditions);
    }

    QString problem() const { return _problem; }

private:
    uint32_t _defaultAction() const { return _refusals == Refusals::Silent ? SCMP_ACT_ERRNO(EPERM) : SCMP_ACT_TRAP; }

    Refusals _refusals;
    scmp_filter_ctx _context;
    QString _problem;
};

// A call that names a process is allowed on this one only: by its number, or by 0 where the
// call reads 0 as "the caller".
bool allowOnItself(Filter& filter, const char* call, unsigned processArgument, bool zeroIsItself,
                   const std::vector<scmp_arg_cmp>& alsoRequired = {})
{
    const auto allowFor = [&](scmp_datum_t process) {
        std::vector<scmp_arg_cmp> conditions{argumentIs(processArgument, SCMP_CMP_EQ, process)};
        conditions.insert(conditions.end(), alsoRequired.begin(), alsoRequired.end());
        return filter.allow(call, conditions);
    };
    return allowFor(scmp_datum_t(getpid())) && (!zeroIsItself || allowFor(0));
}

// Calls that name a process or a thread whose scheduling the C library reads and sets for a
// thread of the helper, by its thread id (pthread_getattr_np, pthread_setschedparam, a thread's
// priority): allowed on the caller (0); another id traps, and the handler lets it through on
// the calling thread's own id (as 0) and refuses it on anything else.
struct CallOnAThread {
    const char* call;
    unsigned threadArgument;
    bool processWhich;  // getpriority and setpriority: `which` must be PRIO_PROCESS
};
constexpr CallOnAThread callsOnAThread[] = {
    {"sched_getaffinity", 0, false}, {"sched_setaffinity", 0, false},  {"sched_getparam", 0, false},
    {"sched_setparam", 0, false},    {"sched_getscheduler", 0, false}, {"sched_setscheduler", 0, false},
    {"sched_getattr", 0, false},     {"sched_setattr", 0, false},      {"getpriority", 1, true},
    {"setpriority", 1, true},
};

bool addCallOnAThread(Filter& filter, const CallOnAThread& call)
{
    const auto conditions = [&](scmp_compare compare) {
        std::vector<scmp_arg_cmp> all{argumentIs(call.threadArgument, compare, 0)};
        if (call.processWhich)
            all.push_back(argumentIs(0, SCMP_CMP_EQ, PRIO_PROCESS));
        return all;
    };
    if (!filter.allow(call.call, conditions(SCMP_CMP_EQ)))
        return false;
    if (!handlesTraps) {
        std::vector<scmp_arg_cmp> processWhich;
        if (call.processWhich)
            processWhich.push_back(argumentIs(0, SCMP_CMP_EQ, PRIO_PROCESS));
        return allowOnItself(filter, call.call, call.threadArgument, false, processWhich);
    }
    const int number = seccomp_syscall_resolve_name(call.call);
    if (number >= 0 && number <= highestCallNumber)
        trappedThreadArgument[number] = int(call.threadArgument) + 1;
    return filter.add(SCMP_ACT_TRAP, call.call, conditions(SCMP_CMP_NE));
}

bool addProcessRules(Filter& filter)
{
    // New threads of this process only; a clone without CLONE_THREAD would be a new process.
    if (!filter.allow("clone", {maskedArgumentIs(cloneFlagsArgument, CLONE_THREAD | namespaceFlags, CLONE_THREAD)}))
        return false;
    bool allowed = allowOnItself(filter, "kill", 0, false) && allowOnItself(filter, "tgkill", 0, false)
                   && allowOnItself(filter, "rt_sigqueueinfo", 0, false)
                   && allowOnItself(filter, "rt_tgsigqueueinfo", 0, false)
                   && allowOnItself(filter, "prlimit64", 0, true);
    for (const CallOnAThread& call : callsOnAThread)
        allowed = allowed && addCallOnAThread(filter, call);
    if (!allowed)
        return false;
    // The handler of SIGSYS answers stat by name (below); nothing may replace it.
    return filter.allow("rt_sigaction", {argumentIs(0, SCMP_CMP_NE, SIGSYS)});
}

bool addDescriptorRules(Filter& filter)
{
    for (scmp_datum_t command : allowedFcntl)
        if (!filter.allow("fcntl", {maskedArgumentIs(1, lowerHalf, command)}))
            return false;
    // Status flags without O_ASYNC, which signals the descriptor's owner on input.
    if (!filter.allow("fcntl", {maskedArgumentIs(1, lowerHalf, F_SETFL), maskedArgumentIs(2, O_ASYNC, 0)}))
        return false;
    for (scmp_datum_t request : allowedIoctl)
        if (!filter.allow("ioctl", {maskedArgumentIs(1, lowerHalf, request)}))
            return false;
    // The thread's name, which Qt sets for the threads it starts.
    for (int option : {PR_SET_NAME, PR_GET_NAME})
        if (!filter.allow("prctl", {argumentIs(0, SCMP_CMP_EQ, scmp_datum_t(option))}))
            return false;
    return true;
}

// open's flags are its second argument, openat's its third.
struct OpeningCall {
    const char* call;
    unsigned flagsArgument;
};
constexpr OpeningCall openingCalls[] = {{"open", 1}, {"openat", 2}};

bool addOpeningRules(Filter& filter, FileNames names)
{
    for (const OpeningCall& call : openingCalls) {
        if (names == FileNames::Refused) {
            if (!filter.refuse(call.call, EACCES))
                return false;
            continue;
        }
        if (!filter.allow(call.call, {maskedArgumentIs(call.flagsArgument, allOfThem, 0)}))
            return false;
        for (scmp_datum_t flag : openingForMoreThanReading)
            if (!filter.refuse(call.call, EACCES, {maskedArgumentIs(call.flagsArgument, flag, flag)}))
                return false;
    }
    return true;
}

// stat by name (newfstatat; the C library's fstat is newfstatat with an empty name) passes its
// name in memory the filter cannot read: it traps into the process's SIGSYS handler, which
// answers an empty name with fstat and any other name by opening it for reading, which the
// filter and Landlock allow or refuse, and asking the descriptor. The handler also answers the
// counted refusals.
#if defined(__x86_64__) || defined(__aarch64__)

auto& argumentRegister(ucontext_t& context, int index)
{
#if defined(__x86_64__)
    static constexpr int registers[] = {REG_RDI, REG_RSI, REG_RDX, REG_R10, REG_R8, REG_R9};
    return context.uc_mcontext.gregs[registers[index]];
#else
    return context.uc_mcontext.regs[index];
#endif
}

auto& resultRegister(ucontext_t& context)
{
#if defined(__x86_64__)
    return context.uc_mcontext.gregs[REG_RAX];
#else
    return context.uc_mcontext.regs[0];
#endif
}

long statByName(int folder, const char* name, struct stat* status, int flags)
{
    if (!name)
        return -EFAULT;
    if (name[0] == '\0') {
        if (!(flags & AT_EMPTY_PATH))
            return -ENOENT;
        return ::syscall(SYS_fstat, folder, status) == 0 ? 0 : -errno;
    }
    const int opening = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | ((flags & AT_SYMLINK_NOFOLLOW) ? O_NOFOLLOW : 0);
    const long descriptor = ::syscall(SYS_openat, folder, name, opening);
    if (descriptor < 0)
        return -errno;
    const long result = ::syscall(SYS_fstat, int(descriptor), status) == 0 ? 0 : -errno;
    ::syscall(SYS_close, int(descriptor));
    return result;
}

// The trapped call again, with its thread named as 0, which the filter lets through.
long onTheCallingThread(ucontext_t& context, int call, int threadArgument)
{
    long arguments[6];
    for (int i = 0; i < 6; ++i)
        arguments[i] = long(argumentRegister(context, i));
    arguments[threadArgument] = 0;
    const long result =
        ::syscall(call, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4], arguments[5]);
    return result < 0 ? -errno : result;
}

// Says which call was refused, with only what a signal handler may call, and ends the process.
[[noreturn]] void endForRefusal(int call)
{
    char line[] = "orvalis-pdf-helper: system call 0000 refused\n";
    for (int digit = 3, rest = call; digit >= 0; --digit, rest /= 10)
        line[32 + digit] = char('0' + rest % 10);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    ::_exit(70);
}

void answerTrappedCall(int, siginfo_t* info, void* contextPointer)
{
    const int savedError = errno;
    auto& context = *static_cast<ucontext_t*>(contextPointer);
    const int call = info->si_syscall;
    long result = -EPERM;
    const int threadArgument = call >= 0 && call <= highestCallNumber ? trappedThreadArgument[call] - 1 : -1;
    if (call == SYS_newfstatat) {
        result =
            statByName(int(argumentRegister(context, 0)), reinterpret_cast<const char*>(argumentRegister(context, 1)),
                       reinterpret_cast<struct stat*>(argumentRegister(context, 2)), int(argumentRegister(context, 3)));
    } else if (threadArgument >= 0
               && pid_t(argumentRegister(context, threadArgument)) == pid_t(::syscall(SYS_gettid))) {
        result = onTheCallingThread(context, call, threadArgument);
    } else if (endOnRefusal) {
        endForRefusal(call);
    } else if (call >= 0 && call <= highestCallNumber) {
        counted.counts[call].fetch_add(1, std::memory_order_relaxed);
        if (counted.errors[call])
            result = -counted.errors[call];
    }
    resultRegister(context) = result;
    errno = savedError;
}

bool installTrapHandler(QString& problem)
{
    struct sigaction action {};
    action.sa_sigaction = answerTrappedCall;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSYS, &action, nullptr) != 0) {
        problem = QStringLiteral("SIGSYS handler: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    return true;
}

bool addStatRules(Filter& filter)
{
    return filter.add(SCMP_ACT_TRAP, "newfstatat");
}
#else
// Elsewhere stat by name stays allowed and refusals are not counted: the helper is built for
// x86-64 and AArch64.

bool installTrapHandler(QString&)
{
    return true;
}

bool addStatRules(Filter& filter)
{
    return filter.allow("newfstatat") && filter.allow("fstatat64") && filter.allow("fstat64");
}
#endif

bool addRules(Filter& filter, FileNames names, QString& problem)
{
    for (const char* call : alwaysAllowed)
        if (!filter.allow(call))
            return false;
    for (const char* call : answeredAsMissing)
        if (!filter.refuse(call, ENOSYS))
            return false;
    for (const Refusal& refusal : refusedWith)
        if (!filter.refuse(refusal.call, refusal.error))
            return false;
    return addProcessRules(filter) && addDescriptorRules(filter) && addOpeningRules(filter, names)
           && addStatRules(filter) && installTrapHandler(problem);
}

}  // namespace

bool installSystemCallFilter(FileNames names, QString* error, Refusals refusals)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    Filter filter(handlesTraps ? refusals : Refusals::Silent);
    if (!filter.isValid())
        return fail(QStringLiteral("seccomp_init failed"));
    // Every thread the toolkit and the PDF module have started is filtered too, not only this one.
    if (const int result = seccomp_attr_set(filter.context(), SCMP_FLTATR_CTL_TSYNC, 1); result < 0)
        return fail(QStringLiteral("seccomp thread sync: %1").arg(QString::fromLocal8Bit(strerror(-result))));
    // A system call made through another architecture's entry (32-bit x86 on x86-64) would be
    // numbered differently and miss every rule: it ends the process. Older kernels know only
    // the default, which ends the thread.
    seccomp_attr_set(filter.context(), SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS);
    endOnRefusal = refusals == Refusals::Ending;
    QString problem;
    if (!addRules(filter, names, problem))
        return fail(problem.isEmpty() ? filter.problem() : problem);
    if (const int result = seccomp_load(filter.context()); result < 0)
        return fail(QStringLiteral("seccomp_load: %1").arg(QString::fromLocal8Bit(strerror(-result))));
    return true;
}

QStringList refusedSystemCalls()
{
    QStringList refused;
    for (int call = 0; call <= highestCallNumber; ++call) {
        const int count = counted.counts[call].load(std::memory_order_relaxed);
        if (count == 0)
            continue;
        char* name = seccomp_syscall_resolve_num_arch(SCMP_ARCH_NATIVE, call);
        refused << QStringLiteral("%1 %2").arg(name ? QString::fromLatin1(name) : QString::number(call)).arg(count);
        std::free(name);
    }
    return refused;
}

#else

QStringList refusedSystemCalls()
{
    return {};
}

bool installSystemCallFilter(FileNames names, QString* error, Refusals refusals)
{
    Q_UNUSED(names);
    Q_UNUSED(refusals);
    if (error)
        *error = QStringLiteral("built without seccomp");
    return false;
}

#endif
