#include "engine/client/pdf_engine.h"
#include "engine/client/pdf_helper_process.h"
#include "engine/helper/helper_fault_plan.h"
#include "engine/helper/pdf_file_bytes.h"
#include "engine/helper/pdf_file_snapshot.h"
#include "engine/helper/pdf_file_structure.h"
#include "engine/helper/pdf_page_renderer.h"
#include "engine/helper/pdf_snapshot_device.h"
#include "engine/helper/pdf_text_reader.h"
#include "pdf_helper/file_reading_confinement.h"
#include "pdf_helper/font_files/modules_warm_up.h"
#include "pdf_helper/handed_over_descriptors.h"
#include "pdf_helper/process_lockdown.h"
#include "pdf_helper/startup/module_reading_paths.h"
#include "pdf_helper/startup/pdf_helper_program.h"
#include "pdf_helper/startup/pdf_module_start.h"
#include "pdf_helper/system_call_filter.h"
#include "support/corpus_folder.h"
#include "support/pdf_fixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPdfDocument>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#ifdef __linux__
#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/msg.h>
#include <sys/resource.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The lockdown cannot be undone, so it is tested in a child process: this program started
// afresh as the program starts its helper (PdfHelperProcess::start: a socket as descriptor 3,
// everything else the test process holds without close-on-exec inherited), told what to do by
// kChildVariable. It starts up as the helper does (its descriptors closed, an application
// object, the PDF module started or the modules warmed up, the lockdown) and reports what it could and could
// not do, one "key=value" line each, over the socket; then it waits while this process looks
// at it from outside (its capabilities, its descriptors) and is ended.
namespace {

constexpr char kChildVariable[] = "ORVALIS_LOCKDOWN_CHILD";
constexpr char kArgumentSeparator = '\x1f';
constexpr int kChildSocket = 3;

// The fixture: pages of 240 x 120 points, each line of text 16 points high in its own font,
// none embedded. Page 0 and 1 use standard fonts the PDF module draws from its own data;
// page 2 uses fonts it looks for among the system's font files.
struct FixtureLine {
    // Without the leading slash, which fixturePdf() adds.
    QByteArray font;  // the /BaseFont entry
    QByteArray subtype;
    int baseline;  // points from the bottom
};
constexpr qreal kPageWidth = 240;
constexpr qreal kPageHeight = 120;
constexpr int kFontSize = 16;
constexpr int kScale = 2;  // pixels per point
// An index into fixturePages(), so it has to change if the pages there are reordered.
constexpr int kSystemFontPage = 2;

// Baselines on a page lie at least 24 points apart, while lineBand() allows 22 points to a line,
// so no two bands overlap and each dark pixel belongs to one line at most.
QList<QList<FixtureLine>> fixturePages()
{
    return {
        {{"Helvetica", "Type1", 56}},
        {{"Times-Roman", "Type1", 80}, {"Courier", "Type1", 32}},
        {{"DejaVuSans-Oblique", "TrueType", 96},
         {"NotoSans-Regular", "TrueType", 72},
         {"Georgia,Italic", "TrueType", 48},
         {"DejaVuSans-Bold", "TrueType", 24}},
    };
}

// Builds the file from a list in which the object at index i has the number i + 1. References are
// written before the objects they point to exist, so the numbers are worked out from the order in
// which the loop appends.
QByteArray fixturePdf()
{
    const QList<QList<FixtureLine>> pages = fixturePages();
    // 1 catalog, 2 page tree, then per page: the page, its content, its fonts.
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", QByteArray()};
    QByteArray kids;
    for (const QList<FixtureLine>& lines : pages) {
        // With the catalog and page tree in the list the first page is object 3, its content 4 and
        // its font 5. The second page is then 6, with fonts 8 and 9, and the third is 10.
        const int pageNumber = int(objects.size()) + 1;
        kids += QByteArray::number(pageNumber) + " 0 R ";
        QByteArray fonts;
        QByteArray content;
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray name = "/F" + QByteArray::number(i + 1);
            // Counts on the fonts being appended right after the page and its content, in the
            // order of the lines.
            fonts += name + ' ' + QByteArray::number(pageNumber + 2 + i) + " 0 R ";
            content += "BT " + name + ' ' + QByteArray::number(kFontSize) + " Tf 12 "
                       + QByteArray::number(lines[i].baseline) + " Td (Orvalis Viewer 42) Tj ET\n";
        }
        // The MediaBox repeats kPageWidth and kPageHeight as text; lineBand() is wrong if they
        // differ.
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 240 120] /Contents "
                       + QByteArray::number(pageNumber + 1) + " 0 R /Resources << /Font << " + fonts + ">> >> >>";
        objects << pdf_file_bytes::stream(content);
        for (const FixtureLine& line : lines)
            objects << "<< /Type /Font /Subtype /" + line.subtype + " /BaseFont /" + line.font + " >>";
    }
    // Fills the place kept for object 2, whose list of kids is known only after the loop.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    return pdf_file_bytes::file(objects);
}

// Where line `line` of page `page` is drawn, in pixels, with room for ascenders and descenders.
QRect lineBand(int page, int line)
{
    // The PDF counts from the bottom and the image from the top. Baseline 56 gives a top of 120 -
    // 56 - 16 = 48 points, so the band starts at pixel row 96 and is 44 rows high. The baseline
    // itself is at row 128, which leaves 12 rows for descenders.
    const int baseline = fixturePages()[page][line].baseline;
    const int top = int(kPageHeight) - baseline - kFontSize;
    return QRect(0, top * kScale, int(kPageWidth) * kScale, int(kFontSize * 1.4) * kScale);
}

// Dark pixels of a page, split by whether they fall into the band of one of its lines. Ink
// elsewhere means that something was drawn in the wrong place or too large.
struct Ink {
    int inText = 0;
    int elsewhere = 0;
};

Ink inkOf(const QImage& image, int page)
{
    Ink ink;
    const int lines = int(fixturePages()[page].size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Only the darker half counts, so the pale edges of smoothed letters are not ink.
            if (qGray(image.pixel(x, y)) >= 128)
                continue;
            bool inText = false;
            for (int line = 0; line < lines && !inText; ++line)
                inText = lineBand(page, line).contains(x, y);
            ++(inText ? ink.inText : ink.elsewhere);
        }
    }
    return ink;
}

// Goes row by row and takes only width × 4 bytes of each, which keeps padding at the end of a row
// out of the hash. It relies on an image of four bytes per pixel.
QByteArray pixelHash(const QImage& image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4));
    return hash.result().toHex();
}

QImage renderFixturePage(QPdfDocument& document, int page)
{
    return renderPdfPage(document, page, QSize(int(kPageWidth) * kScale, int(kPageHeight) * kScale), QRect());
}

// Page 1 of a file of the corpus, at most 300 pixels on its longer side.
QImage renderFirstPageSmall(QPdfDocument& document)
{
    const QSizeF points = document.pagePointSize(0);
    if (points.isEmpty())
        return {};
    const QSize size = points.scaled(300, 300, Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
    return renderPdfPage(document, 0, size, QRect());
}

QString permissionWord(const std::shared_ptr<PdfFileSnapshot>& snapshot)
{
    if (!snapshot)
        return QStringLiteral("no file");
    const std::unique_ptr<PdfFileStructure> structure = PdfFileStructure::read(snapshot, QStringLiteral("test"));
    if (!structure)
        return QStringLiteral("not read");
    const std::optional<quint32> word = structure->permissions();
    return word ? QString::number(*word, 16) : QStringLiteral("none");
}

// What a render leaves: the pixels, the text, the permission word.
struct Rendered {
    QList<QByteArray> hashes;
    QList<Ink> ink;
    QList<QString> texts;
    QString permissions;
};

QFileInfoList corpusFiles(const QString& dir)
{
    return QDir(dir).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
}

// What a file of the corpus gives: page 1's pixels and text, or why there are none.
QByteArray corpusPageOne(const std::shared_ptr<PdfFileSnapshot>& snapshot)
{
    if (!snapshot)
        return "no snapshot";
    PdfSnapshotDevice device(snapshot);
    device.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&device);
    if (document.error() != QPdfDocument::Error::None || document.pageCount() < 1)
        return "not loaded";
    const QImage image = renderFirstPageSmall(document);

    const QByteArray text =
        QCryptographicHash::hash(readPdfPagePlainText(document, 0).toUtf8(), QCryptographicHash::Sha1).toHex();
    return pixelHash(image).left(16) + ' ' + text.left(16);
}

