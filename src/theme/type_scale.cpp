#include "theme/type_scale.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

TextStyle TextStyle::withSize(qreal newSize) const
{
    TextStyle copy = *this;
    copy.size = newSize;
    return copy;
}

TextStyle TextStyle::withWeight(int newWeight) const
{
    TextStyle copy = *this;
    copy.weight = newWeight;
    return copy;
}

TextStyle TextStyle::withLetterSpacing(qreal spacing) const
{
    TextStyle copy = *this;
    copy.letterSpacing = spacing;
    return copy;
}

QFont::Weight qtFontWeight(int cssWeight)
{
    // QFont::Weight uses the same 100..900 scale as CSS in Qt 6.
    return static_cast<QFont::Weight>(qBound(100, cssWeight, 900));
}

QFont TextStyle::font(const QString& family) const
{
    QFont font;
    const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // The colour emoji font comes before the system's fallback, which would pick a
    // monochrome symbol font for emoji such as the context menu's raised hand.
    font.setFamilies({family, fallback, QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Noto Color Emoji")});
    if (size == qRound(size)) {
        font.setPixelSize(qMax(1, qRound(size)));
    } else {
        // Pixel sizes are whole numbers in QFont; a fractional size goes through points.
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        font.setPointSizeF(size * 72.0 / dpi);
    }
    font.setWeight(qtFontWeight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

TypeScale TypeScale::material3()
{
    return TypeScale{
        {24, 32, 400, 0},     // headlineSmall
        {22, 28, 400, 0},     // titleLarge
        {16, 24, 500, 0.15},  // titleMedium
        {14, 20, 500, 0.1},   // titleSmall
        {16, 24, 400, 0.5},   // bodyLarge
        {14, 20, 400, 0.25},  // bodyMedium
        {12, 16, 400, 0.4},   // bodySmall
        {14, 20, 500, 0.1},   // labelLarge
        {12, 16, 500, 0.5},   // labelMedium
        {11, 16, 500, 0.5},   // labelSmall
    };
}
