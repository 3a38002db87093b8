#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct CommandLine {
    enum class Action { Run, PrintAndExit, Fail };
    Action action = Action::Run;
    std::optional<QString> filePath;  // absolute path of the file to open, when given
    QString output;                   // what to print for PrintAndExit and Fail
};

// `orvalis-viewer [--help] [--version] [file.pdf]`. A relative file path is made
// absolute against the current directory; it is then handed to loadPdf as it is.
CommandLine parseCommandLine(const QStringList& arguments);

// The program's arguments as text; a file's name keeps its bytes, valid UTF-8 or not
// (platform/native_path.h).
QStringList commandLineArguments(int argc, const char* const argv[]);
