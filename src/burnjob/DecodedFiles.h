#pragma once

#include <QString>
#include <QStringList>

#include <map>

namespace vantrel::burn {

// The decoded files of one burn job. Two tracks whose files share a name
// (a/track.wav and b/track.wav) would decode to one temp file, the second
// replacing the first on the disc. Each track therefore gets a file that no
// other track of the job uses and that no other job of this process has
// reserved: "track.wav.mp3", else "track.wav (2).mp3", "track.wav (3).mp3"...
// (as the disc writer names two sources of one name). A reservation lasts
// until release() or the object's end. Used on the GUI thread; the
// process-wide set of reservations is guarded for any thread.
class DecodedFiles {
public:
    DecodedFiles() = default;
    ~DecodedFiles();
    DecodedFiles(const DecodedFiles&) = delete;
    DecodedFiles& operator=(const DecodedFiles&) = delete;

    // Picks and reserves the decoded file of a track (`row`: its place in
    // the job); base is the path without ".mp3" (the temp folder and the
    // track's file name), `taken` the files the job's other tracks use. A
    // track's earlier reservation is given up first.
    QString reserve(int row, const QString& base, const QStringList& taken);
    // The file reserved for a track; empty when none is.
    QString reserved(int row) const;
    // Gives up every reservation of this job.
    void release();

private:
    std::map<int, QString> m_rows;
};

} // namespace vantrel::burn
