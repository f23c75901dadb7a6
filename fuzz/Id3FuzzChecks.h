#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One input through the tag code, as a file in folder. Each returns "" when
// the code behaved (an Id3Error is fine: bad input may be refused), or what
// went wrong. The fuzz targets abort on a non-empty answer; the regression
// test replays every input that ever failed.
namespace vantrel::id3::fuzz {

QString readVersion1(const QByteArray& input, const QString& folder);
QString readVersion2(const QByteArray& input, const QString& folder);
// Sets fields (a long comment when the input's length is odd, so that both
// the in-place and the rebuilding path run), updates, and checks that every
// byte outside the old tag is still there and the new title reads back.
QString updateVersion2(const QByteArray& input, const QString& folder);
// Also checks that version 1 updates never touch the bytes before the block.
QString updateVersion1(const QByteArray& input, const QString& folder);

// A small seed corpus: tags of every version and shape the code knows.
QList<QPair<QString, QByteArray>> seedInputs();

} // namespace vantrel::id3::fuzz
