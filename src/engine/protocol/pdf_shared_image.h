#pragma once

#include "engine/protocol/pdf_helper_protocol.h"
#include "platform/unique_fd.h"

#include <QImage>
#include <QSize>
#include <optional>

// Page images cross from the engine's helper to the program in shared memory: the helper
// draws into a block of its own making and hands its descriptor over; the program maps the
// block read-only and shows it as it is, without a copy.

// An image drawn into a fresh shared-memory block, and the block's descriptor.
struct PdfSharedImageBlock {
    QImage image;  // 4 bytes per pixel, premultiplied ARGB, over the block's memory
    UniqueFd block;
    pdf_helper_protocol::ImageLayout layout;
};

// A writable image of `size` over a new shared-memory block; nullopt when none can be made.
std::optional<PdfSharedImageBlock> makeSharedImageBlock(QSize size);

// Makes the block's size final (it can no longer shrink or grow, where the system allows it to
// say so) before it is handed over.
void sealSharedImageBlock(PdfSharedImageBlock& block);

// The image `layout` describes in the block `block`, mapped read-only; null when the block does
// not hold it (too small, or still resizable by its maker).
QImage mapSharedImage(const UniqueFd& block, const pdf_helper_protocol::ImageLayout& layout);
