/*
 * Makes shared-memory blocks, maps them and wraps the mapped bytes in QImages. The drawing side
 * gets either one image over a block of its own or a PdfSharedMemory it can draw into repeatedly;
 * the showing side goes through mapSharedImage, which checks the descriptor before mapping it
 * read-only. A single image's mapping goes with its last copy, while PdfSharedMemory owns its
 * mapping and its images merely borrow it. A block is sealed before it is handed over, since
 * mapSharedImage refuses one without the shrink seal where seals exist.
 */
#include "engine/protocol/pdf_shared_image.h"

#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

UniqueFd makeBlock(qsizetype bytes)
{
#ifdef __linux__
    // MFD_ALLOW_SEALING is needed for sealSize later: a memfd made without it accepts no further
    // seals.
    UniqueFd block(::memfd_create("orvalis-page-image", MFD_CLOEXEC | MFD_ALLOW_SEALING));
#else
    // A named block, unlinked at once: only its descriptor reaches it afterwards.
    UniqueFd block;
    for (int attempt = 0; attempt < 8 && !block.isValid(); ++attempt) {
        const QByteArray name = "/orvalis-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // O_EXCL makes a name already in use fail instead of opening that block; the next attempt
        // draws another name.
        block.reset(::shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL, 0600));
        if (block.isValid())
            ::shm_unlink(name.constData());
    }
#endif
    // A new block is zero bytes long and touching a mapping past its end would fault, so it gets
    // its length before it is mapped or sealed.
    if (!block.isValid() || ::ftruncate(block.get(), off_t(bytes)) != 0)
        return {};
    return block;
}

struct Mapping {
    void* memory = nullptr;
    size_t bytes = 0;
    std::function<void()> released;
};

// QImage calls this when its last copy goes. `released` runs after munmap, so that whoever it
// tells finds the mapping gone, and before the delete, because it lives in the Mapping.
void unmap(void* memory)
{
    auto* mapping = static_cast<Mapping*>(memory);
    ::munmap(mapping->memory, mapping->bytes);
    if (mapping->released)
        mapping->released();
    delete mapping;
}

QImage imageOverMapping(void* memory, size_t bytes, const pdf_helper_protocol::ImageLayout& layout, bool writable,
                        std::function<void()> released = {})
{
    auto* mapping = new Mapping{memory, bytes, std::move(released)};
    if (writable)
        return QImage(static_cast<uchar*>(memory), layout.size.width(), layout.size.height(), layout.bytesPerLine,
                      QImage::Format_ARGB32_Premultiplied, unmap, mapping);
    // The const pointer makes the pixels read-only to QImage: a write detaches to ordinary memory
    // first instead of faulting on the PROT_READ mapping.
    return QImage(static_cast<const uchar*>(memory), layout.size.width(), layout.size.height(), layout.bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, unmap, mapping);
}

bool isSealed(int block)
{
#ifdef F_GET_SEALS
    const int seals = ::fcntl(block, F_GET_SEALS);
    // Growth is not checked, as it takes no pages from a mapping. A descriptor that supports no
    // seals gives -1 and is refused.
    return seals >= 0 && (seals & F_SEAL_SHRINK);
#else
    Q_UNUSED(block);
    return true;
#endif
}

// Makes the block's size final (it can no longer shrink or grow, where the system allows it to
// say so). Not its contents: see the header.
void sealSize(int block)
{
#ifdef F_ADD_SEALS
    ::fcntl(block, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
#else
    Q_UNUSED(block);
#endif
}

}  // namespace

std::optional<PdfSharedImageBlock> makeSharedImageBlock(QSize size)
{
    if (size.isEmpty() || size.width() > pdf_helper_protocol::kMaximumImageSide
        || size.height() > pdf_helper_protocol::kMaximumImageSide)
        return std::nullopt;
    // Lines are packed without padding: 100 pixels wide gives 400 bytes a line.
    const pdf_helper_protocol::ImageLayout layout{size, qsizetype(size.width()) * 4};
    const size_t bytes = size_t(layout.byteCount());
    UniqueFd block = makeBlock(qsizetype(bytes));
    if (!block.isValid())
        return std::nullopt;
    void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, block.get(), 0);
    if (memory == MAP_FAILED)
        return std::nullopt;
    return PdfSharedImageBlock{imageOverMapping(memory, bytes, layout, true), std::move(block), layout};
}

void sealSharedImageBlock(PdfSharedImageBlock& block)
{
    sealSize(block.block.get());
}

std::optional<PdfSharedMemory> PdfSharedMemory::make(qsizetype bytes)
{
    if (bytes <= 0)
        return std::nullopt;
    UniqueFd block = makeBlock(bytes);
    if (!block.isValid())
        return std::nullopt;
    sealSize(block.get());
    void* memory = ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, block.get(), 0);
    if (memory == MAP_FAILED)
        return std::nullopt;
    return PdfSharedMemory(std::move(block), memory, bytes);
}

PdfSharedMemory::PdfSharedMemory(UniqueFd block, void* memory, qsizetype bytes)
    : _block(std::move(block)),
      _memory(memory),
      _bytes(bytes)
{}

// The source is left with a null mapping, so its destructor does not unmap memory this object now
// owns.
PdfSharedMemory::PdfSharedMemory(PdfSharedMemory&& other) noexcept
    : _block(std::move(other._block)),
      _memory(std::exchange(other._memory, nullptr)),
      _bytes(std::exchange(other._bytes, 0))
{}

PdfSharedMemory& PdfSharedMemory::operator=(PdfSharedMemory&& other) noexcept
{
    if (this != &other) {
        if (_memory)
            ::munmap(_memory, size_t(_bytes));
        _block = std::move(other._block);
        _memory = std::exchange(other._memory, nullptr);
        _bytes = std::exchange(other._bytes, 0);
    }
    return *this;
}

PdfSharedMemory::~PdfSharedMemory()
{
    if (_memory)
        ::munmap(_memory, size_t(_bytes));
}

QImage PdfSharedMemory::imageOver(QSize size, pdf_helper_protocol::ImageLayout& layout) const
{
    layout = pdf_helper_protocol::ImageLayout{size, qsizetype(size.width()) * 4};
    if (size.isEmpty() || layout.byteCount() > _bytes)
        return {};
    // No cleanup: the block keeps its mapping for the next image.
    return QImage(static_cast<uchar*>(_memory), size.width(), size.height(), layout.bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied);
}

UniqueFd PdfSharedMemory::duplicateDescriptor() const
{
    return UniqueFd(::fcntl(_block.get(), F_DUPFD_CLOEXEC, 0));
}

QImage mapSharedImage(const UniqueFd& block, const pdf_helper_protocol::ImageLayout& layout,
                      std::function<void()> released)
{
    struct stat status {};
    // A padded line is accepted, a short one is not: 100 pixels need at least 400 bytes. The block
    // may be larger than the image, as one kept for reuse can hold a smaller page. `released` is
    // not called when one of these checks fails.
    if (!block.isValid() || layout.size.isEmpty() || layout.bytesPerLine < qsizetype(layout.size.width()) * 4
        || ::fstat(block.get(), &status) != 0 || qint64(status.st_size) < qint64(layout.byteCount())
        || !isSealed(block.get()))
        return {};
    const size_t bytes = size_t(layout.byteCount());
    void* memory = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, block.get(), 0);
    if (memory == MAP_FAILED)
        return {};
    return imageOverMapping(memory, bytes, layout, false, std::move(released));
}
