#pragma once

#include <QString>

// Text as it goes on the clipboard. The PDF module marks a hyphen that ends a line, where a word
// is broken, with the Unicode non-character U+FFFE: it becomes the hyphen it stands for. Other
// non-characters (U+FDD0..U+FDEF and the last two code points of every plane), which no
// program that pastes expects in plain text, are left out. The PDF module ends lines with CR LF;
// plain text on Linux and macOS ends them with LF alone, so every CR LF, and a CR on its own,
// becomes one LF.
QString clipboardText(const QString& text);
