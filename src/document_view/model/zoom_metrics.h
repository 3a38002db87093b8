#pragma once

#include "document_view/model/document_layout.h"

#include <QSizeF>
#include <algorithm>
#include <optional>

// The zooms that depend on the view's size and the page in view.
class ZoomMetrics {
public:
    static constexpr double kMaximumZoom = 8.0;

    // Before a layout exists, and for a document without pages: cover zoom 1.0, no page-fit zoom.
    ZoomMetrics() = default;
    ZoomMetrics(double coverZoom, std::optional<double> pageFitZoom) : _coverZoom(coverZoom), _pageFitZoom(pageFitZoom)
    {}

    // `pageNumber` (1-based) is the current page, or the go-to target while there is no current
    // page; without one there is no page-fit zoom. A number outside the document is taken as the
    // nearest page.
    static ZoomMetrics compute(const DocumentLayout& layout, QSizeF viewSize, std::optional<int> pageNumber);

    // The zoom at which the document covers the view in both directions.
    double coverZoom() const { return _coverZoom; }
    // The zoom at which the whole page with its margins fits the view; absent when unknown or not above 0.
    std::optional<double> pageFitZoom() const { return _pageFitZoom; }
    // The lower limit of pointer zooming: the smaller of cover and page-fit zoom.
    double minimumZoom() const { return _pageFitZoom ? std::min(_coverZoom, *_pageFitZoom) : _coverZoom; }

private:
    double _coverZoom = 1.0;
    std::optional<double> _pageFitZoom;
};
