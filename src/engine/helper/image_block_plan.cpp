/*
 * Decides which image blocks to reuse, make or drop, as bookkeeping on numbers and sizes that
 * allocates no memory itself. `lend` picks a block and `handBack` returns it to the free ones;
 * both report the numbers of blocks dropped from the plan to stay within the limits. Lent blocks
 * are never dropped to make room; only `forget` removes one.
 */
#include "engine/helper/image_block_plan.h"

#include <algorithm>
#include <bit>

qint64 ImageBlockPlan::sizeClass(qint64 bytes)
{
    if (bytes <= 4)
        return qMax<qint64>(bytes, 0);
    // A quarter of the largest power of two not above `bytes`.
    const int power = 63 - std::countl_zero(quint64(bytes));
    // Each doubling is split into four steps, so that images of nearly equal size share a class.
    // For 700 bytes the power is 9 and the step 128, giving 768; 1000 gives 1024. Sizes below 4
    // would make the shift negative, hence the early return.
    const qint64 step = qint64(1) << (power - 2);
    return (bytes + step - 1) / step * step;
}

qint64 ImageBlockPlan::totalBytes() const
{
    qint64 total = 0;
    for (const Block& block : _blocks)
        total += block.bytes;
    return total;
}

qint64 ImageBlockPlan::freeBytes() const
{
    qint64 free = 0;
    for (const Block& block : _blocks)
        if (!block.lent)
            free += block.bytes;
    return free;
}

ImageBlockPlan::Choice ImageBlockPlan::lend(qint64 bytes)
{
    Choice choice;
    choice.bytes = sizeClass(bytes);
    if (bytes < _limits.smallestPooledBytes || choice.bytes > _limits.totalBytes || _limits.blockCount < 1)
        return choice;
    // The free block of the size class handed back last: the most likely still in memory.
    Block* reused = nullptr;
    for (Block& block : _blocks)
        if (!block.lent && block.bytes == choice.bytes && (!reused || block.freedAt > reused->freedAt))
            reused = &block;
    if (reused) {
        reused->lent = true;
        choice.kind = Choice::Kind::Reuse;
        choice.block = reused->number;
        return choice;
    }
    // Room is made by dropping free blocks of other sizes, those handed back longest ago first;
    // with every block that could go lent out, the image gets a block of its own.
    std::vector<Block> kept = _blocks;
    // Free blocks come first, so the loop below can stop at the first lent one. Sorting a copy
    // leaves the plan untouched if room cannot be made.
    std::sort(kept.begin(), kept.end(),
              [](const Block& a, const Block& b) { return a.lent != b.lent ? !a.lent : a.freedAt < b.freedAt; });
    std::vector<quint64> dropped;
    qint64 keptBytes = totalBytes();
    auto next = kept.begin();
    // `kept.end() - next` counts the blocks that would stay, and one place must be left for the
    // new one. With limits of 3 blocks and 100 MiB, blocks of 40 and 30 free and 20 lent, a
    // request for 50 drops the 40: two stay, and 50 + 50 just fits.
    while ((int(kept.end() - next) >= _limits.blockCount || keptBytes + choice.bytes > _limits.totalBytes)
           && next != kept.end() && !next->lent) {
        keptBytes -= next->bytes;
        dropped.push_back(next->number);
        ++next;
    }
    if (int(kept.end() - next) >= _limits.blockCount || keptBytes + choice.bytes > _limits.totalBytes)
        return choice;
    std::erase_if(_blocks, [&dropped](const Block& block) {
        return std::find(dropped.begin(), dropped.end(), block.number) != dropped.end();
    });
    choice.kind = Choice::Kind::Make;
    // Numbers only count up, so that of a dropped block is not given to a later one.
    choice.block = _nextNumber++;
    choice.dropped = std::move(dropped);
    _blocks.push_back(Block{choice.block, choice.bytes, true, 0});
    return choice;
}

void ImageBlockPlan::forget(quint64 block)
{
    std::erase_if(_blocks, [block](const Block& kept) { return kept.number == block; });
}

std::optional<std::vector<quint64>> ImageBlockPlan::handBack(quint64 block)
{
    const auto found =
        std::find_if(_blocks.begin(), _blocks.end(), [block](const Block& kept) { return kept.number == block; });
    // Nullopt means the block is unknown or not lent out, whereas an empty list means it was taken
    // back and nothing had to go.
    if (found == _blocks.end() || !found->lent)
        return std::nullopt;
    found->lent = false;
    // A running count serves as the clock for both reuse and dropping; no real time is needed.
    found->freedAt = ++_handBacks;
    std::vector<quint64> dropped;
    // With a limit of 100 and free blocks of 60, 50 and 30, oldest first, 140 is too much;
    // dropping the 60 leaves 80. The block just handed back is the newest and goes last, but it
    // goes too if it alone exceeds the limit.
    for (qint64 free = freeBytes(); free > _limits.freeBytes;) {
        auto oldest = _blocks.end();
        for (auto kept = _blocks.begin(); kept != _blocks.end(); ++kept)
            if (!kept->lent && (oldest == _blocks.end() || kept->freedAt < oldest->freedAt))
                oldest = kept;
        // The size and number are read before the erase, which invalidates `oldest`.
        free -= oldest->bytes;
        dropped.push_back(oldest->number);
        _blocks.erase(oldest);
    }
    return dropped;
}