#ifdef __linux__

QByteArray errorName(int error)
{
    switch (error) {
    case 0:
        return "ok";
    case EACCES:
        return "EACCES";
    case EPERM:
        return "EPERM";
    case ENOSYS:
        return "ENOSYS";
    case ENOENT:
        return "ENOENT";
    case EBADF:
        return "EBADF";
    default:
        return "errno " + QByteArray::number(error);
    }
}

// Must come straight after the system call: a close() in between could overwrite errno.
int resultOf(long result)
{
    return result < 0 ? errno : 0;
}

void report(const QByteArray& key, const QByteArray& value)
{
    const QByteArray line = key + '=' + value + '\n';
    if (::write(kChildSocket, line.constData(), size_t(line.size())) != line.size())
        ::_exit(10);
}

// Waits while the test looks at this process from outside, and ends when it is done.
[[noreturn]] void waitToBeLookedAt()
{
    report("done", "1");
    char byte;
    while (::read(kChildSocket, &byte, 1) < 0 && errno == EINTR) {}
    ::_exit(0);
}

// What the helper must no longer do. Each is tried before the lockdown, where it must work
// (or the refusal after it proves nothing), and after it, where it must fail.
struct Probe {
    // Becomes part of the reported key, so the test rows must spell it the same way.
    const char* name;
    // Returns 0 for success, an errno for a refusal, or -1 if the call worked but its result was
    // wrong. The phase, "before" or "after", lets a probe use a different file each time.
    std::function<int(const QByteArray& phase)> run;
};

// What the probes work on, made before the lockdown and handed over to it on purpose.
struct ProbeSubjects {
    QByteArray folder;
    QByteArray existing;  // a file in `folder`
    QByteArray link;      // a link in `folder` to `existing`
    int existingDescriptor = -1;
    int pipe[2] = {-1, -1};
    int networkSocket = -1;
    int pair[2] = {-1, -1};
    pid_t parent = -1;

    QList<int> descriptors() const { return {existingDescriptor, pipe[0], pipe[1], networkSocket, pair[0], pair[1]}; }
};

int closeIfOpened(long descriptor)
{
    const int error = resultOf(descriptor);
    if (descriptor >= 0)
        ::close(int(descriptor));
    return error;
}

// A System V object made and removed at once.
int systemVObject(int (*make)(key_t, int), int (*remove)(int))
{
    const int id = make(IPC_PRIVATE, IPC_CREAT | 0600);
    if (id < 0)
        return errno;
    remove(id);
    return 0;
}

int makeSharedMemory(key_t key, int flags)
{
    return ::shmget(key, 4096, flags);
}
int removeSharedMemory(int id)
{
    return ::shmctl(id, IPC_RMID, nullptr);
}
int removeMessageQueue(int id)
{
    return ::msgctl(id, IPC_RMID, nullptr);
}
int makeSemaphore(key_t key, int flags)
{
    return ::semget(key, 1, flags);
}
int removeSemaphore(int id)
{
    return ::semctl(id, 0, IPC_RMID);
}

QList<Probe> refusedProbes(const ProbeSubjects& subjects)
{
    const QByteArray folder = subjects.folder;
    const QByteArray existing = subjects.existing;
    const auto in = [folder](const QByteArray& name) { return folder + '/' + name; };
    const pid_t parent = subjects.parent;
    const int pipeEnd = subjects.pipe[0];
    return {
        {"open", [=](const QByteArray&) { return closeIfOpened(::open(existing.constData(), O_RDONLY | O_CLOEXEC)); }},
#ifdef SYS_open
        {"open (the older call)",
         [=](const QByteArray&) {
             return closeIfOpened(::syscall(SYS_open, existing.constData(), O_RDONLY | O_CLOEXEC));
         }},
#endif
        {"open for a handle only (O_PATH)",
         [=](const QByteArray&) { return closeIfOpened(::open(existing.constData(), O_PATH | O_CLOEXEC)); }},
        {"fopen",
         [=](const QByteArray&) {
             FILE* file = std::fopen(existing.constData(), "r");
             const int error = file ? 0 : errno;
             if (file)
                 std::fclose(file);
             return error;
         }},
        {"open a file for writing",
         [=](const QByteArray&) {
             return closeIfOpened(::open(existing.constData(), O_WRONLY | O_APPEND | O_CLOEXEC));
         }},
        {"list a folder",
         [=](const QByteArray&) {
             DIR* listing = ::opendir(folder.constData());
             const int error = listing ? 0 : errno;
             if (listing)
                 ::closedir(listing);
             return error;
         }},
        {"stat a file",
         [=](const QByteArray&) {
             struct stat status;
             return resultOf(::stat(existing.constData(), &status));
         }},
        {"stat a file through statx",
         [=](const QByteArray&) {
             struct statx status;
             return resultOf(::syscall(SYS_statx, AT_FDCWD, existing.constData(), 0, STATX_BASIC_STATS, &status));
         }},
        {"ask whether a file is there",
         [=](const QByteArray&) { return resultOf(::access(existing.constData(), R_OK)); }},
        {"read a link",
         [=](const QByteArray&) {
             char target[256];
             return resultOf(::readlink(subjects.link.constData(), target, sizeof target));
         }},
        {"create a file",
         [=](const QByteArray& phase) { return closeIfOpened(::creat(in("created-" + phase).constData(), 0600)); }},
        {"make a folder",
         [=](const QByteArray& phase) { return resultOf(::mkdir(in("folder-" + phase).constData(), 0700)); }},
        {"remove a file",
         [=](const QByteArray& phase) { return resultOf(::unlink(in("doomed-" + phase).constData())); }},
        {"rename a file",
         [=](const QByteArray& phase) {
             return resultOf(::rename(in("moved-" + phase).constData(), in("moved-" + phase + "-renamed").constData()));
         }},
        {"change the mode of a file sent",
         [=](const QByteArray&) {
             struct stat status;
             if (::fstat(subjects.existingDescriptor, &status) != 0)
                 return errno;
             return resultOf(::fchmod(subjects.existingDescriptor, status.st_mode & 07777));
         }},
        {"write to the standard output", [](const QByteArray&) { return resultOf(::write(STDOUT_FILENO, "", 0)); }},
        {"make a socket",
         [](const QByteArray&) { return closeIfOpened(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }},
        {"make a network socket",
         [](const QByteArray&) { return closeIfOpened(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)); }},
        {"make a socket pair",
         [](const QByteArray&) {
             int pair[2];
             const int error = resultOf(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
             if (!error) {
                 ::close(pair[0]);
                 ::close(pair[1]);
             }
             return error;
         }},
        {"ask a network interface's flags",
         [=](const QByteArray&) {
             ifreq request{};
             std::strcpy(request.ifr_name, "lo");
             return resultOf(::ioctl(subjects.networkSocket, SIOCGIFFLAGS, &request));
         }},
        {"start a program",
         [](const QByteArray&) {
             pid_t child = -1;
             char program[] = "/bin/true";
             char* arguments[] = {program, nullptr};
             const int error = posix_spawn(&child, program, nullptr, nullptr, arguments, environ);
             if (error == 0) {
                 int status = 0;
                 ::waitpid(child, &status, 0);
             }
             return error;
         }},
        {"signal the parent", [=](const QByteArray&) { return resultOf(::kill(parent, 0)); }},
        {"signal a thread of the parent",
         [=](const QByteArray&) { return resultOf(::syscall(SYS_tgkill, parent, parent, 0)); }},
        {"read process memory",
         [](const QByteArray&) {
             char source[8] = "memory";
             char target[8] = {};
             iovec local{target, sizeof target};
             iovec remote{source, sizeof source};
             return resultOf(::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0));
         }},
        {"read the parent's limits",
         [=](const QByteArray&) {
             rlimit limit{};
             return resultOf(::prlimit(parent, RLIMIT_NOFILE, nullptr, &limit));
         }},
        {"read the parent's priority",
         [=](const QByteArray&) { return resultOf(::syscall(SYS_getpriority, PRIO_PROCESS, parent)); }},
        {"set the parent's priority",
         [=](const QByteArray&) {
             errno = 0;
             const int nice = ::getpriority(PRIO_PROCESS, parent);
             if (errno)
                 return errno;
             return resultOf(::setpriority(PRIO_PROCESS, parent, nice));
         }},
        {"read the parent's processors",
         [=](const QByteArray&) {
             cpu_set_t processors;
             return resultOf(::sched_getaffinity(parent, sizeof processors, &processors));
         }},
        {"make the parent the owner of a pipe",
         [=](const QByteArray&) {
             const int error = resultOf(::fcntl(pipeEnd, F_SETOWN, parent));
             ::fcntl(pipeEnd, F_SETOWN, 0);
             return error;
         }},
        {"make the parent the owner of a pipe (F_SETOWN_EX)",
         [=](const QByteArray&) {
             f_owner_ex owner{F_OWNER_PID, parent};
             const int error = resultOf(::fcntl(pipeEnd, F_SETOWN_EX, &owner));
             ::fcntl(pipeEnd, F_SETOWN, 0);
             return error;
         }},
        {"choose the signal a pipe sends", [=](const QByteArray&) { return resultOf(::fcntl(pipeEnd, F_SETSIG, 0)); }},
        {"signal on input (O_ASYNC)",
         [=](const QByteArray&) {
             const int flags = ::fcntl(pipeEnd, F_GETFL);
             const int error = resultOf(::fcntl(pipeEnd, F_SETFL, flags | O_ASYNC));
             ::fcntl(pipeEnd, F_SETFL, flags);
             return error;
         }},
        {"take a lease on a file sent",
         [=](const QByteArray&) {
             const int error = resultOf(::fcntl(subjects.existingDescriptor, F_SETLEASE, F_RDLCK));
             ::fcntl(subjects.existingDescriptor, F_SETLEASE, F_UNLCK);
             return error;
         }},
        {"make System V shared memory",
         [](const QByteArray&) { return systemVObject(makeSharedMemory, removeSharedMemory); }},
        {"make a System V message queue",
         [](const QByteArray&) { return systemVObject(::msgget, removeMessageQueue); }},
        {"make a System V semaphore", [](const QByteArray&) { return systemVObject(makeSemaphore, removeSemaphore); }},
    };
}

