#pragma once

#include <QString>
#include <QtGlobal>

// Small routines several windows share: path pieces, file-name checks, and
// the texts the lists show for sizes and play times.
namespace vantrel::tracks {

// The text after the last "/" (the whole text when it holds none).
QString FileNamePart(const QString& path);
// Everything up to and including the last "/": "/music/a.mp3" gives
// "/music/"; a text without "/" gives "".
QString FolderPart(const QString& path);
// True when the path names an existing folder.
bool IsFolder(const QString& path);
// False when the name holds any of ? * : > < | \ " /.
bool IsLegalFileName(const QString& name);
// A byte count as the "Size" column shows it: 512, 0.98 KB, 4.77 MB, 700 MB.
// Negative counts give "".
QString SizeText(qint64 bytes);
// Seconds as hours:minutes:seconds, e.g. 0:03:07 or 125:00:00.
QString TimeText(qint64 seconds);
// "1 Track", "3 Tracks": the count and the plural word as the translation
// gives it, losing its final "s" for one.
QString CountText(qint64 count, const QString& plural);

} // namespace vantrel::tracks
