#pragma once

#include <QByteArray>
#include <QString>

// A file's path as the system names it is a string of bytes, not always valid UTF-8; the
// program carries paths as text. Valid UTF-8 reads as the characters it encodes; every byte
// that is not part of a valid sequence reads as the lone surrogate U+DC80 to U+DCFF standing
// for it (0x80 to 0xFF), which no valid UTF-8 decodes to. The text turns back into exactly
// the bytes it was read from, so a name the toolkit would read with replacement characters
// still opens. Use these, never the toolkit's own name conversion, wherever a path the user
// gave reaches a call on the file system.

// The text for the path `bytes` names.
QString pathFromNativeBytes(const QByteArray& bytes);

// The bytes of the path `path` names: those it was read from by pathFromNativeBytes. Any
// other lone surrogate (no bytes stand behind it) is written as U+FFFD.
QByteArray nativeBytesOfPath(const QString& path);

// `path` for showing: each byte that was not valid UTF-8 as a replacement character.
QString displayablePath(const QString& path);

// The working folder, read without loss.
QString currentFolderPath();

// `path` made absolute against the working folder and cleaned of "." and ".." steps, without
// loss (the toolkit's own absolute paths read a name through its lossy conversion).
QString absoluteNativePath(const QString& path);
