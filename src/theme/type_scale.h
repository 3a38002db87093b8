#pragma once

#include <QFont>
#include <QString>

// One style of the Material 3 type scale. Sizes are logical pixels.
struct TextStyle {
    qreal size = 14;
    qreal lineHeight = 20;
    int weight = 400;  // CSS-like weight, 100..900
    qreal letterSpacing = 0;

    TextStyle withSize(qreal newSize) const;
    TextStyle withWeight(int newWeight) const;
    TextStyle withLetterSpacing(qreal spacing) const;
    // A QFont for this style in the given family (with the platform's sans-serif as fallback).
    QFont font(const QString& family) const;
};

// Maps a CSS-like weight (100..900) onto QFont::Weight.
QFont::Weight qtFontWeight(int cssWeight);

struct TypeScale {
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
    TextStyle labelSmall;

    static TypeScale material3();
};
