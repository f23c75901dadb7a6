// vantrel-cli COMMAND [ARGUMENTS...]
#include "cli/BurnCommand.h"
#include "cli/CheckCommand.h"
#include "cli/CliCommand.h"
#include "cli/DrivesCommand.h"
#include "cli/TagsCommand.h"
#include "cli/TerminalText.h"
#include "cli/VerifyCommand.h"
#include "cli/WriteCommand.h"
#include "platform/Identity.h"
#include "settings/RegistryStore.h"

#include <QCoreApplication>

#include <cstdio>

using vantrel::cli::CliCommand;

namespace vantrel::cli {
int runInfo(const QStringList& arguments);
int runConvert(const QStringList& arguments);
} // namespace vantrel::cli

namespace {

// Commands in the order the help lists them.
const CliCommand kCommands[] = {
    {"drives", "drives                      list the writer drives and their speeds",
     vantrel::cli::runDrives},
    {"write",
     "write --drive LETTER --volume-id ID [--speed KBS] [--test] [--verify] FILE...\n"
     "                              write the files as a data disc",
     vantrel::cli::runWrite},
    {"verify", vantrel::cli::kVerifyUsage, vantrel::cli::runVerify},
    {"tags", vantrel::cli::kTagsUsage, vantrel::cli::runTags},
    {"info", "info [--] FILE...           play time and tags of audio files",
     vantrel::cli::runInfo},
    {"convert", "convert SRC DEST [OPTIONS]  convert to WAV, MP3, WMA, OGG or APE (convert --help)",
     vantrel::cli::runConvert},
    {"burn", vantrel::cli::kBurnUsage, vantrel::cli::runBurn},
    {"check", vantrel::cli::kCheckUsage, vantrel::cli::runCheck},
    {nullptr, nullptr, nullptr},
};

// Prints one usage line per table entry, skipping the null sentinel, and returns the exit status
// to use: 2 when the usage goes to stderr as an error, 0 when help was asked for on stdout.
int printUsage(FILE* stream) {
    std::fprintf(stream, "usage: vantrel-cli COMMAND [ARGUMENTS...]\n\ncommands:\n");
    for (const CliCommand& command : kCommands) {
        if (command.name) {
            std::fprintf(stream, "  %s\n", command.usage);
        }
    }
    std::fprintf(stream, "  --version                   print the product name and version\n");
    return stream == stderr ? 2 : 0;
}

// An argument that is no UTF-8 text (a Latin-1 file name from old media,
// "caf\xE9.mp3") cannot reach its file through Qt, which reads every name as
// UTF-8: it would be "does not exist" for a file that is there. Such an
// argument is named, its bytes escaped, with what to do; empty when all are
// text.
QByteArray argumentNotUtf8(int argc, char** argv) {
    // Starts at 1 to skip the program's own name and stops at the first argument that fails, so
    // only that one is reported.
    for (int i = 1; i < argc; ++i) {
        const QByteArray bytes(argv[i]);
        // A round trip through QString keeps valid UTF-8 byte for byte; an invalid byte such as a
        // lone 0xE9 decodes to a replacement character whose UTF-8 bytes differ, so the comparison
        // fails.
        if (QString::fromUtf8(bytes).toUtf8() == bytes) {
            continue;
        }
        QByteArray shown;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            // High bytes, control bytes and DEL become \x and two uppercase hex digits, so 0xE9
            // shows as \xE9 and a newline as \x0A, where rightJustified adds the leading zero.
            if (byte >= 0x80 || byte < 0x20 || byte == 0x7F) {
                shown += QByteArray("\\x") +
                         QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
            } else {
                shown += c;
            }
        }
        return shown;
    }
    return {};
}

} // namespace

int main(int argc, char** argv) {
    // Runs on the raw argv before QCoreApplication exists, because once the arguments are decoded
    // into QStrings the original bytes can no longer be compared; exit status 1 sets this apart
    // from usage errors (2).
    if (const QByteArray shown = argumentNotUtf8(argc, argv); !shown.isEmpty()) {
        std::fprintf(stderr,
                     "vantrel-cli: the argument \"%s\" is not UTF-8 text, and vantrel-cli "
                     "reaches files by UTF-8 names only: rename such a file to UTF-8 (for "
                     "example with convmv -f latin1 -t utf8) and try again\n",
                     shown.constData());
        return 1;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(vantrel::platform::kMakerName);
    QCoreApplication::setApplicationName(vantrel::platform::kProductName);
    // Drops the program name; the command name is then taken off the front so each command
    // receives only its own arguments.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        return printUsage(stderr);
    }
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("help") || name == QLatin1String("--help") ||
        name == QLatin1String("-h")) {
        return printUsage(stdout);
    }
    if (name == QLatin1String("--version")) {
        std::printf("%s %s\n", qUtf8Printable(vantrel::platform::kProductName),
                    qUtf8Printable(vantrel::platform::kFullVersion));
        return 0;
    }
    // The first entry whose name matches runs, and its return value becomes the exit status; the
    // null sentinel is skipped by the name check.
    for (const CliCommand& command : kCommands) {
        if (command.name && name == QLatin1String(command.name)) {
            // The storage warning is shown only for a recognised command, not for help, version or
            // an unknown name, and it does not stop the command.
            const QString warning = vantrel::settings::RegistryStore::startupWarning();
            if (!warning.isEmpty()) {
                std::fprintf(stderr, "vantrel-cli: %s\n",
                             vantrel::cli::terminalBytes(warning).constData());
            }
            return command.run(arguments);
        }
    }
    // An unknown command prints its name and then the usage to stderr, so the exit status is 2.
    std::fprintf(stderr, "vantrel-cli: unknown command '%s'\n",
                 vantrel::cli::terminalBytes(name).constData());
    return printUsage(stderr);
}
