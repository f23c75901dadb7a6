/*
 * Runs one fuzz input through each reader of a file that the program takes from outside, and
 * reports a broken rule as a message, with an empty string meaning the reader behaved. Most checks
 * write the bytes into the fuzz folder with inputFile, read them with the program's own reader,
 * write the result back through its writer and read again, comparing the two reads. favourites and
 * pathHistory call useFuzzHome first, so the program's own file locations resolve inside the fuzz
 * folder. translation clears the shared translation table before each load so no earlier input
 * leaks in. mpegFrames parses the bytes in memory, and verifyImage runs the disc image check with
 * no cancellation.
 */
#include "FormatFuzzChecks.h"

#include "FuzzFolder.h"

#include "browser/FavouritesFile.h"
#include "browser/PathHistory.h"
#include "browser/TextLines.h"
#include "engines/common/Mp3FrameScanner.h"
#include "engines/discwriter/DiscCheck.h"
#include "settings/RegistryStore.h"
#include "tools/NotesFile.h"
#include "tracks/TracksListFile.h"
#include "tracks/Translation.h"

#include <QFile>

#include <atomic>

namespace vantrel::fuzz {

namespace {

// Returns an empty path if the file cannot be opened or fully written. favourites and pathHistory
// then stop, while the other callers pass the empty path on to the reader.
QString inputFile(const QString& name, const QByteArray& bytes) {
    const QString path = id3::fuzz::fuzzFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

// The program's files live in its home; the fuzz folder is that home.
void useFuzzHome() {
    // A function-local static, so VANTREL_HOME is set once per process, before the first read that
    // depends on it.
    static const bool done = [] {
        qputenv("VANTREL_HOME", QFile::encodeName(id3::fuzz::fuzzFolder()));
        return true;
    }();
    (void)done;
}

QByteArray readBack(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Flattens a tree into comparable text, one line per key with its path and then one indented line
// per value. Data is hex, so binary values compare and print as plain text.
QString treeText(const settings::RegistryStore::Tree& tree) {
    QString text;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        text += it.key() + QLatin1Char('|') + it->path + QLatin1Char('\n');
        for (const auto& [name, value] : it->values) {
            text += QLatin1String("  ") + name + QLatin1Char('=') +
                    QString::number(int(value.type)) + QLatin1Char(':') +
                    QString::fromLatin1(value.data.toHex()) + QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace

QString listFile(const QByteArray& input) {
    const QString path = inputFile(QStringLiteral("list.abp"), input);
    const tracks::ListFileContent first = tracks::ReadListFile(path);
    if (!first.readable) {
        return QStringLiteral("a regular file was not readable");
    }
    // The lines as tracks of a list, saved the way the program saves one: a
    // name it cannot hold on a line (adding refuses those) is left out.
    tracks::TracksModel model;
    // Holds only the lines FitsOnListLine accepts, which is what a save is expected to write back.
    QStringList kept;
    for (const QString& line : first.lines) {
        // A carriage return inside a line is part of a name; a line feed
        // never is.
        if (line.isEmpty() || line.contains(QLatin1Char('\n'))) {
            return QStringLiteral("a line read is empty or holds a line feed");
        }
        // Every line is still added to the model, so the save, not this check, decides what to
        // drop.
        model.SetCell(model.AddRow(), tracks::TrackColumn::COL_FILE_AS_SOURCE, line);
        if (tracks::FitsOnListLine(line)) {
            kept << line;
        }
    }
    const QString again = id3::fuzz::fuzzFolder() + QStringLiteral("/again.abp");
    // A file that did not read as a list, or a failed save, leaves nothing to compare.
    if (!first.isList || !tracks::SaveTracksList(model, again)) {
        return {};
    }
    const tracks::ListFileContent second = tracks::ReadListFile(again);
    // Leaving names out may leave no line that could be a path.
    if (second.isList ? second.lines != kept : kept == first.lines) {
        return QStringLiteral("the list written does not read back the same");
    }
    return {};
}

QString settingsStore(const QByteArray& input) {
    using settings::RegistryStore;
    const RegistryStore::Tree tree = RegistryStore::parse(input);
    const QByteArray text = RegistryStore::serialize(tree);
    const RegistryStore::Tree again = RegistryStore::parse(text);
    // Compared through treeText rather than directly, so a mismatch prints both trees in full.
    if (treeText(again) != treeText(tree)) {
        return QStringLiteral("the store written does not read back the same:\n") + treeText(tree) +
               QStringLiteral("---\n") + treeText(again);
    }
    // After one round trip the text must be a fixed point: serializing the reparsed tree must give
    // the same bytes.
    if (RegistryStore::serialize(again) != text) {
        return QStringLiteral("writing the store twice gives two texts");
    }
    return {};
}

QString favourites(const QByteArray& input) {
    useFuzzHome();
    if (inputFile(QStringLiteral("FastDirs"), input).isEmpty()) {
        return {};
    }
    // The pane reads the file; adding a favourite rewrites it and must keep
    // every entry the pane showed, in its order, with the new one last.
    const browser::FavouritesContent before = browser::ReadFavourites();
    const QString name = QStringLiteral("fuzz favourite");
    const browser::FavouriteChange change =
        browser::AddFavourite(name, QStringLiteral("/fuzz/folder"));
    const browser::FavouritesContent after = browser::ReadFavourites();
    const QByteArray file = readBack(browser::FavouritesFile());
    using Change = browser::FavouriteChange;
    if (change != Change::Done) {
        // A refusal must leave the file byte-for-byte as the input was.
        return file == input ? QString() : QStringLiteral("a refused change altered the file");
    }
    const qsizetype kept = before.entries.size();
    if (after.entries.size() < kept) {
        return QStringLiteral("adding a favourite lost entries");
    }
    // Title, caption, location and the fixed flag of each earlier entry must match at the same
    // index.
    for (qsizetype i = 0; i < kept; ++i) {
        const browser::Favourite& was = before.entries.at(i);
        const browser::Favourite& is = after.entries.at(i);
        if (was.title != is.title || was.caption != is.caption || was.location != is.location ||
            was.fixed != is.fixed) {
            return QStringLiteral("adding a favourite changed entry %1").arg(i);
        }
    }
    // Reading stops at a line it cannot use; the new line is behind it then.
    if (before.complete &&
        (after.entries.size() != kept + 1 || after.entries.constLast().caption != name)) {
        return QStringLiteral("the new favourite is not the last entry");
    }
    return {};
}

QString pathHistory(const QByteArray& input) {
    useFuzzHome();
    if (inputFile(QStringLiteral("PathHistory"), input).isEmpty()) {
        return {};
    }
    const QStringList lines = browser::ReadPathHistory();
    // A write that fails is skipped, since only what is written can be compared.
    if (!browser::WriteTextLines(browser::PathHistoryFile(), lines)) {
        return {};
    }
    if (browser::ReadPathHistory() != lines) {
        return QStringLiteral("the history written does not read back the same");
    }
    return {};
}

QString notes(const QByteArray& input) {
    const QString path = inputFile(QStringLiteral("Notes"), input);
    bool readable = false;
    // readable reports whether the file could be read at all. The file was just written, so false
    // counts as a failure.
    const QString text = tools::ReadNotesFile(path, &readable);
    if (!readable) {
        return QStringLiteral("a regular file was not readable");
    }
    // As in pathHistory, a failed write leaves nothing to check.
    if (!tools::WriteNotesFile(path, text)) {
        return {};
    }
    if (tools::ReadNotesFile(path, &readable) != text) {
        return QStringLiteral("the notes written do not read back the same");
    }
    return {};
}

QString translation(const QByteArray& input) {
    QVector<QString>& table = tracks::TranslationTable();
    // The table is shared state, so it is reset to kTranslationSlots empty strings and nothing
    // from an earlier input can remain.
    table.fill(QString(), tracks::kTranslationSlots);
    tracks::LoadTranslation(inputFile(QStringLiteral("eng.txt"), input));
    if (table.size() != tracks::kTranslationSlots || !table.at(0).isEmpty()) {
        return QStringLiteral("the table changed its shape");
    }
    // Slot 0 is checked above, so only slots 1 onward are tested for line ends.
    for (int line = 1; line < tracks::kTranslationSlots; ++line) {
        if (table.at(line).contains(QLatin1Char('\n'))) {
            return QStringLiteral("a translated text holds a line end");
        }
    }
    return {};
}

QString mpegFrames(const QByteArray& input) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.constData());
    const engines::Mp3ScanResult result =
        engines::scanMp3Frames(bytes, static_cast<std::size_t>(input.size()));
    // The smallest frame there is: MPEG-2.5 layer III at 8 kbit/s, 8 kHz.
    constexpr std::int64_t kSmallestFrame = 24;
    // Allows one frame beyond what the bytes hold at the smallest size. With 48 bytes, 3 frames
    // pass (72 > 72 is false) and 4 fail (96 > 72).
    if (result.frames < 0 || result.frames * kSmallestFrame > input.size() + kSmallestFrame) {
        return QStringLiteral("more frames than the bytes can hold");
    }
    if (result.found && (result.sampleRate <= 0 || result.samples <= 0)) {
        return QStringLiteral("frames found without a rate or samples");
    }
    // Every offset with at least four bytes left is parsed as a header on its own, so the parser
    // never reads past the end.
    for (qsizetype at = 0; at + 4 <= input.size(); ++at) {
        if (const auto header = engines::parseMpegFrameHeader(bytes + at)) {
            if (header->frameBytes < 1 || header->sampleRate <= 0 || header->channels < 1 ||
                header->channels > 2) {
                return QStringLiteral("a header with impossible values");
            }
        }
    }
    return {};
}

QString verifyImage(const QByteArray& input) {
    // Never set, so the verification must run to its end on its own.
    const std::atomic<bool> cancel{false};
    const engines::discwriter::VerifyResult result = engines::discwriter::verifyImageFile(
        inputFile(QStringLiteral("disc.iso"), input), cancel, nullptr);
    using Outcome = engines::discwriter::VerifyResult::Outcome;
    if (result.outcome == Outcome::Matched && !result.failedFiles.isEmpty()) {
        return QStringLiteral("matched with files that differ");
    }
    if (result.outcome == Outcome::Mismatched && result.failedFiles.isEmpty()) {
        return QStringLiteral("mismatched without a file that differs");
    }
    // Input files that fail to write still reach verifyImageFile with an empty path, and must
    // report no more bytes than the input holds.
    if (result.bytes > input.size()) {
        return QStringLiteral("more bytes checked than the image holds");
    }
    return {};
}

} // namespace vantrel::fuzz
