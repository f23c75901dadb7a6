#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The favourites file "FastDirs" in the program home, without any window:
// reading it into pane entries and the three rewrites of the favourite
// dialog. Every rewrite replaces the whole file safely.
namespace vantrel::browser {

QString FavouritesFile();

struct Favourite {
    bool title = false; // a "T:" heading
    QString caption;    // the heading's text or the favourite's name
    QString location;   // resolved: a path, "main", or "" (nothing to open)
    bool fixed = false; // "main" and special folders: usable, not editable
};

struct FavouritesContent {
    QList<Favourite> entries;
    // False when reading stopped at a line it cannot use (an empty line, a
    // line with neither "T:" nor "#", a bracket without a number): the
    // entries before it stand and the pane shows no add entry.
    bool complete = true;
};

// Turns the lines of the file into entries; "[N]" locations are resolved
// through the special-folder query.
FavouritesContent ParseFavourites(const QStringList& lines);
// Reads the file, creating it empty when it is missing.
FavouritesContent ReadFavourites();

// The name a line is compared by: everything before its first "#" (a title
// line's whole text).
QString FavouriteName(const QString& line);

enum class FavouriteChange {
    Done,
    NameUsed,     // AddFavourite: a line of that name (same letter case) exists
    StoppedEarly, // an empty line in the file: nothing was written
    FileError,    // the file could not be read or written: nothing changed
};

// Appends name#location unless a favourite of that name exists.
FavouriteChange AddFavourite(const QString& name, const QString& location);
// Every line named `oldName` becomes name#location; clashing names are not
// checked.
FavouriteChange UpdateFavourite(const QString& oldName, const QString& name,
                                const QString& location);
// Removes every line named `name`.
FavouriteChange DeleteExist(const QString& name);

} // namespace vantrel::browser