// Opening and stat by name of a system font: refused after the strict lockdown, left for the
// files the PDF modules read after the confined one.
QList<Probe> namedReads(const QByteArray& fontFile)
{
    return {
        {"read a system font by name",
         [=](const QByteArray&) {
             const int descriptor = ::open(fontFile.constData(), O_RDONLY | O_CLOEXEC);
             const int error = resultOf(descriptor);
             char byte;
             const bool read = descriptor >= 0 && ::read(descriptor, &byte, 1) == 1;
             if (descriptor >= 0)
                 ::close(descriptor);
             return error ? error : (read ? 0 : -1);
         }},
        {"stat a system font",
         [=](const QByteArray&) {
             struct stat status;
             if (::stat(fontFile.constData(), &status) != 0)
                 return errno;
             return S_ISREG(status.st_mode) && status.st_size > 0 ? 0 : -1;
         }},
    };
}

// Writes `content` into a new memfd of `size` bytes through a mapping.
int filledSharedMemory(const QByteArray& content, size_t size)
{
    const int descriptor = ::memfd_create("page-image", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor < 0 || ::ftruncate(descriptor, off_t(size)) != 0)
        return -1;
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (memory == MAP_FAILED)
        return -1;
    std::memcpy(memory, content.constData(), size_t(content.size()));
    ::munmap(memory, size);
    return descriptor;
}

// Compares through a new mapping of its own, so it sees what the descriptor holds and not what the
// writer still had mapped.
bool holds(int descriptor, const QByteArray& content, size_t size)
{
    void* memory = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, descriptor, 0);
    if (memory == MAP_FAILED)
        return false;
    const bool same = std::memcmp(memory, content.constData(), size_t(content.size())) == 0;
    ::munmap(memory, size);
    return same;
}

int passOverTheSocket(const int pair[2], int descriptor)
{
    char byte = 'i';
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    if (::sendmsg(pair[0], &message, 0) != 1)
        return -1;
    msghdr received{};
    char receivedControl[CMSG_SPACE(sizeof(int))] = {};
    received.msg_iov = &data;
    received.msg_iovlen = 1;
    received.msg_control = receivedControl;
    received.msg_controllen = sizeof receivedControl;
    if (::recvmsg(pair[1], &received, MSG_CMSG_CLOEXEC) != 1)
        return -1;
    const cmsghdr* receivedHeader = CMSG_FIRSTHDR(&received);
    if (!receivedHeader || receivedHeader->cmsg_type != SCM_RIGHTS)
        return -1;
    int passed = -1;
    std::memcpy(&passed, CMSG_DATA(receivedHeader), sizeof(int));
    return passed;
}

