/*
 * Reads and rewrites the favourites file, one entry per line. A line is either a "T:" heading or
 * name#location, where a bracketed number in place of a path stands for a special folder. The
 * three edits share rewrite. It reads every line, lets a callback copy, change, drop or refuse
 * each one, then may append, and writes the whole list back only if all lines passed.
 */
#include "browser/FavouritesFile.h"

#include "browser/TextLines.h"
#include "platform/ProgramHome.h"
#include "platform/SpecialFolders.h"

#include <functional>
#include <optional>

namespace vantrel::browser {

namespace {

// Runs `edit` over every line, stopping before any write at an empty line.
FavouriteChange rewrite(const std::function<bool(const QString& line, QStringList& out)>& edit,
                        const std::function<void(QStringList& out)>& finish = {}) {
    // A failed read returns before anything is written.
    const std::optional<QStringList> lines = ReadTextLines(FavouritesFile());
    if (!lines) {
        return FavouriteChange::FileError;
    }
    QStringList out;
    for (const QString& line : *lines) {
        if (line.isEmpty()) {
            // Stops at the first empty line and returns without writing, so every later line stays
            // untouched.
            return FavouriteChange::StoppedEarly;
        }
        if (!edit(line, out)) {
            return FavouriteChange::NameUsed;
        }
    }
    if (finish) {
        finish(out);
    }
    return WriteTextLines(FavouritesFile(), out) ? FavouriteChange::Done
                                                 : FavouriteChange::FileError;
}

} // namespace

QString FavouritesFile() {
    return platform::programFile(QStringLiteral("FastDirs"));
}

QString FavouriteName(const QString& line) {
    // Example: "Music#/music" gives "Music". A line without "#" gives the whole line.
    return line.section(QLatin1Char('#'), 0, 0);
}

FavouritesContent ParseFavourites(const QStringList& lines) {
    FavouritesContent content;
    for (const QString& line : lines) {
        Favourite entry;
        if (line.startsWith(QLatin1String("T:"))) {
            entry.title = true;
            entry.caption = line.mid(2);
            content.entries.append(entry);
            continue;
        }
        if (!line.contains(QLatin1Char('#'))) {
            content.complete = false;
            return content;
        }
        // Only the first two pieces are used, so anything after a second "#" is ignored.
        const QStringList pieces = line.split(QLatin1Char('#'));
        entry.caption = pieces.at(0);
        const QString location = pieces.at(1);
        if (location.startsWith(QLatin1Char('['))) {
            bool number = false;
            // The outer characters are cut off and the rest must parse as an integer. "[12]" gives
            // 12, while "[x]" ends the reading as incomplete.
            const int folder = location.mid(1, location.size() - 2).toInt(&number);
            if (!number) {
                content.complete = false;
                return content;
            }
            entry.location = platform::SpecialFolderPath(folder);
            entry.fixed = true;
        } else {
            entry.location = location;
            // Only a "main" location, in any letter case, is fixed among the plain ones. Every
            // other path can be edited.
            entry.fixed = location.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0;
        }
        content.entries.append(entry);
    }
    return content;
}

FavouritesContent ReadFavourites() {
    const std::optional<QStringList> lines = ReadTextLines(FavouritesFile());
    if (!lines) {
        FavouritesContent failed;
        failed.complete = false;
        return failed;
    }
    return ParseFavourites(*lines);
}

FavouriteChange AddFavourite(const QString& name, const QString& location) {
    // A line of the same name, compared case-sensitively, makes the callback refuse. rewrite then
    // returns NameUsed without writing. Only when no line matches does finish append the new line
    // at the end.
    return rewrite(
        [&](const QString& line, QStringList& out) {
            if (FavouriteName(line) == name) {
                return false;
            }
            out.append(line);
            return true;
        },
        [&](QStringList& out) { out.append(name + QLatin1Char('#') + location); });
}

FavouriteChange UpdateFavourite(const QString& oldName, const QString& name,
                                const QString& location) {
    return rewrite([&](const QString& line, QStringList& out) {
        out.append(FavouriteName(line) == oldName ? name + QLatin1Char('#') + location : line);
        return true;
    });
}

FavouriteChange DeleteExist(const QString& name) {
    // Lines whose name matches exactly are simply not copied. A name that is not present still
    // rewrites the file unchanged and returns Done.
    return rewrite([&](const QString& line, QStringList& out) {
        if (FavouriteName(line) != name) {
            out.append(line);
        }
        return true;
    });
}

} // namespace vantrel::browser
