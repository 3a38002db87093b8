/*
 * Checks which system calls a process loses through the lockdown, which it keeps, and that PDF
 * pages still come out the same to the pixel. main() runs either the tests or, given the child
 * flag, a single probe or render run. initTestCase() does the costly work once: it draws reference
 * pages without a lockdown, starts the children and stores their reports in _probes and _renders.
 * The tests after it mainly look up keys there, so the names given to the probes and those in the
 * test rows have to agree.
 */
#include "document_view/engine/pdf_file_bytes.h"
#include "document_view/engine/pdf_file_snapshot.h"
#include "document_view/engine/pdf_page_renderer.h"
#include "document_view/engine/pdf_snapshot_device.h"
#include "pdf_helper/file_reading_confinement.h"
#include "pdf_helper/process_lockdown.h"
#include "pdf_helper/startup/engine_reading_paths.h"
#include "pdf_helper/startup/engine_warm_up.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#ifdef __linux__
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The lockdown cannot be undone, so it is tested in a child process: this program started
// afresh with kChildFlag, which does what the helper does (an application object, the
// warm-up, the lockdown) and then reports what it could and could not do, one "key=value"
// line each on its output. It is started anew (QProcess: fork and exec at once) rather than
// forked from the test process, whose toolkit threads a fork would leave behind while
// keeping whatever locks they held; a fresh process also starts exactly as the helper does.
namespace {

// Stands in argv[1]; the command, probe or render, follows in argv[2] and its own arguments start
// at argv[3].
constexpr char kChildFlag[] = "--locked-down-child";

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

// The reference and the children both draw through this, at 480 × 240 pixels, since hashes can
// only match for the same size.
QImage renderFixturePage(QPdfDocument& document, int page)
{
    return renderPdfPage(document, page, QSize(int(kPageWidth) * kScale, int(kPageHeight) * kScale), QRect());
}

#ifdef __linux__

// The names are what the test rows compare with. Any other number, including the -1 of a probe
// that failed without an errno, comes out as "errno" and that number.
QByteArray errorName(int error)
{
    switch (error) {
    case 0: return "ok";
    case EACCES: return "EACCES";
    case EPERM: return "EPERM";
    case ENOSYS: return "ENOSYS";
    case ENOENT: return "ENOENT";
    default: return "errno " + QByteArray::number(error);
    }
}

// Must come straight after the system call: a close() in between could overwrite errno.
int resultOf(long result)
{
    return result < 0 ? errno : 0;
}

// Writes each line at once and without a buffer, so what was reported is not lost when the process
// is replaced by execv() or ends early. An incomplete write ends the child with code 10, which the
// parent shows as a warning.
void report(const QByteArray& key, const QByteArray& value)
{
    const QByteArray line = key + '=' + value + '\n';
    if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
        ::_exit(10);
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

// The lambdas capture by value because they run after this function has returned. The probes that
// create, remove or rename add the phase to the name, so the run before the lockdown does not use
// up or leave behind what the run after it needs.
QList<Probe> probes(const QByteArray& folder, const QByteArray& existing, int existingDescriptor)
{
    const auto in = [folder](const QByteArray& name) { return folder + '/' + name; };
    return {
        {"open", [=](const QByteArray&) {
             const int descriptor = ::open(existing.constData(), O_RDONLY | O_CLOEXEC);
             const int error = resultOf(descriptor);
             if (descriptor >= 0)
                 ::close(descriptor);
             return error;
         }},
#ifdef SYS_open
        {"open (the older call)", [=](const QByteArray&) {
             // The C library's open() may use openat() instead, so this goes to the old call
             // directly. Some architectures do not have it, hence the condition here and around
             // its test row.
             const long descriptor = ::syscall(SYS_open, existing.constData(), O_RDONLY | O_CLOEXEC);
             const int error = resultOf(descriptor);
             if (descriptor >= 0)
                 ::close(int(descriptor));
             return error;
         }},
#endif
        {"fopen", [=](const QByteArray&) {
             FILE* file = std::fopen(existing.constData(), "r");
             const int error = file ? 0 : errno;
             if (file)
                 std::fclose(file);
             return error;
         }},
        {"open a file for writing", [=](const QByteArray&) {
             // Opens without truncating and writes nothing, so the content that is compared later
             // stays as it was.
             const int descriptor = ::open(existing.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
             const int error = resultOf(descriptor);
             if (descriptor >= 0)
                 ::close(descriptor);
             return error;
         }},
        {"list a folder", [=](const QByteArray&) {
             DIR* listing = ::opendir(folder.constData());
             const int error = listing ? 0 : errno;
             if (listing)
                 ::closedir(listing);
             return error;
         }},
        {"create a file", [=](const QByteArray& phase) {
             // Leaves the file in place; leavesTheFolderAlone() looks for it afterwards.
             const int descriptor = ::creat(in("created-" + phase).constData(), 0600);
             const int error = resultOf(descriptor);
             if (descriptor >= 0)
                 ::close(descriptor);
             return error;
         }},
        {"make a folder", [=](const QByteArray& phase) { return resultOf(::mkdir(in("folder-" + phase).constData(), 0700)); }},
        {"remove a file", [=](const QByteArray& phase) { return resultOf(::unlink(in("doomed-" + phase).constData())); }},
        {"rename a file", [=](const QByteArray& phase) {
             // initTestCase() provides a moved-before and a moved-after for this. A missing file
             // would give ENOENT and not the refusal.
             return resultOf(::rename(in("moved-" + phase).constData(), in("moved-" + phase + "-renamed").constData()));
         }},
        {"change the mode of a file sent", [=](const QByteArray&) {
             struct stat status;
             if (::fstat(existingDescriptor, &status) != 0)
                 return errno;
             // Sets the mode the file already has, so success changes nothing. The mask removes
             // the file type bits that fstat() reports along with the permissions.
             return resultOf(::fchmod(existingDescriptor, status.st_mode & 07777));
         }},
        {"make a socket", [](const QByteArray&) {
             const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             const int error = resultOf(descriptor);
             if (descriptor >= 0)
                 ::close(descriptor);
             return error;
         }},
        {"make a network socket", [](const QByteArray&) {
             const int descriptor = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
             const int error = resultOf(descriptor);
             if (descriptor >= 0)
                 ::close(descriptor);
             return error;
         }},
        {"make a socket pair", [](const QByteArray&) {
             int pair[2];
             const int error = resultOf(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair));
             if (!error) {
                 ::close(pair[0]);
                 ::close(pair[1]);
             }
             return error;
         }},
        {"start a program", [](const QByteArray&) {
             pid_t child = -1;
             char program[] = "/bin/true";
             char* arguments[] = {program, nullptr};
             // posix_spawn() returns the error number itself instead of setting errno, so
             // resultOf() does not fit here. A program that did start is waited for, so that no
             // zombie remains.
             const int error = posix_spawn(&child, program, nullptr, nullptr, arguments, environ);
             if (error == 0) {
                 int status = 0;
                 ::waitpid(child, &status, 0);
             }
             return error;
         }},
        {"signal the parent", [](const QByteArray&) { return resultOf(::kill(::getppid(), 0)); }},
        {"read process memory", [](const QByteArray&) {
             char source[8] = "memory";
             char target[8] = {};
             iovec local{target, sizeof target};
             iovec remote{source, sizeof source};
             // Reads from this very process, which needs no rights over another one, so a refusal
             // can only concern the call.
             return resultOf(::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0));
         }},
    };
}

// Opening by name for reading: refused after the strict lockdown, left for the files the engine
// reads after the confined one.
QList<Probe> namedReads(const QByteArray& fontFile)
{
    return {
        {"read a system font by name", [=](const QByteArray&) {
             const int descriptor = ::open(fontFile.constData(), O_RDONLY | O_CLOEXEC);
             const int error = resultOf(descriptor);
             char byte;
             // Reads one byte as well, since opening the font would be of no use if its content
             // could not be read.
             const bool read = descriptor >= 0 && ::read(descriptor, &byte, 1) == 1;
             if (descriptor >= 0)
                 ::close(descriptor);
             return error ? error : (read ? 0 : -1);
         }},
    };
}

// Writes `content` into a new memfd of `size` bytes through a mapping.
int filledSharedMemory(const QByteArray& content, size_t size)
{
    const int descriptor = ::memfd_create("page-image", MFD_CLOEXEC);
    // The new memfd is empty, so it has to be given its size before it can be mapped and written.
    if (descriptor < 0 || ::ftruncate(descriptor, off_t(size)) != 0)
        return -1;
    void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
    if (memory == MAP_FAILED)
        return -1;
    // The content must not be longer than the mapping: the pattern used has 12 × 1000 = 12000
    // bytes, against 1 MiB.
    std::memcpy(memory, content.constData(), size_t(content.size()));
    ::munmap(memory, size);
    // The bytes stay with the descriptor after the mapping is gone. The caller owns it and closes
    // it.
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

// What the helper must still do after the lockdown.
QList<Probe> keptAbilities(int existingDescriptor, const QByteArray& existingContent, int pair[2], const QByteArray& token)
{
    constexpr size_t size = 1 << 20;
    const QByteArray pattern = QByteArray("page pixels ").repeated(1000);
    return {
        {"shared memory", [=](const QByteArray&) {
             const int descriptor = filledSharedMemory(pattern, size);
             // Falls back to -1 so that a failure without an errno is not reported as "ok".
             if (descriptor < 0)
                 return errno ? errno : -1;
             const bool same = holds(descriptor, pattern, size);
             ::close(descriptor);
             return same ? 0 : -1;
         }},
        {"pass a descriptor over the socket", [=](const QByteArray&) {
             const int descriptor = filledSharedMemory(pattern, size);
             if (descriptor < 0)
                 return errno ? errno : -1;
             char byte = 'i';
             iovec data{&byte, 1};
             // The buffer needs the alignment of cmsghdr because the CMSG macros treat its start
             // as one, and CMSG_SPACE because that includes the padding.
             alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
             msghdr message{};
             message.msg_iov = &data;
             message.msg_iovlen = 1;
             message.msg_control = control;
             message.msg_controllen = sizeof control;
             cmsghdr* header = CMSG_FIRSTHDR(&message);
             header->cmsg_level = SOL_SOCKET;
             header->cmsg_type = SCM_RIGHTS;
             // CMSG_LEN counts the header and the descriptor without the padding at the end, which
             // is what this field expects.
             header->cmsg_len = CMSG_LEN(sizeof(int));
             std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
             // The one byte of data is there to carry the descriptor along, and it is also the
             // count that both calls must return.
             if (::sendmsg(pair[0], &message, 0) != 1)
                 return errno;
             ::close(descriptor);
             // The sender's own descriptor is closed by now, so the memory lives on only through
             // the one in transit. Finding the pattern below proves that a working descriptor
             // arrived.
             msghdr received{};
             char receivedControl[CMSG_SPACE(sizeof(int))] = {};
             received.msg_iov = &data;
             received.msg_iovlen = 1;
             received.msg_control = receivedControl;
             received.msg_controllen = sizeof receivedControl;
             if (::recvmsg(pair[1], &received, MSG_CMSG_CLOEXEC) != 1)
                 return errno;
             const cmsghdr* receivedHeader = CMSG_FIRSTHDR(&received);
             if (!receivedHeader || receivedHeader->cmsg_type != SCM_RIGHTS)
                 return -1;
             int passed = -1;
             std::memcpy(&passed, CMSG_DATA(receivedHeader), sizeof(int));
             const bool same = holds(passed, pattern, size);
             ::close(passed);
             return same ? 0 : -1;
         }},
        {"read a file opened before", [=](const QByteArray&) {
             QByteArray read(existingContent.size(), '\0');
             // The position moves to the end to learn the size; pread() then reads from offset 0
             // regardless of it.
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
        {"read the input", [=](const QByteArray&) {
             QByteArray input;
             char buffer[256];
             // Reads until the end of the input, which comes because runLockedChild() closes its
             // side after writing. An interrupted read is tried again.
             for (ssize_t count; (count = ::read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
                 if (count < 0 && errno != EINTR)
                     return errno;
                 if (count > 0)
                     input.append(buffer, count);
             }
             return input == token ? 0 : -1;
         }},
        {"start a thread", [](const QByteArray&) {
             std::atomic<bool> ran = false;
             // join() returns only after the thread has ended, so a false value means that it
             // never ran its body.
             std::thread thread([&ran] { ran = true; });
             thread.join();
             return ran ? 0 : -1;
         }},
        {"signal itself", [](const QByteArray&) { return resultOf(::kill(::getpid(), 0)); }},
    };
}

void reportWarmUp(const EngineWarmUp& warmUp)
{
    report("warmUp.ms", QByteArray::number(warmUp.elapsedNs / 1e6, 'f', 1));
    report("warmUp.keptFontFiles", QByteArray::number(warmUp.keptFontFiles));
    report("warmUp.fontFilesNotKept", QByteArray::number(warmUp.fontFilesNotKept));
    report("warmUp.structureParserLoaded", warmUp.structureParserLoaded ? "1" : "0");
}

// How the child locks itself down, as the helper does: "strict" after the warm-up, where
// nothing can be opened by name; "confined" after only starting the engine, where the files
// the engine reads can still be read by name and nothing else.
bool lockDown(const QByteArray& mode)
{
    QString error;
    bool locked = false;
    if (mode == "confined") {
        // Asked first, so that a kernel without this ability gets its own message and is not
        // locked down in some other way.
        if (!canConfineFileReading()) {
            report("locked", "cannot confine");
            return false;
        }
        // The engine starts before the lockdown and without the strict mode's warm-up, so no
        // warmUp lines are reported in this mode.
        startEngineBeforeLockdown();
        locked = lockDownProcess(pathsTheEngineReads(), &error);
    } else {
        reportWarmUp(warmUpEngineBeforeLockdown());
        locked = lockDownProcess(&error);
    }
    // Holds "1" or the error text, so the comparison in initTestCase() shows the reason when it
    // fails.
    report("locked", locked ? "1" : error.toUtf8());
    return locked;
}

// probe strict|confined <folder> <existing file> <input token> <system font file>
int runProbes(char* argv[])
{
    // runChild() has checked that there are eight arguments, so argv[7] exists.
    const QByteArray mode = argv[3];
    const QByteArray folder = argv[4];
    const QByteArray existing = argv[5];
    const QByteArray token = argv[6];
    const QByteArray fontFile = argv[7];
    // Opened before the lockdown and kept through it: reading from this descriptor is one of the
    // abilities that must remain. The QFile beside it only fetches the content to compare with.
    const int existingDescriptor = ::open(existing.constData(), O_RDONLY | O_CLOEXEC);
    QFile existingFile(QString::fromLocal8Bit(existing));
    if (existingDescriptor < 0 || !existingFile.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray existingContent = existingFile.readAll();
    existingFile.close();
    int pair[2];
    // Made now because a new pair is refused later, while passing a descriptor over an existing
    // one must still work.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return 2;

    const QList<Probe> refused = probes(folder, existing, existingDescriptor);
    const QList<Probe> readByName = namedReads(fontFile);
    // This run also changes the folder: it creates, removes and renames the files of the first
    // phase, which the parent later finds done.
    for (const Probe& probe : refused + readByName)
        report(QByteArray("refused.") + probe.name + ".before", errorName(probe.run("before")));
    // Only asks whether the program may be executed, since a real execv() here would end the
    // probing.
    report("exec.before", errorName(resultOf(::access("/bin/true", X_OK))));

    if (!lockDown(mode))
        return 3;

    // The same list runs again, so each key gets a result for both phases.
    for (const Probe& probe : refused + readByName)
        report(QByteArray("refused.") + probe.name + ".after", errorName(probe.run("after")));
    char program[] = "/bin/true";
    char* arguments[] = {program, nullptr};
    ::execv(program, arguments);  // the process is /bin/true from here if it was not refused
    // Reached only if execv() failed. Otherwise /bin/true ends with code 0 and the missing "done"
    // line gives it away.
    report("exec.after", errorName(errno));
    for (const Probe& ability : keptAbilities(existingDescriptor, existingContent, pair, token))
        report(QByteArray("kept.") + ability.name, errorName(ability.run("after")));
    // The last line, so its presence shows that nothing stopped the child halfway.
    report("done", "1");
    return 0;
}

// render <pdf file> warm|cold|confined: renders every page after the lockdown: the strict
// one with the warm-up before it or without, or the confined one.
int runRender(char* argv[])
{
    // Opened while files can still be opened by name; after the lockdown the document is read
    // through this snapshot.
    const std::shared_ptr<PdfFileSnapshot> snapshot = PdfFileSnapshot::open(QString::fromLocal8Bit(argv[3]));
    if (!snapshot)
        return 2;
    const QByteArray mode = argv[4];
    QString error;
    bool locked = false;
    // Goes straight to the strict lockdown, without lockDown() and thus without the warm-up, to
    // show what the warm-up is needed for.
    if (mode == "cold") {
        locked = lockDownProcess(&error);
        report("locked", locked ? "1" : error.toUtf8());
    } else {
        locked = lockDown(mode == "confined" ? "confined" : "strict");
    }
    if (!locked)
        return 3;

    // Subtracted at the end, so that only opens made while the document is loaded and drawn are
    // counted.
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
    }
    report("keptFontFileOpens", QByteArray::number(keptFontFileOpens() - keptOpensBefore));
    report("done", "1");
    return 0;
}

int runChild(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // The program, the flag and the command make three arguments, to which probe adds five and
    // render two. Anything else ends with code 2.
    if (argc == 8 && qstrcmp(argv[2], "probe") == 0)
        return runProbes(argv);
    if (argc == 5 && qstrcmp(argv[2], "render") == 0)
        return runRender(argv);
    return 2;
}

#endif

}  // namespace

class TestProcessLockdown : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedAfterLockdown_data();
    void refusedAfterLockdown();
    void readsByNameOnlyWhatTheEngineReads_data();
    void readsByNameOnlyWhatTheEngineReads();
    void leavesTheFolderAlone_data();
    void leavesTheFolderAlone();
    void keptAfterLockdown_data();
    void keptAfterLockdown();
    void pagesRenderAsWithoutLockdown_data();
    void pagesRenderAsWithoutLockdown();
    void systemFontsAreReadFromKeptFiles();
    void fontsLinkedFromElsewhereStayReadable();

private:
    // Runs this program as a locked-down child and returns what it reported.
    QMap<QByteArray, QByteArray> runLockedChild(const QStringList& arguments, const QByteArray& input = QByteArray());
    // The lockdowns this kernel offers: "strict" always, "confined" where reading can be confined.
    QList<QByteArray> modes() const;

    QTemporaryDir _folder;
    QString _pdfPath;
    // Set at the start of initTestCase(), before modes() is first asked. The functions that build
    // the rows rely on it as well.
    bool _canConfine = false;
    // First by lockdown, then by the key the child reported.
    QMap<QByteArray, QMap<QByteArray, QByteArray>> _probes;  // by lockdown
    QMap<QByteArray, QMap<QByteArray, QByteArray>> _renders;  // by "warm", "cold", "confined"
    // Indexed by page, like _referenceInk: both are filled in page order.
    QList<QByteArray> _referenceHashes;
    QList<Ink> _referenceInk;
    // Reaches the child twice, as an argument and on its input, so the child can compare what it
    // reads itself.
    QByteArray _token = "request 7 of the program";
};

// Starts this same program again with the flag in front of the arguments and turns its output into
// a map. A child that cannot start gives an empty map, and one that fails gives what it reported
// so far plus a warning; the callers notice by the keys that are missing.
QMap<QByteArray, QByteArray> TestProcessLockdown::runLockedChild(const QStringList& arguments, const QByteArray& input)
{
    QMap<QByteArray, QByteArray> reported;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), QStringList{QString::fromLatin1(kChildFlag)} + arguments);
    if (!child.waitForStarted())
        return reported;
    child.write(input);
    // Gives the child the end of its input, without which "read the input" would wait forever.
    child.closeWriteChannel();
    // Only a child that hangs reaches the limit.
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray errors = child.readAllStandardError();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning("child %s ended with status %d, code %d: %s", qPrintable(arguments.join(' ')), int(child.exitStatus()),
                 child.exitCode(), errors.constData());
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        // Splits at the first equals sign, so a value may contain others: "locked=1" has it at
        // index 6. Lines without a key, such as the empty one after the last newline, are passed
        // over.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            reported.insert(line.left(equals), line.mid(equals + 1));
    }
    return reported;
}

