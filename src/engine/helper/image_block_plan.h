#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

// Which shared-memory block each page image the helper draws goes into. Making a block costs
// the system a fresh mapping filled page by page, so blocks are kept and reused: a block the
// program has handed back is drawn into again by the next image of its size class. A block the
// program still holds is never chosen, so no image changes under it. Pure bookkeeping: the
// blocks themselves are made and unmapped by whoever follows the plan (pdf_image_block_pool.h).
class ImageBlockPlan {
public:
    struct Limits {
        // The blocks lent out are the program's page images, which the view keeps within its
        // image budget (100 MiB); the view lets the farthest go only once new ones have come,
        // so the pool holds that much and room for a few more, the largest of which (a page's
        // preview at the screen's density) take 16 MiB each.
        qint64 totalBytes = qint64(148) << 20;
        // What waits to be reused beyond that is memory the program does not show: the blocks
        // handed back longest ago go once more than this waits.
        qint64 freeBytes = qint64(48) << 20;
        int blockCount = 16;
        // Smaller images (a strip of a page, a small preview) get a block of their own: a fresh
        // one costs little, and they would take the places of the large ones.
        qint64 smallestPooledBytes = qint64(1) << 20;
    };

    struct Choice {
        enum class Kind {
            Reuse,    // `block`, handed back, is lent again
            Make,     // a new block `block` of `bytes` joins the pool, after `dropped` leave it
            OwnBlock  // the image gets a block of `bytes` of its own, not kept (no number)
        };
        Kind kind = Kind::OwnBlock;
        quint64 block = 0;
        qint64 bytes = 0;
        std::vector<quint64> dropped;  // free blocks to unmap before the new one is made
    };

    ImageBlockPlan() = default;
    explicit ImageBlockPlan(Limits limits) : _limits(limits) {}

    // The size of the block made for an image of `bytes`: rounded up to the next of 4, 5, 6 or 7
    // times a power of two, so that images a little smaller or larger share a block and at most
    // a fifth of a block goes unused.
    static qint64 sizeClass(qint64 bytes);

    // The block an image of `bytes` is drawn into, lent from now on unless it is OwnBlock.
    Choice lend(qint64 bytes);
    // A block made for a Make choice could not be made after all: the plan forgets it.
    void forget(quint64 block);
    // The program (or a render that failed) hands `block` back: the free blocks to unmap now, so
    // that no more than the limit waits (those handed back longest ago first). Nullopt when it
    // is not lent out (never made, dropped, or handed back already), which changes nothing.
    std::optional<std::vector<quint64>> handBack(quint64 block);

    int blockCount() const { return int(_blocks.size()); }
    qint64 totalBytes() const;
    qint64 freeBytes() const;

private:
    struct Block {
        quint64 number = 0;
        qint64 bytes = 0;
        bool lent = false;
        quint64 freedAt = 0;  // when it was handed back, in hand-backs so far
    };

    Limits _limits;
    std::vector<Block> _blocks;
    quint64 _nextNumber = 1;
    quint64 _handBacks = 0;
};