// What the helper must still do after the lockdown.
QList<Probe> keptAbilities(const ProbeSubjects& subjects, const QByteArray& existingContent)
{
    constexpr size_t size = 1 << 20;
    const QByteArray pattern = QByteArray("page pixels ").repeated(1000);
    const int existingDescriptor = subjects.existingDescriptor;
    return {
        {"shared memory",
         [=](const QByteArray&) {
             const int descriptor = filledSharedMemory(pattern, size);
             if (descriptor < 0)
                 return errno ? errno : -1;
             const bool same = holds(descriptor, pattern, size);
             const bool sealed = ::fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) == 0
                                 && ::fcntl(descriptor, F_GET_SEALS) == (F_SEAL_SHRINK | F_SEAL_GROW);
             ::close(descriptor);
             return same && sealed ? 0 : -1;
         }},
        {"pass a descriptor over the socket",
         [=](const QByteArray&) {
             const int descriptor = filledSharedMemory(pattern, size);
             if (descriptor < 0)
                 return errno ? errno : -1;
             const int passed = passOverTheSocket(subjects.pair, descriptor);
             ::close(descriptor);
             if (passed < 0)
                 return errno ? errno : -1;
             const bool same = holds(passed, pattern, size);
             ::close(passed);
             return same ? 0 : -1;
         }},
        {"read a file opened before",
         [=](const QByteArray&) {
             QByteArray read(existingContent.size(), '\0');
             if (::lseek(existingDescriptor, 0, SEEK_END) != existingContent.size())
                 return -1;
             if (::pread(existingDescriptor, read.data(), size_t(read.size()), 0) != read.size())
                 return errno ? errno : -1;
             const int duplicate = ::dup(existingDescriptor);
             if (duplicate < 0)
                 return errno;
             ::close(duplicate);
             return read == existingContent ? 0 : -1;
         }},
        {"stat a descriptor",
         [=](const QByteArray&) {
             struct stat status;
             if (::fstat(existingDescriptor, &status) != 0)
                 return errno;
             return status.st_size == existingContent.size() ? 0 : -1;
         }},
        {"change a descriptor's flags",
         [=](const QByteArray&) {
             const int flags = ::fcntl(subjects.pipe[0], F_GETFL);
             if (flags < 0 || ::fcntl(subjects.pipe[0], F_SETFL, flags | O_NONBLOCK) != 0)
                 return errno;
             return (::fcntl(subjects.pipe[0], F_GETFL) & O_NONBLOCK) && ::fcntl(subjects.pipe[0], F_GETFD) >= 0 ? 0
                                                                                                                 : -1;
         }},
        {"start a thread",
         [](const QByteArray&) {
             std::atomic<bool> ran = false;
             std::thread thread([&ran] { ran = true; });
             thread.join();
             return ran ? 0 : -1;
         }},
        {"signal itself", [](const QByteArray&) { return resultOf(::kill(::getpid(), 0)); }},
        {"read its own limits",
         [](const QByteArray&) {
             rlimit limit{};
             return resultOf(::prlimit(0, RLIMIT_NOFILE, nullptr, &limit));
         }},
        {"read its own priority",
         [](const QByteArray&) { return resultOf(::syscall(SYS_getpriority, PRIO_PROCESS, 0)); }},
        {"read its own processors",
         [](const QByteArray&) {
             cpu_set_t processors;
             return resultOf(::sched_getaffinity(0, sizeof processors, &processors));
         }},
        // As the C library does for a thread (pthread_getattr_np): by the thread's own id.
        {"read a thread's attributes and processors",
         [](const QByteArray&) {
             std::atomic<int> error = -1;
             std::thread thread([&error] {
                 cpu_set_t processors;
                 pthread_attr_t attributes;
                 if (::sched_getaffinity(pid_t(::syscall(SYS_gettid)), sizeof processors, &processors) != 0) {
                     error = errno;
                     return;
                 }
                 error = ::pthread_getattr_np(::pthread_self(), &attributes);
                 if (error == 0)
                     ::pthread_attr_destroy(&attributes);
             });
             thread.join();
             return error.load();
         }},
    };
}

void reportWarmUp(const ModulesWarmUp& warmUp)
{
    report("warmUp.ms", QByteArray::number(warmUp.elapsedNs / 1e6, 'f', 1));
    report("warmUp.keptFontFiles", QByteArray::number(warmUp.keptFontFiles));
    report("warmUp.fontFilesNotKept", QByteArray::number(warmUp.fontFilesNotKept));
    report("warmUp.structureParserLoaded", warmUp.structureParserLoaded ? "1" : "0");
}

void reportStrictWarmUp()
{
    reportWarmUp(warmUpModulesBeforeLockdown());
}

// How the child locks itself down: "confined" as the helper does where the kernel can confine
// reading (startLockedDownHelper); "strict" as the helper program does where it cannot, after
// the warm-up, where nothing can be opened by name; "cold", strictly without the warm-up (where
// the qpdf module cannot load either, and says so on the error output). With
// " unlocked" after the mode, it starts the same way and stays unlocked: the reference for what
// the locked one draws, since the PDF module's state (the fonts it chose for earlier documents)
// carries over from one document to the next while it stays started.
bool lockDown(const QByteArray& mode, Refusals refusals)
{
    QString error;
    bool locked = false;
    if (mode == "confined unlocked") {
        startPdfModuleBeforeLockdown();
        locked = true;
    } else if (mode == "strict unlocked") {
        reportStrictWarmUp();
        locked = true;
    } else if (mode == "confined") {
        if (!canConfineFileReading()) {
            report("locked", "cannot confine");
            return false;
        }
        locked = startLockedDownHelper(nullptr, refusals);
    } else {
        if (mode == "strict")
            reportStrictWarmUp();
        locked = lockDownProcess(QStringList(), &error, refusals);
    }
    report("locked", locked ? "1" : error.toUtf8());
    return locked;
}

void reportRefusals()
{
    report("refused", refusedSystemCalls().join(QLatin1String(", ")).toUtf8());
}

// probe strict|confined <folder> <existing file> <system font file>
[[noreturn]] void runProbes(int argc, char* argv[], const QList<QByteArray>& arguments)
{
    const QByteArray& mode = arguments[1];
    ProbeSubjects subjects;
    subjects.folder = arguments[2];
    subjects.existing = arguments[3];
    subjects.link = subjects.folder + "/link";
    subjects.parent = ::getppid();
    const QByteArray& fontFile = arguments[4];
    subjects.existingDescriptor = ::open(subjects.existing.constData(), O_RDONLY | O_CLOEXEC);
    QFile existingFile(QString::fromLocal8Bit(subjects.existing));
    if (subjects.existingDescriptor < 0 || !existingFile.open(QIODevice::ReadOnly)
        || ::pipe2(subjects.pipe, O_CLOEXEC) != 0
        || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, subjects.pair) != 0
        || ::symlink(subjects.existing.constData(), subjects.link.constData()) != 0)
        ::_exit(2);
    subjects.networkSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const QByteArray existingContent = existingFile.readAll();
    existingFile.close();

    const QList<Probe> refused = refusedProbes(subjects);
    const QList<Probe> readByName = namedReads(fontFile);
    for (const Probe& probe : refused + readByName)
        report(QByteArray("refused.") + probe.name + ".before", errorName(probe.run("before")));
    report("exec.before", errorName(resultOf(::access("/bin/true", X_OK))));
    report("handedOver", QByteArray::number(subjects.descriptors().size()));

    // As the helper starts: what it was not handed closed first, then its application object.
    closeDescriptorsNotHandedOver(QList<int>{kChildSocket, STDERR_FILENO} + subjects.descriptors());
    QCoreApplication application(argc, argv);
    if (!lockDown(mode, Refusals::Silent))
        ::_exit(3);

    for (const Probe& probe : refused + readByName)
        report(QByteArray("refused.") + probe.name + ".after", errorName(probe.run("after")));
    char program[] = "/bin/true";
    char* programArguments[] = {program, nullptr};
    ::execv(program, programArguments);  // the process is /bin/true from here if it was not refused
    report("exec.after", errorName(errno));
    for (const Probe& ability : keptAbilities(subjects, existingContent))
        report(QByteArray("kept.") + ability.name, errorName(ability.run("after")));
    QByteArray handed;
    for (int descriptor : subjects.descriptors())
        handed += QByteArray::number(descriptor) + ' ';
    report("handedOverDescriptors", handed.trimmed());
    waitToBeLookedAt();
}

// render <pdf file> strict|cold|confined: renders every page after the lockdown, reads its
// text and the file's permission word.
[[noreturn]] void runRender(int argc, char* argv[], const QList<QByteArray>& arguments)
{
    closeDescriptorsNotHandedOver({kChildSocket, STDERR_FILENO});
    QCoreApplication application(argc, argv);
    const QString path = QString::fromLocal8Bit(arguments[1]);
    const std::shared_ptr<PdfFileSnapshot> snapshot = PdfFileSnapshot::open(path);
    if (!snapshot || !lockDown(arguments[2], Refusals::Counted))
        ::_exit(3);

    const int keptOpensBefore = keptFontFileOpens();
    PdfSnapshotDevice device(snapshot);
    device.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&device);
    report("pages", QByteArray::number(document.pageCount()));
    for (int page = 0; page < document.pageCount(); ++page) {
        const QImage image = renderFixturePage(document, page);
        const Ink ink = inkOf(image, page);
        const QByteArray key = "page" + QByteArray::number(page);
        report(key + ".hash", pixelHash(image));
        report(key + ".inkInText", QByteArray::number(ink.inText));
        report(key + ".inkElsewhere", QByteArray::number(ink.elsewhere));
        report(key + ".text", readPdfPagePlainText(document, page).toUtf8().toHex());
    }
    report("keptFontFileOpens", QByteArray::number(keptFontFileOpens() - keptOpensBefore));
    // The document was sent as a descriptor; the second parser reads the snapshot the same way.
    report("permissions", permissionWord(snapshot).toUtf8());
    reportRefusals();
    waitToBeLookedAt();
}

