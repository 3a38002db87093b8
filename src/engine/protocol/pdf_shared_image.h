#pragma once

#include "engine/protocol/pdf_helper_protocol.h"
#include "platform/unique_fd.h"

#include <QImage>
#include <QSize>
#include <functional>
#include <optional>

// Page images cross from the engine's helper to the program in shared memory: the helper
// draws into a block of its own making and hands its descriptor over; the program maps the
// block read-only and shows it as it is, without a copy.
//
// The helper keeps its blocks and draws into one again once the program has let its image go
// (pdf_image_block_pool.h): a fresh block costs the system a new mapping filled page by page.
// So the blocks are sealed against shrinking and growing only, not against writing, which would
// forbid the helper's own writable mapping: the program refuses a block that can still shrink,
// as one that would fault its reads, and trusts the helper to draw only into blocks handed
// back. A helper taken over by a hostile file could change the pixels of an image shown (as
// it could draw the page wrong in the first place), never make the program fault.

// An image drawn into a shared-memory block, and the block's descriptor.
struct PdfSharedImageBlock {
    QImage image;  // 4 bytes per pixel, premultiplied ARGB, over the block's memory
    UniqueFd block;
    pdf_helper_protocol::ImageLayout layout;
    quint64 pooledBlock = 0;  // its number in the helper's pool; 0: a block of its own
};

// A writable image of `size` over a new shared-memory block; nullopt when none can be made.
std::optional<PdfSharedImageBlock> makeSharedImageBlock(QSize size);

// A shared-memory block of a final size (sealed as above), mapped writable, kept to be drawn
// into again and again.
class PdfSharedMemory {
public:
    // Nullopt when no block of `bytes` can be made.
    static std::optional<PdfSharedMemory> make(qsizetype bytes);
    PdfSharedMemory(PdfSharedMemory&& other) noexcept;
    PdfSharedMemory& operator=(PdfSharedMemory&& other) noexcept;
    ~PdfSharedMemory();

    qsizetype bytes() const { return _bytes; }
    // A writable image of `size` over the start of the block, which must hold it; the block must
    // outlive it.
    QImage imageOver(QSize size, pdf_helper_protocol::ImageLayout& layout) const;
    // Another descriptor of the block, to hand over; invalid when none can be had.
    UniqueFd duplicateDescriptor() const;

private:
    PdfSharedMemory(UniqueFd block, void* memory, qsizetype bytes);

    UniqueFd _block;
    void* _memory = nullptr;
    qsizetype _bytes = 0;
};

// Makes the block's size final (it can no longer shrink or grow, where the system allows it to
// say so) before it is handed over.
void sealSharedImageBlock(PdfSharedImageBlock& block);

// The image `layout` describes in the block `block`, mapped read-only; null when the block does
// not hold it (too small, or still resizable by its maker). `released` is called, on the thread
// that lets the image's last copy go, once the mapping is gone.
QImage mapSharedImage(const UniqueFd& block, const pdf_helper_protocol::ImageLayout& layout,
                      std::function<void()> released = {});