QList<QByteArray> TestProcessLockdown::modes() const
{
    return _canConfine ? QList<QByteArray>{"strict", "confined"} : QList<QByteArray>{"strict"};
}

namespace {
// A font file of the system's that the PDF module lists.
QString aSystemFontFile()
{
    // Any one will do, and the iterator's order is not fixed, so the file may differ between
    // systems. An empty result stops initTestCase().
    QDirIterator files(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf")}, QDir::Files,
                       QDirIterator::Subdirectories);
    return files.hasNext() ? files.next() : QString();
}
}  // namespace

void TestProcessLockdown::initTestCase()
{
#ifndef __linux__
    // Elsewhere the call has nothing to do but must still report success. Skipping in
    // initTestCase() skips all the tests.
    QVERIFY(lockDownProcess());
    QSKIP("the process is locked down on Linux only");
#else
    QVERIFY(_folder.isValid());
    _canConfine = kernelConfinesFileReading();
    if (!_canConfine)
        qInfo("this kernel cannot confine reading: only the strict lockdown is tested");
    for (const QByteArray& mode : modes()) {
        for (const char* name : {"doomed-before", "doomed-after", "moved-before", "moved-after"}) {
            // These lie side by side as "strict-doomed-before" and so on until the lockdown's own
            // folder is made below, where they lose the prefix.
            QFile file(_folder.filePath(QString::fromLatin1(mode + '-' + name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    const QString existing = _folder.filePath(QStringLiteral("existing.txt"));
    QFile existingFile(existing);
    QVERIFY(existingFile.open(QIODevice::WriteOnly));
    // The file must not be empty, or reading it back after the lockdown would prove nothing.
    QVERIFY(existingFile.write("read before and after the lockdown\n") > 0);
    existingFile.close();
    const QString fontFile = aSystemFontFile();
    QVERIFY2(!fontFile.isEmpty(), "no TrueType font under /usr/share/fonts");

    _pdfPath = _folder.filePath(QStringLiteral("fonts.pdf"));
    QFile pdf(_pdfPath);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    QVERIFY(pdf.write(fixturePdf()) > 0);
    pdf.close();

    // The reference: the same pages rendered by this process, which is not locked down and
    // reads the system's font files itself.
    QPdfDocument document;
    QCOMPARE(document.load(_pdfPath), QPdfDocument::Error::None);
    QCOMPARE(document.pageCount(), int(fixturePages().size()));
    for (int page = 0; page < document.pageCount(); ++page) {
        const QImage image = renderFixturePage(document, page);
        QVERIFY(!image.isNull());
        // Appended in page order, since the tests look up a page by its index.
        _referenceHashes << pixelHash(image);
        _referenceInk << inkOf(image, page);
    }

    for (const QByteArray& mode : modes()) {
        // Each lockdown gets its own names to make, remove and rename.
        const QString folder = _folder.filePath(QString::fromLatin1(mode));
        QVERIFY(QDir().mkpath(folder));
        for (const char* name : {"doomed-before", "doomed-after", "moved-before", "moved-after"})
            QVERIFY(QFile::rename(_folder.filePath(QString::fromLatin1(mode + '-' + name)),
                                  QDir(folder).filePath(QString::fromLatin1(name))));
        QFile::copy(existing, QDir(folder).filePath(QStringLiteral("existing.txt")));
        // The order of the arguments is the one runProbes() reads from argv[3] on. The token is
        // passed once more as the child's input.
        _probes[mode] = runLockedChild({QStringLiteral("probe"), QString::fromLatin1(mode), folder,
                                        QDir(folder).filePath(QStringLiteral("existing.txt")),
                                        QString::fromLatin1(_token), fontFile},
                                       _token);
    }
    for (const char* render : {"warm", "cold", "confined"}) {
        // This child could only report that it cannot confine, and the check of "locked" below
        // would then fail.
        if (qstrcmp(render, "confined") == 0 && !_canConfine)
            continue;
        _renders[render] = runLockedChild({QStringLiteral("render"), _pdfPath, QString::fromLatin1(render)});
    }
    // A child that was not locked down or did not get to its end fails here once, instead of in
    // dozens of rows with missing keys.
    for (const auto& reported : _probes.values() + _renders.values()) {
        QCOMPARE(reported.value("locked"), QByteArray("1"));
        QCOMPARE(reported.value("done"), QByteArray("1"));
    }
    const QMap<QByteArray, QByteArray>& warm = _renders["warm"];
    qInfo("warm-up: %s ms, %s font files kept, %s not kept, qpdf module loaded: %s", warm.value("warmUp.ms").constData(),
          warm.value("warmUp.keptFontFiles").constData(), warm.value("warmUp.fontFilesNotKept").constData(),
          warm.value("warmUp.structureParserLoaded").constData());
#endif
}

void TestProcessLockdown::refusedAfterLockdown_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("refusal");
    for (const QByteArray& mode : modes()) {
        // The name must be that of a Probe. A misspelt one finds an empty value and fails at
        // ".before".
        const auto row = [&mode](const char* name, const char* refusal) {
            QTest::addRow("%s: %s", mode.constData(), name) << mode << QByteArray("refused.") + name << QByteArray(refusal);
        };
        row("open", "EACCES");
#ifdef SYS_open
        row("open (the older call)", "EACCES");
#endif
        row("fopen", "EACCES");
        row("open a file for writing", "EACCES");
        row("list a folder", "EACCES");
        row("create a file", "EACCES");
        row("make a folder", "EACCES");
        row("remove a file", "EACCES");
        row("rename a file", "EACCES");
        row("change the mode of a file sent", "EACCES");
        row("make a socket", "EACCES");
        row("make a network socket", "EACCES");
        row("make a socket pair", "EACCES");
        row("start a program", "EPERM");
        // The probe uses signal 0, which only checks the permission and delivers nothing.
        row("signal the parent", "EPERM");
        row("read process memory", "EPERM");
        // Does not go through the helper above because runProbes() reports this key without the
        // "refused." prefix.
        QTest::addRow("%s: replace the program", mode.constData()) << mode << QByteArray("exec") << QByteArray("EPERM");
    }
}

void TestProcessLockdown::refusedAfterLockdown()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, refusal);
    // Without this a call that never worked on this system would pass for one that the lockdown
    // refuses.
    QCOMPARE(_probes[mode].value(key + ".before"), QByteArray("ok"));
    QCOMPARE(_probes[mode].value(key + ".after"), refusal);
}

void TestProcessLockdown::readsByNameOnlyWhatTheEngineReads_data()
{
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("strict") << QByteArray("strict") << QByteArray("EACCES");
    // Without the confined child there is no report to look up, so the row is left out.
    if (_canConfine)
        QTest::newRow("confined") << QByteArray("confined") << QByteArray("ok");
}

// A system font file is read by name after the confined lockdown only; any other file, as
// above, after neither.
void TestProcessLockdown::readsByNameOnlyWhatTheEngineReads()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, after);
    QCOMPARE(_probes[mode].value("refused.read a system font by name.before"), QByteArray("ok"));
    QCOMPARE(_probes[mode].value("refused.read a system font by name.after"), after);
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
    // The names are those of keptAbilities(). There is no "before" run for them, so each has a
    // single key.
    for (const QByteArray& mode : modes())
        for (const char* name : {"shared memory", "pass a descriptor over the socket", "read a file opened before",
                                 "read the input", "start a thread", "signal itself"})
            QTest::addRow("%s: %s", mode.constData(), name) << mode << QByteArray("kept.") + name;
}

