#pragma once

#include "theme/theme.h"

#include <QWidget>
#include <functional>

class QLabel;

struct PdfSidebarInputs {
    qint64 pageCount = 0;
    qint64 currentPage = 1;
    bool isDark = false;
};

// The page list at the left of the document region.
class PdfSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;

    explicit PdfSidebar(QWidget* parent = nullptr);
    void rebuild(const PdfSidebarInputs& inputs, std::function<void(qint64)> onPageSelected, const Theme& theme);

private:
    QLabel* _summary;
    std::function<void(qint64)> _onPageSelected;
};
