#pragma once

#include <QString>
#include <QStringList>

// Which parts of the benchmark run: those whose name contains one of the comma-separated texts
// given with --only, or all of them when none was given.
class NameFilter {
public:
    NameFilter() = default;
    explicit NameFilter(const QString& commaSeparated);

    bool accepts(const QString& name) const;

private:
    QStringList _texts;
};