void TestProcessLockdown::keptAfterLockdown()
{
    QFETCH(QByteArray, mode);
    QFETCH(QByteArray, key);
    QCOMPARE(_probes[mode].value(key), QByteArray("ok"));
}

void TestProcessLockdown::pagesRenderAsWithoutLockdown_data()
{
    QTest::addColumn<QByteArray>("render");
    QTest::addColumn<int>("page");
    // "cold" is left out because its last page is expected to differ;
    // systemFontsAreReadFromKeptFiles() deals with it.
    for (const char* render : {"warm", "confined"}) {
        if (qstrcmp(render, "confined") == 0 && !_canConfine)
            continue;
        QTest::addRow("%s: Helvetica, built in", render) << QByteArray(render) << 0;
        QTest::addRow("%s: Times and Courier, built in", render) << QByteArray(render) << 1;
        QTest::addRow("%s: fonts found among the system's", render) << QByteArray(render) << kSystemFontPage;
    }
}

void TestProcessLockdown::pagesRenderAsWithoutLockdown()
{
    QFETCH(QByteArray, render);
    QFETCH(int, page);
    const QMap<QByteArray, QByteArray>& rendered = _renders[render];
    const QByteArray key = "page" + QByteArray::number(page);
    QCOMPARE(rendered.value("pages").toInt(), int(fixturePages().size()));
    // Every line shows its text: ink where the text is, and none anywhere else.
    const int lines = int(fixturePages()[page].size());
    // Page 0 has one band of 480 × 44 = 21120 pixels, so more than 422 of them must be dark. This
    // also catches a missing report, which toInt() turns into 0 and which the check for ink
    // elsewhere would accept.
    const int textPixels = lineBand(page, 0).width() * lineBand(page, 0).height() * lines;
    QVERIFY2(rendered.value(key + ".inkInText").toInt() > textPixels / 50, rendered.value(key + ".inkInText"));
    QCOMPARE(rendered.value(key + ".inkElsewhere").toInt(), 0);
    // The reference has to meet the same rule, or the bands themselves would not fit the text.
    QCOMPARE(_referenceInk[page].elsewhere, 0);
    // And the very pixels drawn without the lockdown.
    QCOMPARE(rendered.value(key + ".hash"), _referenceHashes[page]);
}

