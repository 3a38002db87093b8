#pragma once

#include "document_view/model/view_transform.h"

#include <QSizeF>

// Slow start, slow end: the cubic ease-in-out curve, 4t³ for the first half and its mirror image
// for the second, mapping 0 … 1 onto 0 … 1.
double easeInOutCubic(double progress);

// One move of the view from the transform shown when it starts to its target over `durationMs`.
// The zoom and the document point at the view's centre travel along the ease-in-out curve, so a
// zoom about the centre keeps the centre still and a scroll glides straight; the last frame is
// exactly the target.
class MoveAnimation {
public:
    MoveAnimation(const ViewTransform& start, const ViewTransform& target, QSizeF viewSize, int durationMs);

    const ViewTransform& start() const { return _start; }
    const ViewTransform& target() const { return _target; }
    int durationMs() const { return _durationMs; }

    // The transform to show `elapsedMs` after the move started.
    ViewTransform transformAt(double elapsedMs) const;
    bool isFinishedAt(double elapsedMs) const { return elapsedMs >= _durationMs; }

private:
    ViewTransform _start;
    ViewTransform _target;
    QSizeF _viewSize;
    int _durationMs;
};