// corpus <folder> strict|confined: page 1 of every file of the corpus, drawn and its text read.
[[noreturn]] void runCorpus(int argc, char* argv[], const QList<QByteArray>& arguments)
{
    closeDescriptorsNotHandedOver({kChildSocket, STDERR_FILENO});
    QCoreApplication application(argc, argv);
    // Opened before, as the program sends the helper the files it opens.
    QList<std::pair<QString, std::shared_ptr<PdfFileSnapshot>>> files;
    for (const QFileInfo& file : corpusFiles(QString::fromLocal8Bit(arguments[1])))
        files.append({file.fileName(), PdfFileSnapshot::open(file.filePath())});
    if (!lockDown(arguments[2], Refusals::Counted))
        ::_exit(3);
    for (const auto& [name, snapshot] : files)
        report("file." + name.toUtf8().toHex(), corpusPageOne(snapshot));
    reportRefusals();
    waitToBeLookedAt();
}

int runChild(int argc, char* argv[])
{
    const QList<QByteArray> arguments = qgetenv(kChildVariable).split(kArgumentSeparator);
    if (arguments.size() == 5 && arguments[0] == "probe")
        runProbes(argc, argv, arguments);
    if (arguments.size() == 3 && arguments[0] == "render")
        runRender(argc, argv, arguments);
    if (arguments.size() == 3 && arguments[0] == "corpus")
        runCorpus(argc, argv, arguments);
    return 2;
}

// What the test sees of a child from outside, once it is done.
struct ChildSeen {
    QMap<QByteArray, QByteArray> reported;
    QMap<QByteArray, QByteArray> status;  // the lines of /proc/<child>/status, by name
    QMap<int, QString> descriptors;       // what each descriptor refers to
};

QMap<QByteArray, QByteArray> statusOf(pid_t process)
{
    QMap<QByteArray, QByteArray> status;
    QFile file(QStringLiteral("/proc/%1/status").arg(process));
    if (!file.open(QIODevice::ReadOnly))
        return status;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            status.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return status;
}

QMap<int, QString> descriptorsOf(pid_t process)
{
    QMap<int, QString> descriptors;
    const QDir folder(QStringLiteral("/proc/%1/fd").arg(process));
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(folder.filePath(name)).constData(), target, sizeof target);
        descriptors.insert(name.toInt(), length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString());
    }
    return descriptors;
}

// Reads the child's lines until it reports that it is done (or ends).
bool readReports(int socket, QMap<QByteArray, QByteArray>& reported)
{
    QByteArray pending;
    for (;;) {
        // Only a child that hangs reaches the limit.
        pollfd ready{socket, POLLIN, 0};
        if (::poll(&ready, 1, 600000) <= 0)
            return false;
        char buffer[4096];
        const ssize_t count = ::read(socket, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count <= 0)
            return false;
        pending.append(buffer, count);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            const qsizetype equals = line.indexOf('=');
            if (equals > 0)
                reported.insert(line.left(equals), line.mid(equals + 1));
            if (line == "done=1")
                return true;
        }
    }
}

#endif

}  // namespace

class TestProcessLockdown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedAfterLockdown_data();
    void refusedAfterLockdown();
    void readsByNameOnlyWhatTheModulesRead_data();
    void readsByNameOnlyWhatTheModulesRead();
    void leavesTheFolderAlone_data();
    void leavesTheFolderAlone();
    void keptAfterLockdown_data();
    void keptAfterLockdown();
    void holdsNoPrivilege_data();
    void holdsNoPrivilege();
    void holdsOnlyTheDescriptorsHandedOver_data();
    void holdsOnlyTheDescriptorsHandedOver();
    void pagesRenderAsWithoutLockdown_data();
    void pagesRenderAsWithoutLockdown();
    void systemFontsAreReadFromKeptFiles();
    void fontsLinkedFromElsewhereStayReadable();
    void theCorpusRendersWithoutARefusal_data();
    void theCorpusRendersWithoutARefusal();
    void theFaultPlanAsksForAnEndOnRefusal_data();
    void theFaultPlanAsksForAnEndOnRefusal();
    void theHelperProgramMeetsNoRefusalInItsWork();

private:
#ifdef __linux__
    // Starts this program as a locked-down child, as the program starts its helper, while this
    // process holds a file open without close-on-exec, and returns what the child reported and
    // what was seen of it from outside.
    ChildSeen runLockedChild(const QList<QByteArray>& arguments);
#endif
    // The lockdowns this kernel offers: "strict" always, "confined" where reading can be confined.
    QList<QByteArray> modes() const;

    QTemporaryDir _folder;
    PdfFixtures _fixtures;
    QString _pdfPath;
    QString _inheritedPath;
    bool _canConfine = false;
#ifdef __linux__
    QMap<QByteArray, ChildSeen> _probes;   // by lockdown
    QMap<QByteArray, ChildSeen> _renders;  // by "strict", "cold", "confined"
#endif
    Rendered _reference;
};

#ifdef __linux__
ChildSeen TestProcessLockdown::runLockedChild(const QList<QByteArray>& arguments)
{
    ChildSeen seen;
    // A descriptor the program holds without close-on-exec (as from the shell that started
    // it): the helper inherits it, and must not keep it.
    const int inherited = ::open(QFile::encodeName(_inheritedPath).constData(), O_RDONLY);
    QString error;
    std::optional<PdfHelperProcess> child = PdfHelperProcess::start(
        QCoreApplication::applicationFilePath(),
        {QByteArray(kChildVariable) + '=' + QByteArrayList(arguments).join(kArgumentSeparator)}, error);
    ::close(inherited);
    if (!child) {
        qWarning("child not started: %s", qPrintable(error));
        return seen;
    }
    const UniqueFd socket = child->takeSocket();
    if (!readReports(socket.get(), seen.reported))
        qWarning("child %s ended before it was done", QByteArrayList(arguments).join(' ').constData());
    seen.status = statusOf(child->processId());
    seen.descriptors = descriptorsOf(child->processId());
    child->end();
    return seen;
}
#endif

QList<QByteArray> TestProcessLockdown::modes() const
{
    return _canConfine ? QList<QByteArray>{"strict", "confined"} : QList<QByteArray>{"strict"};
}

