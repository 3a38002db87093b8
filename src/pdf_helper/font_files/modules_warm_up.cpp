#include "pdf_helper/font_files/modules_warm_up.h"

#include "pdf_helper/startup/pdf_module_start.h"

#include "engine/helper/pdf_file_bytes.h"
#include "engine/helper/pdf_page_renderer.h"
#include "engine/helper/pdf_structure_parser_module.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPdfDocument>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#if defined(__linux__) && defined(__GLIBC__)
#define ORVALIS_KEEPS_FONT_FILES 1
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#endif

#ifdef ORVALIS_KEEPS_FONT_FILES

// The PDF module lists the system fonts once, opening each file to read its names, and later
// opens the file of a font it substitutes by name again, each time a document needs it, with
// fopen. The program defines fopen and fopen64 itself (below): the dynamic linker binds the
// libraries' calls to the program's definitions first. While the warm-up draws, every regular
// file opened for reading is kept open on a descriptor of its own; afterwards an open of
// exactly such a name for reading is served from that descriptor, reading with pread at a
// position of its own, so no two opens of a file share one. Other names and modes go to the
// C library's functions.
namespace {

// Kept descriptors start here, above the numbers select() can watch (FD_SETSIZE), so the
// helper's own descriptors stay low.
constexpr int keptDescriptorBase = 1024;
// A desktop has from a few hundred to a few thousand font files.
constexpr int mostKeptFiles = 4096;

struct KeptFontFiles {
    std::mutex mutex;
    bool recording = false;
    int base = keptDescriptorBase;
    int limit = 0;
    int notKept = 0;
    std::unordered_map<std::string, int> descriptors;
    std::atomic<int> opens{0};
};

// Never destroyed: the C library's functions may be called until the very end of the run.
KeptFontFiles& keptFiles()
{
    static KeptFontFiles* const files = new KeptFontFiles;
    return *files;
}

bool isForReadingOnly(const char* mode)
{
    return mode && mode[0] == 'r' && !std::strchr(mode, '+');
}

// One open of a kept file: the descriptor is shared, the position is not.
struct KeptFileStream {
    int descriptor;
    off64_t position = 0;
};

ssize_t readKept(void* cookie, char* data, size_t size)
{
    auto* stream = static_cast<KeptFileStream*>(cookie);
    ssize_t count;
    do {
        count = pread64(stream->descriptor, data, size, stream->position);
    } while (count < 0 && errno == EINTR);
    if (count > 0)
        stream->position += count;
    return count;
}

int seekKept(void* cookie, off64_t* offset, int whence)
{
    auto* stream = static_cast<KeptFileStream*>(cookie);
    off64_t from = 0;
    if (whence == SEEK_CUR) {
        from = stream->position;
    } else if (whence == SEEK_END) {
        struct stat64 status;
        if (fstat64(stream->descriptor, &status) != 0)
            return -1;
        from = status.st_size;
    } else if (whence != SEEK_SET) {
        errno = EINVAL;
        return -1;
    }
    if ((*offset < 0 && from + *offset < 0) || (*offset > 0 && from > LLONG_MAX - *offset)) {
        errno = EINVAL;
        return -1;
    }
    stream->position = from + *offset;
    *offset = stream->position;
    return 0;
}

int closeKept(void* cookie)
{
    delete static_cast<KeptFileStream*>(cookie);
    return 0;
}

FILE* openKept(const char* path, const char* mode)
{
    KeptFontFiles& files = keptFiles();
    int descriptor;
    {
        std::lock_guard lock(files.mutex);
        const auto kept = files.descriptors.find(path);
        if (kept == files.descriptors.end())
            return nullptr;
        descriptor = kept->second;
    }
    auto* stream = new KeptFileStream{descriptor};
    FILE* file = fopencookie(stream, mode, cookie_io_functions_t{readKept, nullptr, seekKept, closeKept});
    if (!file) {
        delete stream;
        return nullptr;
    }
    ++files.opens;
    return file;
}

// While recording, keeps a descriptor of the regular file just opened at `path`.
void keepIfRecording(const char* path, int descriptor)
{
    KeptFontFiles& files = keptFiles();
    std::lock_guard lock(files.mutex);
    if (!files.recording || files.descriptors.count(path))
        return;
    struct stat64 status;
    if (fstat64(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return;
    if (int(files.descriptors.size()) >= files.limit) {
        ++files.notKept;
        return;
    }
    const int kept = fcntl(descriptor, F_DUPFD_CLOEXEC, files.base);
    if (kept < 0) {
        ++files.notKept;
        return;
    }
    files.descriptors.emplace(path, kept);
}

using OpenFunction = FILE* (*)(const char*, const char*);

FILE* openFile(const char* path, const char* mode, const char* nextName, std::atomic<OpenFunction>& next)
{
    const bool reading = path && isForReadingOnly(mode);
    if (reading)
        if (FILE* kept = openKept(path, mode))
            return kept;
    OpenFunction open = next.load(std::memory_order_relaxed);
    if (!open) {
        open = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, nextName));
        if (!open) {
            errno = ENOSYS;
            return nullptr;
        }
        next.store(open, std::memory_order_relaxed);
    }
    FILE* file = open(path, mode);
    if (file && reading) {
        const int error = errno;
        keepIfRecording(path, fileno(file));
        errno = error;
    }
    return file;
}

std::atomic<OpenFunction> nextFopen{nullptr};
std::atomic<OpenFunction> nextFopen64{nullptr};

// Where the descriptor limit allows it, kept descriptors go above select()'s range, and the
// soft limit is raised (up to the hard one) to make room; otherwise they take at most half of it.
void prepareToKeep(KeptFontFiles& files)
{
    rlimit limits{};
    if (getrlimit(RLIMIT_NOFILE, &limits) != 0)
        return;
    const rlim_t wanted = rlim_t(keptDescriptorBase) + rlim_t(mostKeptFiles);
    if (limits.rlim_cur != RLIM_INFINITY && limits.rlim_cur < wanted && limits.rlim_cur < limits.rlim_max) {
        rlimit raised = limits;
        raised.rlim_cur = limits.rlim_max == RLIM_INFINITY ? wanted : std::min(limits.rlim_max, wanted);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limits = raised;
    }
    const qint64 soft =
        limits.rlim_cur == RLIM_INFINITY ? qint64(INT_MAX) : qint64(std::min<rlim_t>(limits.rlim_cur, INT_MAX));
    std::lock_guard lock(files.mutex);
    if (soft >= keptDescriptorBase + 256) {
        files.base = keptDescriptorBase;
        files.limit = int(std::min<qint64>(mostKeptFiles, soft - keptDescriptorBase));
    } else {
        files.base = 0;
        files.limit = int(soft / 2);
    }
}

void startKeeping()
{
    KeptFontFiles& files = keptFiles();
    prepareToKeep(files);
    std::lock_guard lock(files.mutex);
    files.recording = true;
}

void stopKeeping(ModulesWarmUp& warmUp)
{
    KeptFontFiles& files = keptFiles();
    std::lock_guard lock(files.mutex);
    files.recording = false;
    warmUp.keptFontFiles = int(files.descriptors.size());
    warmUp.fontFilesNotKept = files.notKept;
}

}  // namespace

