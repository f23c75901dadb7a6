#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace vantrel::burn {

// The decoded files of one burn job. They go into a folder of the job's own
// inside the temp folder, made under a name no other job or process can get:
// two jobs at once (two windows, the window and a terminal) that decode
// sources of one name never share or replace each other's file, whatever
// their reservations know. The folder stays after the job, since the tracks
// record its files until the temp folder is emptied; the next run of the
// job gets a new one.
//
// Within the folder two tracks whose files share a name (a/track.wav and
// b/track.wav) still need two files: "track.wav.mp3", else
// "track.wav (2).mp3", "track.wav (3).mp3"... (as the disc writer names two
// sources of one name). A name too long for the file system is shortened so
// that the job goes on. Used on the GUI thread.
class DecodedFiles {
public:
    DecodedFiles() = default;
    ~DecodedFiles();
    DecodedFiles(const DecodedFiles&) = delete;
    DecodedFiles& operator=(const DecodedFiles&) = delete;

    // Picks and reserves the decoded file of a track (`row`: its place in
    // the job); base is the path without ".mp3" (the temp folder and the
    // track's file name), `taken` the files the job's other tracks use. The
    // file lies in the job's folder inside that temp folder. A track's
    // earlier reservation is given up first.
    QString reserve(int row, const QString& base, const QStringList& taken);
    // The file reserved for a track; empty when none is.
    QString reserved(int row) const;
    // The folder of this run's decoded files; empty until the first reserve().
    QString jobFolder() const { return m_jobFolder; }
    // Ends this run: its reservations are given up, and the next reserve()
    // makes a new folder.
    void release();

private:
    QString folderFor(const QString& tempFolder);

    std::map<int, QString> m_rows;
    QString m_tempFolder;
    QString m_jobFolder;
};

// The longest file name the file systems we write to take, in bytes.
inline constexpr int kMaxFileNameBytes = 255;

// `name` cut (at a character boundary) so that it and `ending` together take
// at most kMaxFileNameBytes bytes on the file system.
QString fitFileName(const QString& name, const QString& ending);

} // namespace vantrel::burn