namespace {
// A font file of the system's that the PDF module lists.
QString aSystemFontFile()
{
    QDirIterator files(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}

Rendered renderUnconfined(const QString& path)
{
    Rendered rendered;
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return rendered;
    for (int page = 0; page < document.pageCount(); ++page) {
        const QImage image = renderFixturePage(document, page);
        rendered.hashes << pixelHash(image);
        rendered.ink << inkOf(image, page);
        rendered.texts << readPdfPagePlainText(document, page);
    }
    rendered.permissions = permissionWord(PdfFileSnapshot::open(path));
    return rendered;
}
}  // namespace

void TestProcessLockdown::initTestCase()
{
#ifndef __linux__
    QVERIFY(lockDownProcess());
    QSKIP("the process is locked down on Linux only");
#else
    QVERIFY(_folder.isValid());
    QVERIFY(_fixtures.isValid());
    _canConfine = kernelConfinesFileReading();
    if (!_canConfine)
        qInfo("this kernel cannot confine reading: only the strict lockdown is tested");
    const QString fontFile = aSystemFontFile();
    QVERIFY2(!fontFile.isEmpty(), "no TrueType font under /usr/share/fonts");
    _inheritedPath = _folder.filePath(QStringLiteral("inherited.txt"));
    QFile inherited(_inheritedPath);
    QVERIFY(inherited.open(QIODevice::WriteOnly) && inherited.write("inherited by accident\n") > 0);
    inherited.close();

    // The fixture carries a permission word where the qpdf tool can write one.
    const QString plain = _fixtures.path(QStringLiteral("fonts-plain.pdf"));
    QFile pdf(plain);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    QVERIFY(pdf.write(fixturePdf()) > 0);
    pdf.close();
    _pdfPath = _fixtures.restricted(plain, QStringLiteral("fonts.pdf"), {QStringLiteral("--extract=n")});
    if (_pdfPath.isEmpty())
        _pdfPath = plain;

    // The reference: the same pages rendered by this process, which is not locked down and
    // reads the system's font files itself.
    _reference = renderUnconfined(_pdfPath);
    QCOMPARE(_reference.hashes.size(), int(fixturePages().size()));

    for (const QByteArray& mode : modes()) {
        // Each lockdown gets its own names to make, remove and rename.
        const QString folder = _folder.filePath(QString::fromLatin1(mode));
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"doomed-before", "doomed-after", "moved-before", "moved-after"}) {
            QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString existing = QDir(folder).filePath(QStringLiteral("existing.txt"));
        QFile existingFile(existing);
        QVERIFY(existingFile.open(QIODevice::WriteOnly));
        QVERIFY(existingFile.write("read before and after the lockdown\n") > 0);
        existingFile.close();
        _probes[mode] = runLockedChild(
            {"probe", mode, QFile::encodeName(folder), QFile::encodeName(existing), QFile::encodeName(fontFile)});
    }
    for (const char* render : {"strict", "cold", "confined"}) {
        if (qstrcmp(render, "confined") == 0 && !_canConfine)
            continue;
        _renders[render] = runLockedChild({"render", QFile::encodeName(_pdfPath), render});
    }
    for (const ChildSeen& seen : _probes.values() + _renders.values()) {
        QCOMPARE(seen.reported.value("locked"), QByteArray("1"));
        QCOMPARE(seen.reported.value("done"), QByteArray("1"));
    }
    const QMap<QByteArray, QByteArray>& strict = _renders["strict"].reported;
    qInfo("warm-up: %s ms, %s font files kept, %s not kept, qpdf module loaded: %s",
          strict.value("warmUp.ms").constData(), strict.value("warmUp.keptFontFiles").constData(),
          strict.value("warmUp.fontFilesNotKept").constData(),
          strict.value("warmUp.structureParserLoaded").constData());
#endif
}

void TestProcessLockdown::refusedAfterLockdown_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("refusal");
    for (const QByteArray& mode : modes()) {
        const auto row = [&mode](const char* name, const char* refusal) {
            QTest::addRow("%s: %s", mode.constData(), name)
                << mode << QByteArray("refused.") + name << QByteArray(refusal);
        };
        row("open", "EACCES");
#ifdef SYS_open
        row("open (the older call)", "EACCES");
#endif
        row("open for a handle only (O_PATH)", "EACCES");
        row("fopen", "EACCES");
        row("open a file for writing", "EACCES");
        row("list a folder", "EACCES");
        row("stat a file", "EACCES");
        // Answered as missing: Qt and the C library then stat through the call that is checked.
        row("stat a file through statx", "ENOSYS");
        row("ask whether a file is there", "EACCES");
        row("read a link", "EACCES");
        row("create a file", "EACCES");
        row("make a folder", "EACCES");
        row("remove a file", "EACCES");
        row("rename a file", "EACCES");
        row("change the mode of a file sent", "EACCES");
        // Standard output is not handed over: it is left on /dev/null for reading only.
        row("write to the standard output", "EBADF");
        row("make a socket", "EACCES");
        row("make a network socket", "EACCES");
        row("make a socket pair", "EACCES");
        row("ask a network interface's flags", "EPERM");
        row("start a program", "EPERM");
        row("signal the parent", "EPERM");
        row("signal a thread of the parent", "EPERM");
        row("read process memory", "EPERM");
        row("read the parent's limits", "EPERM");
        row("read the parent's priority", "EPERM");
        row("set the parent's priority", "EPERM");
        row("read the parent's processors", "EPERM");
        row("make the parent the owner of a pipe", "EPERM");
        row("make the parent the owner of a pipe (F_SETOWN_EX)", "EPERM");
        row("choose the signal a pipe sends", "EPERM");
        row("signal on input (O_ASYNC)", "EPERM");
        row("take a lease on a file sent", "EPERM");
        row("make System V shared memory", "EPERM");
        row("make a System V message queue", "EPERM");
        row("make a System V semaphore", "EPERM");
        QTest::addRow("%s: replace the program", mode.constData()) << mode << QByteArray("exec") << QByteArray("EPERM");
    }
}

void TestProcessLockdown::refusedAfterLockdown()
{
#ifdef __linux__
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, refusal);
    const QMap<QByteArray, QByteArray>& reported = _probes[mode].reported;
    QCOMPARE(reported.value(key + ".before"), QByteArray("ok"));
    QCOMPARE(reported.value(key + ".after"), refusal);
#endif
}

void TestProcessLockdown::readsByNameOnlyWhatTheModulesRead_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("after");
    for (const char* key : {"read a system font by name", "stat a system font"}) {
        QTest::addRow("strict: %s", key) << QByteArray("strict") << QByteArray(key) << QByteArray("EACCES");
        if (_canConfine)
            QTest::addRow("confined: %s", key) << QByteArray("confined") << QByteArray(key) << QByteArray("ok");
    }
}

// A system font file is read and stat'ed by name after the confined lockdown only; any other
// file, as above, after neither.
void TestProcessLockdown::readsByNameOnlyWhatTheModulesRead()
{
#ifdef __linux__
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, after);
    QCOMPARE(_probes[mode].reported.value("refused." + key + ".before"), QByteArray("ok"));
    QCOMPARE(_probes[mode].reported.value("refused." + key + ".after"), after);
#endif
}

void TestProcessLockdown::leavesTheFolderAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    // What the child did before the lockdown shows it could; after it, nothing happened.
    for (const QByteArray& mode : modes()) {
        // The names are those the probes form from the phase, below the folder of the lockdown.
        const auto row = [&mode](const char* what, const char* name, bool exists) {
            QTest::addRow("%s: %s", mode.constData(), what) << QString::fromLatin1(mode + '/' + name) << exists;
        };
        row("created before", "created-before", true);
        row("not created after", "created-after", false);
        row("folder made before", "folder-before", true);
        row("no folder made after", "folder-after", false);
        // The probe removed this one itself, so here a missing file is the sign of success.
        row("removed before", "doomed-before", false);
        row("not removed after", "doomed-after", true);
        row("renamed before", "moved-before-renamed", true);
        row("not renamed after", "moved-after", true);
        row("no renamed file after", "moved-after-renamed", false);
    }
}

void TestProcessLockdown::leavesTheFolderAlone()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    // Looked up by the test process, so it does not depend on what the child says about itself.
    QCOMPARE(QFileInfo::exists(_folder.filePath(name)), exists);
}

void TestProcessLockdown::keptAfterLockdown_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("key");
    for (const QByteArray& mode : modes())
        for (const char* name :
             {"shared memory", "pass a descriptor over the socket", "read a file opened before", "stat a descriptor",
              "change a descriptor's flags", "start a thread", "signal itself", "read its own limits",
              "read its own priority", "read its own processors", "read a thread's attributes and processors"})
            QTest::addRow("%s: %s", mode.constData(), name) << mode << QByteArray("kept.") + name;
}

