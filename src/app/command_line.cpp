/*
 * Turns the program's raw arguments into a decision for the caller: run, perhaps with one file, or
 * end with a text to print. commandLineArguments converts the bytes, and parseCommandLine reads
 * the resulting list from left to right. The first help, version or faulty argument settles the
 * result, so `a.pdf -h` gives the help but `a.pdf b.pdf -h` an error. Nothing is printed here; the
 * text travels in the result.
 */
#include "app/command_line.h"

#include "build_settings/build_config.h"

#include "platform/native_path.h"

namespace {
QString usage()
{
    return QStringLiteral("Usage: orvalis-viewer [options] [file.pdf]\n"
                          "Orvalis Viewer, a PDF reader.\n\n"
                          "Options:\n"
                          "  -h, --help     Show this help and exit.\n"
                          "  -v, --version  Show the version and exit.\n\n"
                          "Arguments:\n"
                          "  file.pdf       A PDF file to open at start.\n");
}
}  // namespace

QStringList commandLineArguments(int argc, const char* const argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << pathFromNativeBytes(QByteArray(argv[i]));
    return arguments;
}

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine result;
    bool optionsEnded = false;
    // Entry 0 is the program's name; with nothing after it the default result, Run without a file,
    // is returned.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == QLatin1String("--")) {
            // From here on a leading dash is part of a name: `-- -h` opens a file called -h.
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (argument == QLatin1String("-h") || argument == QLatin1String("--help"))) {
            return {CommandLine::Action::PrintAndExit, std::nullopt, usage()};
        }
        if (!optionsEnded && (argument == QLatin1String("-v") || argument == QLatin1String("--version"))) {
            return {CommandLine::Action::PrintAndExit, std::nullopt,
                    QStringLiteral("Orvalis Viewer %1\n").arg(QString::fromLatin1(build_config::kVersion))};
        }
        // A lone "-" is no option and falls through to be taken as a file name.
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            return {CommandLine::Action::Fail, std::nullopt,
                    QStringLiteral("orvalis-viewer: unknown option '%1'\n\n").arg(argument) + usage()};
        }
        if (result.filePath) {
            return {CommandLine::Action::Fail, std::nullopt,
                    QStringLiteral("orvalis-viewer: only one file can be opened at a time\n\n") + usage()};
        }
        result.filePath = absoluteNativePath(argument);
    }
    return result;
}
