// vantrel-cli tags [--v1|--v2|--both] [--set FIELD=VALUE ...] [--] FILE
#include "cli/TagsCommand.h"

#include "cli/InputFile.h"
#include "cli/TerminalText.h"

#include "id3/GenreTable.h"
#include "id3/Id3Error.h"
#include "id3/cMP3ID3v1.h"
#include "id3/cMP3ID3v2.h"

#include <QMap>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace vantrel::cli {

namespace {

using id3::cMP3ID3v1;
using id3::cMP3ID3v2;

// One stream on standard output, made on first use and kept for the whole process. It buffers, so
// code that goes on to standard error, or returns, flushes it first to keep both streams in order
// on a shared terminal.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// The standard error counterpart of out(); its callers flush it after each message.
QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// Control characters (the zero that joins several comments, line ends of
// lyrics, and escape sequences a hostile tag may hold) shown visibly so that
// every field stays on one line and nothing reaches the terminal as a command.
QString printable(const QString& text) {
    return terminalText(text);
}

// Prints one indented line: the name and its colon are padded to a left-aligned field of 16, then
// the width goes back to 0 so that the value itself is not padded.
void printField(const char* name, const QString& value) {
    out() << "  " << qSetFieldWidth(16) << Qt::left << QString::fromLatin1(name) + QLatin1Char(':')
          << qSetFieldWidth(0) << printable(value) << '\n';
}

// Prints "ID3v1: none" when there is no tag. Otherwise it prints each field, with the genre given
// as its number followed by the table's name for it.
void printV1(const QString& path) {
    cMP3ID3v1 tag;
    tag.setMP3File(path);
    if (!tag.HasID3v1Tag()) {
        out() << "ID3v1: none\n";
        return;
    }
    out() << "ID3v1:\n";
    printField("Title", tag.Title());
    printField("Artist", tag.Artist());
    printField("Album", tag.Album());
    printField("Year", tag.Year());
    printField("Comment", tag.Comment());
    // ID3v1 keeps the track as a number, so it is turned into text for printField.
    printField("Track", QString::number(tag.Track()));
    printField("Genre", QStringLiteral("%1 %2").arg(tag.Genre()).arg(tag.GenreName(tag.Genre())));
}

// Frames whose content is also printed as text: every id beginning with T (text frames) or W (URL
// frames), comments, unsynchronised lyrics and the play counter. Any other frame is listed by its
// size only.
bool isTextLike(const QString& id) {
    return id.startsWith(QLatin1Char('T')) || id.startsWith(QLatin1Char('W')) ||
           id == QLatin1String("COMM") || id == QLatin1String("USLT") ||
           id == QLatin1String("PCNT");
}

// Prints the tag version, then the named fields, then one line for every instance of every frame
// with its byte size.
void printV2(const QString& path) {
    cMP3ID3v2 tag;
    tag.setMP3File(path);
    if (!tag.HasID3v2Tag()) {
        out() << "ID3v2: none\n";
        return;
    }
    out() << "ID3v2: version 2." << tag.TagVersion() << '\n';
    // The named fields print in this fixed order. Genre is the numeric code; free genre text shows
    // under OtherGenreName.
    const std::pair<const char*, QString> fields[] = {
        {"Title", tag.Title()},
        {"Artist", tag.Artist()},
        {"Album", tag.Album()},
        {"Year", tag.Year()},
        {"Track", tag.Track()},
        {"Comment", tag.Comment()},
        {"Genre", QString::number(tag.Genre())},
        {"OtherGenreName", tag.OtherGenreName()},
        {"Composer", tag.Composer()},
        {"OriginalArtist", tag.OriginalArtist()},
        {"Copyright", tag.Copyright()},
        {"EncodedBy", tag.EncodedBy()},
        {"LinkTo", tag.LinkTo()},
        {"AudioURL", tag.AudioURL()},
        {"ArtistURL", tag.ArtistURL()},
        {"BuyURL", tag.BuyURL()},
        {"Lyrics", tag.Lyrics()},
        {"PlayCounter", tag.PlayCounter()},
    };
    for (const auto& [name, value] : fields) {
        printField(name, value);
    }
    out() << "  Frames:\n";
    // Frames and their instances are counted from 1. A repeated id, such as several comments,
    // gives one line per instance, for example "COMM:2  40 bytes".
    for (int index = 1; index <= tag.FrameCount(); ++index) {
        const QString id = tag.Frame(index);
        for (int instance = 1; instance <= tag.TagsInFrame(id); ++instance) {
            const QByteArray content = tag.FrameContent(id, instance);
            out() << "    " << id << ':' << instance << "  " << content.size() << " bytes";
            if (isTextLike(id)) {
                out() << "  " << printable(tag.FrameValue(id, instance));
            }
            out() << '\n';
        }
    }
}

using Setter = std::function<void(const QString&)>;

// Standard output is flushed first so that the warning follows the lines already printed. The text
// goes through printable because it quotes what the user typed.
void warn(const QString& text) {
    out().flush();
    err() << "vantrel-cli tags: warning: " << printable(text) << '\n';
    err().flush();
}

// ID3v1 keeps a track number from 0 to 255: the leading number of the text
// ("3/12" gives 3), bounded. Anything else than exactly the number typed is
// said, with what was stored.
quint8 v1Track(const QString& text) {
    // Traces: "3/12" gives digits 1 and number 3, and warns because text follows the number. "300"
    // stores 255 and warns. "" or "-5" has no leading digit, so the parse fails, 0 is stored and a
    // warning is given.
    const QString trimmed = text.trimmed();
    qsizetype digits = 0;
    while (digits < trimmed.size() && trimmed.at(digits).isDigit()) {
        ++digits;
    }
    bool ok = false;
    // At most 12 digits are parsed, which always fits in qint64. A long run such as
    // "99999999999999999999" is read as 999999999999 and clamped to 255, instead of failing to
    // parse.
    const qint64 number = trimmed.left(qMin<qsizetype>(digits, 12)).toLongLong(&ok);
    const auto stored = static_cast<quint8>(ok ? std::clamp<qint64>(number, 0, 255) : 0);
    if (!ok || digits != trimmed.size() || number > 255) {
        warn(QStringLiteral("the ID3v1 track holds a number from 0 to 255: stored %1 for \"%2\"")
                 .arg(stored)
                 .arg(text));
    }
    return stored;
}

// ID3v1 keeps four characters of the year.
QString v1Year(const QString& text) {
    // Warns only when the text is longer than four characters; "2024" or "99" pass without a word.
    if (text.size() > 4) {
        warn(QStringLiteral("the ID3v1 year holds 4 characters: stored \"%1\" for \"%2\"")
                 .arg(text.left(4), text));
    }
    return text;
}

// ID3v1 text fields are Latin-1 of a fixed width: what does not fit is said,
// with what was stored, as for the track and the year.
Setter v1Text(cMP3ID3v1& tag, void (cMP3ID3v1::*set)(const QString&), const char* field,
              int width) {
    // The lambda holds the tag by reference, so the setter must not outlive it; writeTags keeps
    // both in one scope.
    return [&tag, set, field, width](const QString& v) {
        QString stored;
        // A character up to U+00FF, such as é, is kept. Any character above U+00FF counts as '?'
        // and sets replaced.
        for (const QChar c : v) {
            stored += c.unicode() <= 0xFF ? c : QLatin1Char('?');
        }
        const bool replaced = stored != v;
        stored = stored.left(width);
        // For a title (width 30), 35 Latin-1 characters give a warning that quotes the first 30.
        if (replaced || v.size() > width) {
            warn(QStringLiteral("the ID3v1 %1 holds %2 Latin-1 characters: stored \"%3\" for "
                                "\"%4\"")
                     .arg(QLatin1String(field))
                     .arg(width)
                     .arg(stored, v));
        }
        (tag.*set)(v);
    };
}

// A field that goes into the tag as it was typed.
template <typename Tag> Setter plain(Tag& tag, void (Tag::*set)(const QString&)) {
    // Used for ID3v2 fields, which carry no width or character-set limit here.
    return [&tag, set](const QString& v) {
        (tag.*set)(v);
    };
}

// Keys are lower case because runTags lowercases each field name before the lookup. The comment is
// 28 wide because ID3v1.1 gives the last two bytes of the 30-byte comment to a zero and the track
// number.
QMap<QString, Setter> v1Setters(cMP3ID3v1& tag) {
    return {
        {QStringLiteral("title"), v1Text(tag, &cMP3ID3v1::setTitle, "title", 30)},
        {QStringLiteral("artist"), v1Text(tag, &cMP3ID3v1::setArtist, "artist", 30)},
        {QStringLiteral("album"), v1Text(tag, &cMP3ID3v1::setAlbum, "album", 30)},
        {QStringLiteral("year"),
         [&](const QString& v) {
             tag.setYear(v1Year(v));
         }},
        {QStringLiteral("comment"), v1Text(tag, &cMP3ID3v1::setComment, "comment", 28)},
        {QStringLiteral("track"),
         [&](const QString& v) {
             tag.setTrack(v1Track(v));
         }},
        {QStringLiteral("genre"),
         [&](const QString& v) {
             // The typed genre goes through settleGenre, and the result is narrowed to the single
             // byte ID3v1 keeps.
             tag.setGenre(static_cast<quint8>(id3::settleGenre(v)));
         }},
    };
}

// Keys must stay lower case and match the ID3v2 field list in help().
QMap<QString, Setter> v2Setters(cMP3ID3v2& tag) {
    return {
        {QStringLiteral("title"), plain(tag, &cMP3ID3v2::setTitle)},
        {QStringLiteral("artist"), plain(tag, &cMP3ID3v2::setArtist)},
        {QStringLiteral("album"), plain(tag, &cMP3ID3v2::setAlbum)},
        {QStringLiteral("year"), plain(tag, &cMP3ID3v2::setYear)},
        {QStringLiteral("comment"), plain(tag, &cMP3ID3v2::setComment)},
        {QStringLiteral("track"), plain(tag, &cMP3ID3v2::setTrack)},
        {QStringLiteral("genre"),
         [&](const QString& v) {
             const auto code = static_cast<quint8>(id3::settleGenre(v));
             tag.setGenre(code);
             // "17" counts as numeric, so the other-genre name becomes the table's name for that
             // code. A word such as "Chiptune" is kept as typed beside whatever code settleGenre
             // returned.
             bool numeric = false;
             v.toInt(&numeric);
             tag.setOtherGenreName(numeric ? cMP3ID3v2::GenreName(code) : v);
         }},
        {QStringLiteral("othergenrename"), plain(tag, &cMP3ID3v2::setOtherGenreName)},
        {QStringLiteral("composer"), plain(tag, &cMP3ID3v2::setComposer)},
        {QStringLiteral("originalartist"), plain(tag, &cMP3ID3v2::setOriginalArtist)},
        {QStringLiteral("copyright"), plain(tag, &cMP3ID3v2::setCopyright)},
        {QStringLiteral("encodedby"), plain(tag, &cMP3ID3v2::setEncodedBy)},
        {QStringLiteral("linkto"), plain(tag, &cMP3ID3v2::setLinkTo)},
        {QStringLiteral("audiourl"), plain(tag, &cMP3ID3v2::setAudioURL)},
        {QStringLiteral("artisturl"), plain(tag, &cMP3ID3v2::setArtistURL)},
        {QStringLiteral("buyurl"), plain(tag, &cMP3ID3v2::setBuyURL)},
        {QStringLiteral("lyrics"), plain(tag, &cMP3ID3v2::setLyrics)},
        {QStringLiteral("playcounter"), plain(tag, &cMP3ID3v2::setPlayCounter)},
    };
}

// Bad usage prints on standard error and exits with 2. Help prints on standard output and exits
// with 0.
int usage() {
    err() << "usage: vantrel-cli " << kTagsUsage << '\n';
    return 2;
}

int help() {
    out() << "usage: vantrel-cli " << kTagsUsage << "\n\n"
          << "Without --v1, --v2 or --both the tags are shown. With one of them, each\n"
          << "--set FIELD=VALUE is written into the chosen tags (ID3v1 first).\n"
          << "ID3v1 fields: title artist album year comment track genre\n"
          << "ID3v2 fields: title artist album year track comment genre othergenrename\n"
          << "              composer originalartist copyright encodedby linkto audiourl\n"
          << "              artisturl buyurl lyrics playcounter\n"
          << "A FILE that begins with '-' follows '--'. Only MP3 files are written.\n";
    out().flush();
    return 0;
}

struct Assignment {
    QString field;
    QString value;
};

// Checks every field name, loads the chosen tags from the file, applies the values and then
// updates the tags. It returns 2 for an unknown field and 0 when done; Id3Error passes up to
// runTags.
int writeTags(const QString& path, bool v1, bool v2, const QList<Assignment>& assignments) {
    cMP3ID3v1 tag1;
    cMP3ID3v2 tag2;
    const QMap<QString, Setter> setters1 = v1Setters(tag1);
    const QMap<QString, Setter> setters2 = v2Setters(tag2);
    for (const Assignment& assignment : assignments) {
        // A field must exist in at least one chosen tag. "--v1 --set composer=X" is refused
        // because composer is ID3v2 only. With --both, the same field goes to ID3v2 alone.
        if ((!v1 || !setters1.contains(assignment.field)) &&
            (!v2 || !setters2.contains(assignment.field))) {
            err() << "vantrel-cli: no field '" << printable(assignment.field)
                  << "' in the chosen tags\n";
            return 2;
        }
    }
    // Every value is taken before anything is written, so that one the tag
    // refuses (a play count that is no number) leaves both tags as they were.
    if (v1) {
        // The file is attached before any setter runs.
        tag1.setMP3File(path);
        for (const Assignment& assignment : assignments) {
            if (setters1.contains(assignment.field)) {
                setters1[assignment.field](assignment.value);
            }
        }
    }
    if (v2) {
        tag2.setMP3File(path);
        for (const Assignment& assignment : assignments) {
            if (setters2.contains(assignment.field)) {
                setters2[assignment.field](assignment.value);
            }
        }
    }
    // As the tag editor does: version 1 first; when it fails version 2 is not written.
    if (v1) {
        // An Id3Error thrown here skips the ID3v2 update and reaches the catch in runTags, which
        // exits with 1.
        tag1.Update();
    }
    if (v2) {
        tag2.Update();
    }
    out() << "Done.\n";
    return 0;
}

} // namespace