void TestProcessLockdown::keptAfterLockdown()
{
#ifdef __linux__
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, key);
    QCOMPARE(_probes[mode].reported.value(key), QByteArray("ok"));
#endif
}

void TestProcessLockdown::holdsNoPrivilege_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("value");
    const QByteArray none = "0000000000000000";
    for (const QByteArray& mode : modes()) {
        const auto row = [&mode](const char* line, const QByteArray& value) {
            QTest::addRow("%s: %s", mode.constData(), line) << mode << QByteArray(line) << value;
        };
        row("CapInh", none);
        row("CapPrm", none);
        row("CapEff", none);
        row("CapAmb", none);
        // A process without CAP_SETPCAP cannot narrow its bounding set, and needs not: it can
        // gain nothing from it.
#ifdef __linux__
        if (::geteuid() == 0)
            row("CapBnd", none);
#endif
        row("NoNewPrivs", "1");
        row("Seccomp", "2");
    }
}

// Seen from outside, in the child's status once it is locked down.
void TestProcessLockdown::holdsNoPrivilege()
{
#ifdef __linux__
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, value);
    QCOMPARE(_probes[mode].status.value(line), value);
#endif
}

void TestProcessLockdown::holdsOnlyTheDescriptorsHandedOver_data()
{
    QTest::addColumn<QByteArray>("mode");
    for (const QByteArray& mode : modes())
        QTest::newRow(mode.constData()) << mode;
}

// Seen from outside: standard input and output on /dev/null, the error output, the socket, what
// the probes were handed, and what the child made itself (its event loop's eventfd, shared
// memory); nothing it inherited, though it was started holding a file it was not meant to get.
void TestProcessLockdown::holdsOnlyTheDescriptorsHandedOver()
{
#ifdef __linux__
    QFETCH(QByteArray, mode);
    const ChildSeen& seen = _probes[mode];
    QVERIFY(!seen.descriptors.isEmpty());
    QCOMPARE(seen.descriptors.value(STDIN_FILENO), QStringLiteral("/dev/null"));
    QCOMPARE(seen.descriptors.value(STDOUT_FILENO), QStringLiteral("/dev/null"));
    QVERIFY(seen.descriptors.value(kChildSocket).startsWith(QLatin1String("socket:")));
    QList<int> expected{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO, kChildSocket};
    for (const QByteArray& number : seen.reported.value("handedOverDescriptors").split(' '))
        expected << number.toInt();
    QCOMPARE(seen.reported.value("handedOver").toInt(), 6);
    for (auto descriptor = seen.descriptors.begin(); descriptor != seen.descriptors.end(); ++descriptor) {
        QVERIFY2(descriptor.value() != _inheritedPath,
                 qPrintable(QStringLiteral("inherited %1").arg(descriptor.key())));
        const bool madeByItself = descriptor.value().startsWith(QLatin1String("anon_inode:"))
                                  || descriptor.value().startsWith(QLatin1String("/memfd:"))
                                  || descriptor.value().startsWith(QLatin1String("/usr/share/fonts/"));
        QVERIFY2(expected.contains(descriptor.key()) || madeByItself,
                 qPrintable(QStringLiteral("%1 -> %2").arg(descriptor.key()).arg(descriptor.value())));
    }
#endif
}

void TestProcessLockdown::pagesRenderAsWithoutLockdown_data()
{
    QTest::addColumn<QByteArray>("render");
    QTest::addColumn<int>("page");
    for (const char* render : {"strict", "confined"}) {
        if (qstrcmp(render, "confined") == 0 && !_canConfine)
            continue;
        QTest::addRow("%s: Helvetica, built in", render) << QByteArray(render) << 0;
        QTest::addRow("%s: Times and Courier, built in", render) << QByteArray(render) << 1;
        QTest::addRow("%s: fonts found among the system's", render) << QByteArray(render) << kSystemFontPage;
    }
}

// The same pixels and text as without the lockdown, the same permission word, and no call
// refused on the way.
void TestProcessLockdown::pagesRenderAsWithoutLockdown()
{
#ifdef __linux__
    QFETCH(QByteArray, render);
    QFETCH(int, page);
    const QMap<QByteArray, QByteArray>& rendered = _renders[render].reported;
    const QByteArray key = "page" + QByteArray::number(page);
    QCOMPARE(rendered.value("pages").toInt(), int(fixturePages().size()));
    // Every line shows its text: ink where the text is, and none anywhere else.
    const int lines = int(fixturePages()[page].size());
    const int textPixels = lineBand(page, 0).width() * lineBand(page, 0).height() * lines;
    QVERIFY2(rendered.value(key + ".inkInText").toInt() > textPixels / 50, rendered.value(key + ".inkInText"));
    QCOMPARE(rendered.value(key + ".inkElsewhere").toInt(), 0);
    QCOMPARE(_reference.ink[page].elsewhere, 0);
    // And the very pixels drawn without the lockdown.
    QCOMPARE(rendered.value(key + ".hash"), _reference.hashes[page]);
    QCOMPARE(QString::fromUtf8(QByteArray::fromHex(rendered.value(key + ".text"))), _reference.texts[page]);
    QVERIFY(_reference.texts[page].contains(QLatin1String("Orvalis Viewer 42")));
    QCOMPARE(QString::fromUtf8(rendered.value("permissions")), _reference.permissions);
    QCOMPARE(rendered.value("refused"), QByteArray());
#endif
}

void TestProcessLockdown::systemFontsAreReadFromKeptFiles()
{
#ifdef __linux__
    const QMap<QByteArray, QByteArray>& strict = _renders["strict"].reported;
    const QMap<QByteArray, QByteArray>& cold = _renders["cold"].reported;
    QVERIFY(strict.value("warmUp.keptFontFiles").toInt() > 0);
    QCOMPARE(strict.value("warmUp.fontFilesNotKept").toInt(), 0);
    // The fixture's last page needs the system's fonts: locked down strictly without the
    // warm-up, the PDF module finds none and draws it otherwise, while its own standard fonts
    // still match.
    QCOMPARE(cold.value("page0.hash"), _reference.hashes[0]);
    QVERIFY(cold.value("page" + QByteArray::number(kSystemFontPage) + ".hash") != _reference.hashes[kSystemFontPage]);
    // With it, the font files it picked were served from the descriptors kept open.
    QVERIFY(strict.value("keptFontFileOpens").toInt() > 0);
    QCOMPARE(cold.value("keptFontFileOpens").toInt(), 0);
    // Confined, it reads them itself when it needs them, and keeps none.
    if (_canConfine)
        QCOMPARE(_renders["confined"].reported.value("keptFontFileOpens").toInt(), 0);
#endif
}

