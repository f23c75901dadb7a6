#pragma once

#include <QString>

namespace vantrel::engines::discwriter {

// The file-name part of the image for a volume ID: characters a file name
// cannot hold become "_", and an empty ID gives "disc".
QString imageBaseName(const QString& volumeId);

// Creates a new empty hidden file in `folder` for the image to be written
// into, so a write that does not finish leaves no ".iso" behind. Empty on
// failure; *error then says why.
QString createImageTemporary(const QString& folder, QString* error);

// Gives the finished image its name without ever replacing a file:
// "<base>.iso", or "<base> (2).iso", "<base> (3).iso" ... when taken. The data
// and the folder entry are flushed to disk. Returns the final path, or empty
// with *error set.
QString publishImage(const QString& temporary, const QString& folder, const QString& base,
                     QString* error);

} // namespace vantrel::engines::discwriter
