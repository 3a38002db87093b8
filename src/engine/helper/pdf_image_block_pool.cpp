/*
 * Turns the plan's decisions about numbered blocks into real shared memory. lend asks the plan for
 * a block, erases those the plan drops, makes new memory when told to, and returns an image over
 * it with a duplicate descriptor. The plan and the map must agree on which numbers exist, so each
 * failure after a number is chosen is reported back to the plan.
 */
#include "engine/helper/pdf_image_block_pool.h"

std::optional<PdfSharedImageBlock> PdfImageBlockPool::lend(QSize size)
{
    if (size.isEmpty() || size.width() > pdf_helper_protocol::kMaximumImageSide
        || size.height() > pdf_helper_protocol::kMaximumImageSide)
        return std::nullopt;
    // Four bytes per pixel, widened to 64 bits before multiplying: 1000 x 500 pixels need 2000000
    // bytes.
    const qint64 bytes = qint64(size.width()) * 4 * size.height();
    const ImageBlockPlan::Choice choice = _plan.lend(bytes);
    using Kind = ImageBlockPlan::Choice::Kind;
    // Such a block serves one image and never enters the map, so it is not drawn into again.
    if (choice.kind == Kind::OwnBlock) {
        std::optional<PdfSharedImageBlock> own = makeSharedImageBlock(size);
        if (own)
            sealSharedImageBlock(*own);
        return own;
    }
    for (quint64 dropped : choice.dropped)
        _blocks.erase(dropped);
    if (choice.kind == Kind::Make) {
        std::optional<PdfSharedMemory> made = PdfSharedMemory::make(choice.bytes);
        if (!made) {
            _plan.forget(choice.block);
            return std::nullopt;
        }
        _blocks.insert_or_assign(choice.block, std::move(*made));
    }
    const auto found = _blocks.find(choice.block);
    if (found == _blocks.end()) {
        _plan.forget(choice.block);
        return std::nullopt;
    }
    PdfSharedImageBlock lent;
    lent.image = found->second.imageOver(size, lent.layout);
    lent.block = found->second.duplicateDescriptor();
    lent.pooledBlock = choice.block;
    // The memory itself exists here, so the number is handed back for reuse rather than forgotten
    // as above.
    if (lent.image.isNull() || !lent.block.isValid()) {
        handBack(choice.block);
        return std::nullopt;
    }
    return lent;
}

void PdfImageBlockPool::handBack(quint64 block)
{
    // A returned block can make the plan drop blocks, whose memory has to go from the map too.
    if (const std::optional<std::vector<quint64>> dropped = _plan.handBack(block))
        for (quint64 number : *dropped)
            _blocks.erase(number);
}
