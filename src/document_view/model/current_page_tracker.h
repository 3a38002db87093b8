#pragma once

#include "document_view/model/document_layout.h"

#include <QList>
#include <QRectF>
#include <optional>

// For every page (0-based), the share of its height that lies inside `visibleArea`, 0 … 1. Pages
// follow each other down one column, so they are judged along it, however wide the document is.
// A page without height counts as not visible.
QList<double> visibleFractions(const DocumentLayout& layout, const QRectF& visibleArea);

// Decides which page is the current one as the visible area changes. It keeps the current page, the
// page a page move is heading for (the go-to target) and the position-mode flag between evaluations.
// Page numbers are 1-based.
class CurrentPageTracker {
public:
    std::optional<int> currentPage() const { return _currentPage; }
    std::optional<int> goToTarget() const { return _goToTarget; }
    bool positionMode() const { return _positionMode; }

    // Forgets everything, as for a new document.
    void reset();
    // Sets the current page directly (the first display, the end of a page move).
    // Returns true when it changed.
    bool setCurrentPage(int pageNumber);
    void setGoToTarget(std::optional<int> pageNumber) { _goToTarget = pageNumber; }

    // Evaluates the rule for the visible area; returns true when the current page changed.
    // `mayChangePage` is false for an evaluation caused by a change of view size or layout: it keeps
    // the flag and the go-to target up to date but leaves the current page alone.
    bool evaluate(const DocumentLayout& layout, const QRectF& visibleArea, bool moveRunning, bool mayChangePage = true);

private:
    void _updatePositionMode(const DocumentLayout& layout, const QList<double>& fractions);
    int _pageByPosition(const DocumentLayout& layout, const QRectF& visibleArea) const;
    int _pageByFractions(const QList<double>& fractions) const;

    std::optional<int> _currentPage;
    std::optional<int> _goToTarget;
    bool _positionMode = false;
};
