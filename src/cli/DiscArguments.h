#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel::engines {
class DiscWriterEngine;
}

namespace vantrel::cli {

// The arguments the disc-writing commands share.
struct DiscArguments {
    QString driveLetter;
    QString volumeId;
    int speed = 0;        // KB/s, or the maximum-speed value
    QStringList switches; // the given ones of the command's own switches
    QStringList inputs;   // everything that is not an option
};

// Reads --drive LETTER, --volume-id ID, --speed KBS, the command's own
// `switches` (such as "--yes") and the inputs; everything after "--" is an
// input. Nothing for bad usage: an unknown option, a speed that is no
// positive number, or no drive or one that is not a single letter ("Z" or
// "Z:"; "ZZ" is no drive Z).
std::optional<DiscArguments> parseDiscArguments(const QStringList& arguments,
                                                const QStringList& switches,
                                                const QString& defaultVolumeId);

// The volume ID as the disc holds it (cut to the bytes its descriptor has
// room for); a warning on standard error says so when that is less than was
// given, since the image file's name keeps the whole text.
QString volumeIdOnDisc(const QString& volumeId);

// True for a drive given as one letter, with or without its colon.
bool isDriveLetter(const QString& text);

// The writer's entry for a drive letter (any letter case); empty when the
// writer has no such drive.
QString findDriveEntry(engines::DiscWriterEngine& writer, QChar letter);

} // namespace vantrel::cli