const char* const kTagsUsage =
    "tags [--v1|--v2|--both --set FIELD=VALUE ...] [--] FILE\n"
    "                              show or write the ID3 tags of an MP3 file";

// Parses the arguments, checks that the file can be read, then shows both tags or writes the
// chosen ones. It returns 0 on success, 1 for a file problem or a tag error, and 2 for bad usage
// or an unknown field.
int runTags(const QStringList& arguments) {
    QString path;
    bool pathGiven = false;
    bool v1 = false;
    bool v2 = false;
    bool optionsEnded = false;
    QList<Assignment> assignments;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--", any argument is the file. Before it, so is any argument that does not begin
        // with '-', and a lone "-". A second file name is bad usage.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            if (pathGiven) {
                return usage();
            }
            path = argument;
            pathGiven = true;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            return help();
        } else if (argument == QLatin1String("--v1")) {
            v1 = true;
        } else if (argument == QLatin1String("--v2")) {
            v2 = true;
        } else if (argument == QLatin1String("--both")) {
            v1 = v2 = true;
        } else if (argument == QLatin1String("--set") && i + 1 < arguments.size()) {
            const QString pair = arguments[++i];
            const qsizetype equals = pair.indexOf(QLatin1Char('='));
            // -1 means there is no '=' and 0 means an empty field name ("=x"); both are refused.
            // The value may be empty ("title=") or hold more '=' signs ("title=a=b" gives "a=b").
            if (equals <= 0) {
                return usage();
            }
            assignments.append({pair.left(equals).toLower(), pair.mid(equals + 1)});
        } else {
            return usage();
        }
    }
    // Showing needs neither --set nor a tag choice; writing needs both. "--v1" without --set, or
    // --set without --v1, --v2 or --both, is bad usage.
    if (!pathGiven || assignments.isEmpty() != (!v1 && !v2)) {
        return usage();
    }
    // Checked before the tag code opens it: a pipe would block the open.
    if (const QString problem = inputFileProblem(path); !problem.isEmpty()) {
        err() << "vantrel-cli tags: " << printable(problem) << '\n';
        err().flush();
        return 1;
    }
    try {
        // With no assignments, both tags are shown.
        if (assignments.isEmpty()) {
            out() << "File: " << printable(path) << '\n';
            printV1(path);
            printV2(path);
            out().flush();
            return 0;
        }
        const int result = writeTags(path, v1, v2, assignments);
        out().flush();
        return result;
    } catch (const id3::Id3Error& error) {
        out().flush();
        err() << "vantrel-cli tags: " << printable(error.description()) << '\n';
        err().flush();
        return 1;
    }
}

} // namespace vantrel::cli
