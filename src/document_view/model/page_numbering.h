#pragma once

#include <concepts>

// Pages are counted two ways. A page index counts from 0: the engine, the images, the text and
// the layout use it. A page number counts from 1: what the user sees and asks for, the current
// page and the moves to a page use it. These two are the only conversions between them.
template <std::integral T>
constexpr T pageIndexOf(T pageNumber)
{
    return pageNumber - 1;
}

template <std::integral T>
constexpr T pageNumberOf(T pageIndex)
{
    return pageIndex + 1;
}
