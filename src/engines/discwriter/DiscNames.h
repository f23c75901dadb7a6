#pragma once

#include "engines/discwriter/DiscWriterEngine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel::engines::discwriter {

// The label of the primary (ISO 9660) descriptor for the label a user typed:
// letters without their accents and in capitals, digits and "_"; a run of
// anything else becomes one "_", none at either end; at most 32 characters.
// The Joliet descriptor keeps the typed label.
QString isoVolumeLabel(const QString& typed);

// The name a file has in each of a disc's three trees: a path below the root
// with "/" between folders, without ISO 9660's ";1".
struct WrittenName {
    QString iso9660;
    QString joliet;
    QString rockRidge;
    friend bool operator==(const WrittenName&, const WrittenName&) = default;
};

// The names libisofs writes for files at `discPaths` on a disc of `format`:
// the trees are built by libisofs exactly as for the real disc (a few bytes
// stand in for each file's data, which no name depends on) and read back from
// the bytes it wrote. Empty, with *error, when libisofs refuses the paths.
std::optional<QList<WrittenName>> writtenNames(const QStringList& discPaths,
                                               const DiscFormat& format, QString* error);

// `name` cut to at most `units` UTF-16 units so that a reader still knows it:
// the extension stays, the cut falls after a whole word when one ends in the
// last third of the room (else after a whole character, never inside a
// surrogate pair), and blanks or dashes left at the cut go. Unchanged when
// it fits.
QString cutName(const QString& name, int units);

// `name` with " (n)" before its extension, cut to fit `units`; empty when
// even the number and the extension do not fit.
QString numberedName(const QString& name, int n, int units);

// What the disc gets for one file that asked for a path.
struct PlannedName {
    QString wanted; // as asked for
    QString chosen; // the Rock Ridge and Joliet path after cut and numbering
    bool shortened = false;
    bool numbered = false; // renamed " (n)" because another file has the name
    WrittenName written;   // as libisofs writes it
};

struct NamePlan {
    QList<PlannedName> names; // in the order asked for
    // Why no names could be made (a name that cannot be made unique, or one
    // libisofs refuses); empty when `names` holds them all.
    QString error;
    // What the file system takes beyond the files' own blocks: descriptors,
    // path tables, the directory records of all three trees, the checksums
    // and padding. The disc's size is this plus each file rounded up to
    // whole blocks of 2048 bytes. -1 when no names could be made.
    qint64 fileSystemBytes = -1;
};

// Bytes of a disc block; every file starts on one.
inline constexpr qint64 kDiscBlockBytes = 2048;
// `bytes` rounded up to whole blocks.
inline qint64 blockRounded(qint64 bytes) {
    return (bytes + kDiscBlockBytes - 1) / kDiscBlockBytes * kDiscBlockBytes;
}

// Chooses a readable name for every path (each part cut to the format's
// Joliet length; two paths equal but for case numbered " (2)", " (3)", as
// Windows reads Joliet without case) and asks libisofs what it writes.
NamePlan planDiscNames(const QStringList& wanted, const DiscFormat& format);

} // namespace vantrel::engines::discwriter
