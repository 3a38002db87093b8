/*
 * Keeps page images within a byte limit from two sides: one function picks held images to drop,
 * the other picks the pages that may hold a preview. Both rank a list and then walk it while
 * counting bytes. Nothing is stored between calls, and the caller has to act on the result.
 */
#include "document_view/model/image_budget.h"

#include <QLineF>
#include <algorithm>
#include <optional>

namespace {

// The order in which images go: lower tiers first; images of pages in view never go.
std::optional<int> releaseTier(const HeldPageImage& image)
{
    if (!image.inCacheArea)
        return 0;
    if (!image.isPreview)
        return image.inView ? std::nullopt : std::optional<int>(1);
    // Tested before inView, so a preview that the plan has dropped can go even while its page
    // shows.
    if (!image.previewAllowed)
        return 2;
    return image.inView ? std::nullopt : std::optional<int>(3);
}

}  // namespace

QList<int> imagesToRelease(const QList<HeldPageImage>& images, qint64 byteLimit)
{
    qint64 total = 0;
    for (const HeldPageImage& image : images)
        total += image.byteSize;
    if (total <= byteLimit)
        return {};

    QList<int> candidates;
    for (int i = 0; i < images.size(); ++i) {
        if (releaseTier(images[i]))
            candidates.append(i);
    }
    // Candidates were filtered by releaseTier, so the dereferences below always find a value.
    std::stable_sort(candidates.begin(), candidates.end(), [&images](int a, int b) {
        const int tierA = *releaseTier(images[a]);
        const int tierB = *releaseTier(images[b]);
        if (tierA != tierB)
            return tierA < tierB;
        return images[a].distanceToCurrentPage > images[b].distanceToCurrentPage;
    });

    QList<int> released;
    for (int index : candidates) {
        // With a limit of 100 and candidates of 60, 30 and 40 in this order, the total falls from
        // 130 to 70 and the loop stops after one. If the candidates run out first, the total stays
        // above the limit.
        if (total <= byteLimit)
            break;
        released.append(index);
        total -= images[index].byteSize;
    }
    return released;
}

QSet<int> pagesAllowedAPreview(const QList<PreviewCandidate>& candidates, qint64 reservedBytes, qint64 byteLimit)
{
    QList<PreviewCandidate> ordered = candidates;
    std::stable_sort(ordered.begin(), ordered.end(), [](const PreviewCandidate& a, const PreviewCandidate& b) {
        if (a.inView != b.inView)
            return a.inView;
        return a.distanceToCurrentPage < b.distanceToCurrentPage;
    });
    qint64 left = byteLimit - reservedBytes;
    QSet<int> allowed;
    for (const PreviewCandidate& candidate : ordered) {
        // With 80 left and previews of 50, 40 and 30, the first leaves 30, the second is skipped
        // and the third fits exactly.
        if (candidate.previewBytes > left)
            continue;
        left -= candidate.previewBytes;
        allowed.insert(candidate.pageIndex);
    }
    return allowed;
}

double pageCentreDistance(const DocumentLayout& layout, int pageIndex, int otherPageIndex)
{
    // As a distanceToCurrentPage, 0 ranks a page as nearest.
    if (!layout.isValidPageIndex(pageIndex) || !layout.isValidPageIndex(otherPageIndex))
        return 0.0;
    return QLineF(layout.pageRect(pageIndex).center(), layout.pageRect(otherPageIndex).center()).length();
}
