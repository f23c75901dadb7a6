#pragma once

#include <QString>

#include <map>

namespace vantrel::tracks {
class TracksModel;
}

namespace vantrel::burn {

// The decoded files of one burn job. Two rows whose files share a name
// (a/track.wav and b/track.wav) would decode to one temp file, the second
// replacing the first on the disc. Each row therefore gets a file that no
// other row of the list points at and that no other job of this process has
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

    // Picks and reserves the decoded file of a row; base is the path without
    // ".mp3" (the temp folder and the row's file name). A row's earlier
    // reservation is given up first.
    QString reserve(const tracks::TracksModel& tracks, int row, const QString& base);
    // The file reserved for a row; empty when none is.
    QString reserved(int row) const;
    // Gives up every reservation of this job.
    void release();

private:
    std::map<int, QString> m_rows;
};

} // namespace vantrel::burn
