/*
 * Splits the filter at commas and matches by case-sensitive substring; empty pieces are dropped,
 * so "a,,b" doesn't accept every name.
 */
#include "name_filter.h"

#include <algorithm>

NameFilter::NameFilter(const QString& commaSeparated)
    : _texts(commaSeparated.split(QLatin1Char(','), Qt::SkipEmptyParts))
{}

bool NameFilter::accepts(const QString& name) const
{
    return _texts.isEmpty()
           || std::any_of(_texts.cbegin(), _texts.cend(), [&](const QString& text) { return name.contains(text); });
}
