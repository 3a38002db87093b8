/*
 * Follows each block from being lent, through its image's release, to being handed back. The
 * helper number separates equal block numbers of successive helpers.
 */
#include "engine/client/lent_image_blocks.h"

#include <algorithm>
#include <utility>

void LentImageBlocks::helperChanged()
{
    ++_helper;
    _held.clear();
    _everLent.clear();
    _toHandBack.clear();
}

bool LentImageBlocks::lend(quint64 block)
{
    if (block == 0)
        return true;
    _everLent.insert(block);
    return _held.insert(block).second;
}

void LentImageBlocks::released(quint64 helper, quint64 block)
{
    if (helper != _helper || !_held.contains(block)
        || std::find(_toHandBack.begin(), _toHandBack.end(), block) != _toHandBack.end())
        return;
    _toHandBack.push_back(block);
}

std::vector<quint64> LentImageBlocks::takeHandBacks()
{
    // Until this point a released block still counts as held, so lending it again before the
    // hand-back fails.
    for (quint64 block : _toHandBack)
        _held.erase(block);
    return std::exchange(_toHandBack, {});
}
