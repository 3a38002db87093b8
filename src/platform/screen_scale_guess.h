#pragma once

#include <QByteArray>

// The device pixel ratio the toolkit will most likely give the primary screen, for work that
// starts before the toolkit can be asked (drawing page 1 while the program starts). The
// platform's usual ratio, 2 on macOS (its built-in displays are Retina) and 1 elsewhere, times
// the scale factor QT_SCALE_FACTOR asks of the toolkit. Only a guess: whoever uses it checks
// it against the screen once the toolkit runs.
double guessedDevicePixelRatio();

// The same, with `scaleFactor` standing for the value of QT_SCALE_FACTOR (empty when unset).
double guessedDevicePixelRatio(const QByteArray& scaleFactor);
