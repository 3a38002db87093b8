#pragma once

#include <QString>

// The toolkit reads a name that is not valid UTF-8 with replacement characters, and its open-file
// dialog hands back the path as it read it: a path of no file. The file meant is found again one
// step at a time: a step that names nothing is the one entry of its folder that the toolkit reads
// as that step. `chosen` itself when it names a file, or when a step cannot be told for certain
// (no entry or more than one reads as it).
QString recoverLossyPath(const QString& chosen);