void TestProcessLockdown::systemFontsAreReadFromKeptFiles()
{
    const QMap<QByteArray, QByteArray>& warm = _renders["warm"];
    const QMap<QByteArray, QByteArray>& cold = _renders["cold"];
    QVERIFY(warm.value("warmUp.keptFontFiles").toInt() > 0);
    // A file that was not kept could not be opened by name after the strict lockdown, so a font
    // could go missing unnoticed.
    QCOMPARE(warm.value("warmUp.fontFilesNotKept").toInt(), 0);
    // The fixture's last page needs the system's fonts: locked down strictly without the
    // warm-up, the PDF module finds none and draws it otherwise, while its own standard fonts
    // still match.
    QCOMPARE(cold.value("page0.hash"), _referenceHashes[0]);
    QVERIFY(cold.value("page" + QByteArray::number(kSystemFontPage) + ".hash") != _referenceHashes[kSystemFontPage]);
    // With it, the font files it picked were served from the descriptors kept open.
    QVERIFY(warm.value("keptFontFileOpens").toInt() > 0);
    // Nothing was kept without the warm-up, so nothing can be served from there.
    QCOMPARE(cold.value("keptFontFileOpens").toInt(), 0);
    // Confined, it reads them itself when it needs them, and keeps none.
    if (_canConfine)
        QCOMPARE(_renders["confined"].value("keptFontFileOpens").toInt(), 0);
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

int main(int argc, char* argv[])
{
#ifdef __linux__
    // Decided before the application object below is made, since runChild() makes its own and a
    // process may have only one.
    if (argc >= 3 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);
#endif
    QCoreApplication application(argc, argv);
    TestProcessLockdown test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_process_lockdown.moc"
