/*
 * Gives the tests sample page sizes, ready-made layouts and comparisons with a tolerance, so that
 * they can check zooms and positions against hand-worked figures. The layout helpers turn a page
 * count and a size into a DocumentLayout. The COMPARE macros expand inside the calling test and so
 * return from it on a failure, while compareZoomLists is a function and can return only from
 * itself.
 */
#pragma once

#include "document_view/model/document_layout.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QTest>
#include <cmath>
#include <limits>

// Zooms and lengths in the worked examples are given to 4 decimals.
constexpr double kZoomTolerance = 5e-5;
// Positions in document units or pixels given to 1 decimal.
constexpr double kPositionTolerance = 0.05;

// Stands for "none" in test tables that hold optional page numbers.
constexpr int kNoPage = std::numeric_limits<int>::min();

inline const QSizeF kPortraitA4(595, 842);
inline const QSizeF kLandscapeA4(842, 595);
inline const QSizeF kExampleView(1000, 800);

inline DocumentLayout uniformLayout(int pageCount, QSizeF pageSize)
{
    QList<PageSizeEntry> pages;
    for (int i = 0; i < pageCount; ++i)
        pages.append({pageSize, true});
    return DocumentLayout(pages);
}

// Ten portrait A4 pages: 611 × 8508 units; page i (0-based) starts at 8 + 850·i.
inline DocumentLayout tenPortraitPages()
{
    return uniformLayout(10, kPortraitA4);
}

// With a margin of 8 on each side this document is 858 × 611 units, the portrait page's measures
// swapped.
inline DocumentLayout oneLandscapePage()
{
    return uniformLayout(1, kLandscapeA4);
}

// Five decimals are one more than the examples carry, so a failure message can show a difference
// just over the tolerance.
inline QString describeList(const QList<double>& values)
{
    QStringList parts;
    for (double value : values)
        parts.append(QString::number(value, 'f', 5));
    return parts.join(", ");
}

// The test is written as "not within" so that a NaN, for which every comparison is false, fails
// too. Each value is evaluated once. The do-while makes the macro a single statement, which lets
// it follow an if without braces.
#define COMPARE_NEAR(actual, expected, tolerance)                                                                      \
    do {                                                                                                               \
        const double actualValue_ = (actual);                                                                          \
        const double expectedValue_ = (expected);                                                                      \
        if (!(std::abs(actualValue_ - expectedValue_) <= (tolerance))) {                                               \
            QFAIL(qPrintable(QStringLiteral("%1 is %2, expected %3 (± %4)")                                            \
                                 .arg(QStringLiteral(#actual))                                                         \
                                 .arg(actualValue_, 0, 'f', 6)                                                         \
                                 .arg(expectedValue_, 0, 'f', 6)                                                       \
                                 .arg(tolerance)));                                                                    \
        }                                                                                                              \
    } while (false)

#define COMPARE_ZOOM(actual, expected) COMPARE_NEAR(actual, expected, kZoomTolerance)
#define COMPARE_POSITION(actual, expected) COMPARE_NEAR(actual, expected, kPositionTolerance)

inline void compareZoomLists(const QList<double>& actual, const QList<double>& expected)
{
    // Must come before the loop, which uses the indexes of one list on both.
    QVERIFY2(actual.size() == expected.size(),
             qPrintable(QStringLiteral("got [%1], expected [%2]").arg(describeList(actual), describeList(expected))));
    for (qsizetype i = 0; i < actual.size(); ++i) {
        QVERIFY2(
            std::abs(actual[i] - expected[i]) <= kZoomTolerance,
            qPrintable(QStringLiteral("got [%1], expected [%2]").arg(describeList(actual), describeList(expected))));
    }
}
