#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantrel::id3::test {

// MPEG-1 Layer III frames (FF FB header) with pseudo-random payload: enough
// "audio" for tag code, which never decodes it.
QByteArray fakeAudio(int frames, quint32 seed = 1);

// A real MP3 made by ffmpeg and LAME, no tag, for the tools that decode.
QString encodeMp3(const QString& path, double seconds = 1.0);

QByteArray syncsafeBytes(quint32 value);
QByteArray tagHeader(quint8 major, quint8 flags, quint32 size);
// A whole tag: header and the given body, padded with zeros to bodySize when larger.
QByteArray tag(quint8 major, const QByteArray& frames, quint32 bodySize = 0, quint8 flags = 0);
QByteArray frame22(const QByteArray& id, const QByteArray& content);
QByteArray frame23(const QByteArray& id, const QByteArray& content, quint16 flags = 0);
QByteArray frame24(const QByteArray& id, const QByteArray& content, quint16 flags = 0);
QByteArray unsynchronise(const QByteArray& bytes);

// Runs /usr/bin/python3 with a script and arguments; returns exit code, output in *out.
int runPython(const QString& script, const QStringList& arguments, QByteArray* out = nullptr);

} // namespace vantrel::id3::test