// The names the libraries link to, whatever the headers map fopen to.
extern "C" __attribute__((visibility("default"))) FILE* orvalisServedFopen(const char* path,
                                                                           const char* mode) __asm__("fopen");
extern "C" __attribute__((visibility("default"))) FILE* orvalisServedFopen64(const char* path,
                                                                             const char* mode) __asm__("fopen64");

FILE* orvalisServedFopen(const char* path, const char* mode)
{
    return openFile(path, mode, "fopen", nextFopen);
}

FILE* orvalisServedFopen64(const char* path, const char* mode)
{
    return openFile(path, mode, "fopen64", nextFopen64);
}

int keptFontFileOpens()
{
    return keptFiles().opens.load();
}

#else

namespace {
void startKeeping()
{}
void stopKeeping(ModulesWarmUp&)
{}
}  // namespace

int keptFontFileOpens()
{
    return 0;
}

#endif

namespace {

class BytesSource final : public PdfByteSource {
public:
    explicit BytesSource(const QByteArray& bytes) : _bytes(bytes) {}
    int64_t size() const override { return _bytes.size(); }
    int64_t readAt(int64_t offset, char* data, int64_t length) const override
    {
        if (offset < 0 || offset >= _bytes.size() || length <= 0)
            return 0;
        const int64_t count = std::min<int64_t>(length, _bytes.size() - offset);
        std::memcpy(data, _bytes.constData() + offset, size_t(count));
        return count;
    }

private:
    const QByteArray& _bytes;
};

// One 120 x 80 point page with a line in each of the standard fonts the PDF module draws
// from its own data, and one in a TrueType font it looks for among the system's fonts; none
// is embedded.
QByteArray warmUpPdf()
{
    return pdf_file_bytes::file({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one object written in two lines
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 120 80] /Contents 4 0 R"
        " /Resources << /Font << /F1 5 0 R /F2 6 0 R /F3 7 0 R /F4 8 0 R >> >> >>",
        pdf_file_bytes::stream("BT /F1 12 Tf 6 62 Td (Aa) Tj ET BT /F2 12 Tf 6 44 Td (Aa) Tj ET"
                               " BT /F3 12 Tf 6 26 Td (Aa) Tj ET BT /F4 12 Tf 6 8 Td (Aa) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
        "<< /Type /Font /Subtype /TrueType /BaseFont /Arial,Italic >>",
    });
}

bool warmUpStructureParser(const QByteArray& bytes)
{
    const PdfStructureParserFactory open = structureParserFactory();
    if (!open)
        return false;
    const BytesSource source(bytes);
    std::unique_ptr<PdfStructureParser> parser(open(&source, "warm-up"));
    if (!parser)
        return true;
    parser->permissions();
    std::optional<PdfParsedPage> page;
    for (int steps = 0; steps < 16 && parser->step(page) != PdfStructureParser::Step::End; ++steps) {}
    return true;
}

}  // namespace

ModulesWarmUp warmUpModulesBeforeLockdown()
{
    QElapsedTimer timer;
    timer.start();
    ModulesWarmUp warmUp;
    QByteArray bytes = warmUpPdf();
    warmUp.structureParserLoaded = warmUpStructureParser(bytes);
    startPdfModuleBeforeLockdown();

    startKeeping();
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        const QSize pageImageSize(120, 80);
        renderPdfPage(document, 0, pageImageSize, QRect());
        // A part of the page: the renderer measures how the module scales parts, once.
        renderPdfPage(document, 0, pageImageSize, QRect(QPoint(0, 0), pageImageSize / 2));
    }
    stopKeeping(warmUp);
    warmUp.elapsedNs = timer.nsecsElapsed();
    return warmUp;
}
