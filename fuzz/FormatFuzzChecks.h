#pragma once

#include <QByteArray>
#include <QString>

// One input through the reader of a file the program takes from outside.
// Each returns "" when the reader behaved (refusing bad input is fine), or
// what went wrong; the fuzz targets abort on a non-empty answer.
namespace vantrel::fuzz {

// A tracks list: read, saved as the program saves a list and read again
// gives the same lines (less the names a line cannot hold); no line read is
// empty or holds a line feed.
QString listFile(const QByteArray& input);
// The settings store's text: parsed, written and parsed again gives the same
// keys and values, and writing that again gives the same text.
QString settingsStore(const QByteArray& input);
// FastDirs: adding a favourite keeps every entry read before it, in order,
// with the new one last; a refused change leaves the file as it was.
QString favourites(const QByteArray& input);
// PathHistory: what is read is what a rewrite of it writes back.
QString pathHistory(const QByteArray& input);
// Notes: the box text read, written and read again is the same.
QString notes(const QByteArray& input);
// The translation file: the table keeps its size and its slot 0.
QString translation(const QByteArray& input);
// MPEG frames: the scan counts no more frames than the bytes can hold, and
// every header it takes parses alone.
QString mpegFrames(const QByteArray& input);
// An image handed to the verification: it ends, with an outcome that agrees
// with its counts.
QString verifyImage(const QByteArray& input);

} // namespace vantrel::fuzz
