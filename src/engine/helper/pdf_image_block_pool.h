#pragma once

#include "engine/helper/image_block_plan.h"
#include "engine/protocol/pdf_shared_image.h"

#include <QSize>
#include <optional>
#include <unordered_map>

// The helper's shared-memory blocks for page images, reused as ImageBlockPlan says: an image
// is drawn into a block the program has handed back, or into a new one. The pool goes with
// the helper; a block the program still maps stays valid through the program's own mapping.
class PdfImageBlockPool {
public:
    explicit PdfImageBlockPool(ImageBlockPlan::Limits limits = {}) : _plan(limits) {}

    // A writable image of `size` over a block the program does not hold, with a descriptor of
    // the block to hand over; nullopt when none can be made. The image is over the pool's
    // mapping: it is not to be kept past the block's next lending.
    std::optional<PdfSharedImageBlock> lend(QSize size);
    // The program no longer maps `block` (or its image was never handed over): it may be drawn
    // into again. Numbers of no block lent out are ignored.
    void handBack(quint64 block);

    int blockCount() const { return int(_blocks.size()); }

private:
    ImageBlockPlan _plan;
    std::unordered_map<quint64, PdfSharedMemory> _blocks;
};
