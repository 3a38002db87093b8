#pragma once

#include <QtGlobal>
#include <unordered_set>
#include <vector>

// The blocks of the helper's image pool that the program holds page images in, and which of
// them go back to the helper once the program lets their images go. A helper draws again only
// into a block handed back, so what is handed back must be that helper's: when a helper ends,
// the images of its blocks stay (their mappings keep them), and a block of the same number in
// the next helper may well hold an image shown.
class LentImageBlocks {
public:
    // Names the helper that serves, for the images it lends.
    quint64 helper() const { return _helper; }
    // Another helper serves from now on: what the one before lent is never handed back.
    void helperChanged();

    // An image in block `block` of the serving helper came (0: a block of its own, not handed
    // back). False when the program holds an image in that block still, which a helper that
    // keeps to its pool never does: it would be drawing into an image shown.
    bool lend(quint64 block);
    // Whether the serving helper lent block `block` before: an image drawn into a block reused.
    bool wasLentBefore(quint64 block) const { return _everLent.contains(block); }
    // The image in block `block`, lent by helper `helper`, is gone. The block goes back only to
    // the helper that lent it, once.
    void released(quint64 helper, quint64 block);
    // The blocks to hand back now, each once; they are no longer held from then on.
    std::vector<quint64> takeHandBacks();
    bool hasHandBacks() const { return !_toHandBack.empty(); }

private:
    quint64 _helper = 1;
    std::unordered_set<quint64> _held;
    std::unordered_set<quint64> _everLent;
    std::vector<quint64> _toHandBack;
};
