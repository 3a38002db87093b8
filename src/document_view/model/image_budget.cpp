#include "document_view/model/image_budget.h"

#include <QLineF>
#include <algorithm>

QList<int> imagesToRelease(const QList<HeldPageImage>& images, qint64 byteLimit)
{
    qint64 total = 0;
    for (const HeldPageImage& image : images)
        total += image.byteSize;
    if (total <= byteLimit)
        return {};

    QList<int> candidates;
    for (int i = 0; i < images.size(); ++i) {
        if (!images[i].inCacheArea)
            candidates.append(i);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [&images](int a, int b) {
        return images[a].distanceToCurrentPage > images[b].distanceToCurrentPage;
    });

    QList<int> released;
    for (int index : candidates) {
        if (total <= byteLimit)
            break;
        released.append(index);
        total -= images[index].byteSize;
    }
    return released;
}

double pageCentreDistance(const DocumentLayout& layout, int pageIndex, int otherPageIndex)
{
    if (!layout.isValidPageIndex(pageIndex) || !layout.isValidPageIndex(otherPageIndex))
        return 0.0;
    return QLineF(layout.pageRect(pageIndex).center(), layout.pageRect(otherPageIndex).center()).length();
}