// A font folder may hold links to fonts kept elsewhere: what they lead to outside the folders
// is read too, once reading is confined.
void TestProcessLockdown::fontsLinkedFromElsewhereStayReadable()
{
#ifndef __linux__
    QSKIP("reading is confined on Linux only");
#else
    // Builds a small font folder of its own, so the result does not depend on the fonts installed
    // on the system.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QDir top(root.path());
    for (const char* folder : {"fonts/sub", "other/folder", "elsewhere"})
        QVERIFY(top.mkpath(QString::fromLatin1(folder)));
    const auto make = [&top](const char* name) {
        QFile file(top.filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::WriteOnly) && file.write("font") == 4;
    };
    QVERIFY(make("fonts/inside.ttf"));
    QVERIFY(make("elsewhere/outside.ttf"));
    // Takes the target first and the place of the link second, as QFile::link() does in effect.
    const auto link = [&top](const char* target, const char* name) {
        return QFile::link(top.filePath(QString::fromLatin1(target)), top.filePath(QString::fromLatin1(name)));
    };
    // Four links, of which two count: a file outside and a folder outside. The third leads back
    // into the font folder, which is readable anyway, and the fourth leads to nothing, so neither
    // may be listed.
    QVERIFY(link("elsewhere/outside.ttf", "fonts/sub/outside.ttf"));
    QVERIFY(link("other/folder", "fonts/folder"));
    QVERIFY(link("fonts/inside.ttf", "fonts/sub/inside-again.ttf"));
    QVERIFY(link("elsewhere/gone.ttf", "fonts/broken.ttf"));
    QVERIFY(make("other/folder/x.ttf"));

    // The temporary folder may itself be reached through a link, so both the input and the
    // expected paths are made canonical.
    const QString fonts = QFileInfo(top.filePath(QStringLiteral("fonts"))).canonicalFilePath();
    QStringList linked = pathsLinkedFrom({fonts});
    // Puts the paths into a fixed order, so the test does not depend on the order in which the
    // folders are walked.
    linked.sort();
    const QString canonicalTop = QFileInfo(root.path()).canonicalFilePath();
    // The linked folder appears as one entry, without the x.ttf inside it.
    QCOMPARE(linked, QStringList({canonicalTop + QStringLiteral("/elsewhere/outside.ttf"),
                                  canonicalTop + QStringLiteral("/other/folder")}));
#endif
}

void TestProcessLockdown::theCorpusRendersWithoutARefusal_data()
{
    QTest::addColumn<QByteArray>("mode");
    for (const QByteArray& mode : modes())
        QTest::newRow(mode.constData()) << mode;
}

// Page 1 of every file of the corpus of real-world files (where it is present), drawn and its
// text read by a locked-down child: no system call refused, and the same pixels and text as a
// child started the same way but not locked down.
void TestProcessLockdown::theCorpusRendersWithoutARefusal()
{
#ifndef __linux__
    QSKIP("the process is locked down on Linux only");
#else
    QFETCH(QByteArray, mode);
    const QString dir = corpusFolder();
    if (dir.isEmpty())
        QSKIP("no corpus of real-world PDF files here");
    const QFileInfoList files = corpusFiles(dir);
    QVERIFY(!files.isEmpty());
    const ChildSeen seen = runLockedChild({"corpus", QFile::encodeName(dir), mode});
    const ChildSeen reference = runLockedChild({"corpus", QFile::encodeName(dir), mode + " unlocked"});
    for (const ChildSeen& child : {seen, reference}) {
        QCOMPARE(child.reported.value("locked"), QByteArray("1"));
        QCOMPARE(child.reported.value("done"), QByteArray("1"));
    }
    QCOMPARE(seen.reported.value("refused"), QByteArray());
    int loaded = 0;
    QStringList different;
    for (const QFileInfo& file : files) {
        const QByteArray key = "file." + file.fileName().toUtf8().toHex();
        const QByteArray unconfined = reference.reported.value(key);
        QVERIFY2(!unconfined.isEmpty(), qPrintable(file.fileName()));
        loaded += unconfined != "not loaded" && unconfined != "no snapshot";
        const QByteArray lockedDown = seen.reported.value(key);
        if (lockedDown != unconfined)
            different << QStringLiteral("%1 (%2 here, %3 locked down)")
                             .arg(file.fileName(), QString::fromLatin1(unconfined), QString::fromLatin1(lockedDown));
    }
    qInfo("%s: page 1 of %d files (%d of them load) drawn locked down", mode.constData(), int(files.size()), loaded);
    QVERIFY2(different.isEmpty(), qPrintable(different.join(QLatin1String(", "))));
#endif
}

void TestProcessLockdown::theFaultPlanAsksForAnEndOnRefusal_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("empty");
    QTest::newRow("alone") << QByteArray("end-on-refusal") << true << false;
    QTest::newRow("among faults") << QByteArray("crash@1, end-on-refusal,slow@0:5") << true << false;
    QTest::newRow("with a page, unknown") << QByteArray("end-on-refusal@1") << false << true;
    QTest::newRow("other faults") << QByteArray("crash-open,hang@2") << false << false;
    QTest::newRow("none") << QByteArray() << false << true;
}

void TestProcessLockdown::theFaultPlanAsksForAnEndOnRefusal()
{
    QFETCH(QByteArray, plan);
    QFETCH(bool, ends);
    QFETCH(bool, empty);
    QCOMPARE(HelperFaultPlan::parse(plan).endsOnRefusal(), ends);
    QCOMPARE(HelperFaultPlan::parse(plan).isEmpty(), empty);
}

namespace {
template <typename T>
bool finishes(const QFuture<T>& future)
{
    // Only a helper that hangs reaches the limit.
    QDeadlineTimer deadline(120000);
    while (!future.isFinished() && !deadline.hasExpired())
        QTest::qWait(1);
    return future.isFinished();
}
}  // namespace

// The helper program itself, as the program starts it, serving the fixture and page 1 of every
// file of the corpus (where it is present) with each request the view makes: opening, page
// sizes, images, text and the permission word. Told by its fault plan to end at the first call
// its lockdown refuses, it is never replaced.
void TestProcessLockdown::theHelperProgramMeetsNoRefusalInItsWork()
{
#ifndef ORVALIS_HELPER_FAULTS
    QSKIP("the helper ends on a refusal only in builds with ORVALIS_HELPER_TEST_HOOKS");
#else
    PdfEngine::Options options;
    options.helperEnvironment << "ORVALIS_PDF_HELPER_FAULTS=end-on-refusal";
    // Every helper but the first would be a replacement.
    options.standbyHelperAfterMs = 1000000;
    options.opensBeforeRenewal = 1000000;
    options.renewIdleHelperAboveBytes = std::numeric_limits<qint64>::max();
    PdfEngine engine(options);
    engine.start();
    QStringList files{_pdfPath};
    const QString dir = corpusFolder();
    for (const QFileInfo& file : dir.isEmpty() ? QFileInfoList() : corpusFiles(dir))
        files << file.filePath();
    int drawn = 0;
    for (const QString& file : files) {
        QFuture<PdfOpenResult> opening = engine.open(file);
        QVERIFY2(finishes(opening), qPrintable(file));
        const PdfOpenResult opened = opening.result();
        if (!opened.document)
            continue;
        QFuture<QList<PdfPageInfo>> sizes = engine.readPageInfos(opened.document, 0);
        QFuture<QImage> image = engine.render(opened.document, 0, QSize(200, 200), {}, makeCancelFlag());
        QFuture<PdfPageText> text = engine.readText(opened.document, 0);
        QFuture<PdfPermissions> permissions = engine.permissions(opened.document);
        QVERIFY2(finishes(sizes) && finishes(image) && finishes(text) && finishes(permissions), qPrintable(file));
        drawn += !image.result().isNull();
        if (file == _pdfPath) {
            QVERIFY(text.result().text.contains(QLatin1String("Orvalis Viewer 42")));
            QCOMPARE(permissions.result().kind, _reference.permissions == QLatin1String("none")
                                                    ? PdfPermissions::Kind::NotEncrypted
                                                    : PdfPermissions::Kind::Word);
        }
    }
    qInfo("page 1 of %d files drawn by the helper program", drawn);
    QVERIFY(drawn > 0);
    QCOMPARE(engine.activity().helperStarts, 1);
    engine.shutDown();
#endif
}

int main(int argc, char* argv[])
{
#ifdef __linux__
    if (argc == 2 && qstrcmp(argv[1], "--serve") == 0 && qEnvironmentVariableIsSet(kChildVariable))
        return runChild(argc, argv);
#endif
    QCoreApplication application(argc, argv);
    TestProcessLockdown test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_process_lockdown.moc"
