#pragma once

#include "engines/common/AudioTags.h"
#include "tracks/TrackColumn.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QVariant>
#include <QVector>

#include <array>

namespace vantrel::tracks {

// A track's identity in the list for as long as it is listed: moving,
// sorting and removing other rows leave it alone, and it is never given
// to another track. 0 is no track.
using TrackId = quint64;

// The MP3 a burn decoded a track into, beside the track's own source, and
// what it was made from, so that a later burn can tell whether it still
// matches the track.
struct DecodedTrack {
    QString file;
    // How the file was made (source, its size and time, MP3 format, tags):
    // a later burn decodes again when its own recipe differs.
    QString recipe;
    // The file's size and time when it was written: a file changed or
    // written over since is made again.
    qint64 bytes = -1;
    QDateTime written;

    bool isEmpty() const { return file.isEmpty(); }
};

// The tracks list: the program's one document. One row per track, 23 columns
// per row (see TrackColumn). Every window reads and writes tracks here; there
// is no copy.
//
// Rows are numbered from 1 in this class's own interface, as every caller
// counts them; 0 means "no row". The Qt model interface underneath is
// 0-based as usual. The selection (the one selected row and the selected flag
// of each row) lives in the model's own selection model, which the grid
// shares, so row operations work the same with or without a window.
class TracksModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TracksModel(QObject* parent = nullptr);

    // Header texts of the first six columns from the translation table; the
    // others carry their name. Call again after loading a translation.
    void SetupColumns();
    // The two pictures of the decode mark (index 0: written as it is,
    // 1: decoded to MP3), as the decoration the grid draws. The window hands
    // them in as QVariants holding its icons, so the document itself needs
    // no picture library.
    void SetMarkIcons(const QVariant& notDecoded, const QVariant& decoded);
    // The text colour of a track whose file is missing (a QColor the window
    // hands in, as the pictures above); none leaves such rows as the others.
    void SetMissingForeground(const QVariant& colour);

    int Rows() const { return static_cast<int>(m_rows.size()); }
    // A cell's value; an invalid QVariant for a row or column out of range.
    QVariant Cell(int row, TrackColumn column) const;
    QString CellText(int row, TrackColumn column) const;
    // The seven tag cells of a row as the tags a decoded file gets.
    engines::AudioTags Tags(int row) const;
    // Writes a cell; false (and nothing written) for a row out of range.
    bool SetCell(int row, TrackColumn column, const QVariant& value);
    // The decode mark, the icon of the "FileName" cell (0 or 1; -1 out of range).
    int DecodeMark(int row) const;
    bool SetDecodeMark(int row, int mark);

    // Appends an empty row, with an id of its own, and returns its number.
    int AddRow();
    // The id of a row's track (0 out of range), and the row of an id (0 when
    // the track is no longer listed).
    TrackId IdOfRow(int row) const;
    int RowOfId(TrackId id) const;

    // The MP3 a burn made of a row's track (empty when none was made).
    DecodedTrack Decoded(int row) const;
    // Records the MP3 a burn made of the track `id`; false (and nothing
    // recorded) when that track has left the list meanwhile.
    bool SetDecoded(TrackId id, const DecodedTrack& decoded);
    // Removes one row; later rows move up by one.
    bool RemoveRow(int row);
    // Removes every row.
    void Clear();

    QItemSelectionModel* selectionModel() const { return m_selection; }
    // The current row (0 when there is none).
    int SelectedRow() const;
    // Makes `row` the current row and the only selected one; 0 clears both.
    void SetSelectedRow(int row);
    bool IsRowSelected(int row) const;
    void SetRowSelected(int row, bool selected);

    // While redraw is off, cell changes are not announced; switching it on
    // again announces them all at once.
    void SetRedraw(bool on);
    bool Redraw() const { return m_redraw; }

    // Removes every selected row in one walk; then selects the same row
    // number again, or row 1, and recomputes the totals.
    void RemoveSelectedTracks();
    // Exchanges the selected row's whole content (decode mark included) with
    // its neighbour at `offset` (-1 or +1). Does nothing at the list's ends.
    // Persistent indexes (and so the selection) go with the moved tracks.
    void MoveTrack(int offset);
    // The first row whose "FileName" equals `name` exactly, or 0.
    int CheckIfNameExist(const QString& name) const;
    // Sums "COL_PERCENT" over all rows (values that are no number are
    // skipped), keeps the total and announces it through totalsChanged().
    qint64 TotalTracksTimes();
    qint64 TotalSeconds() const { return m_totalSeconds; }
    // "5 Tracks"
    QString TracksPanelText() const;
    // Whole minutes of the total (truncated), a space and translation line 230.
    QString TimePanelText() const;

    // A click on a column header: sorts the whole list by that column
    // ("Size" by the byte count in "COL_LEN_BYTES"). One direction flag serves
    // all columns and alternates with every click, ascending first.
    void SortByHeader(TrackColumn clicked);
    bool NextSortAscending() const { return m_sortAscending; }

    // Looks again whether each row's source file is there; a row whose
    // file is gone (an unplugged stick) stays in the list and is shown
    // greyed, with a tooltip naming the file. Returns the missing count.
    int RefreshMissingFiles();
    bool IsMissing(int row) const;
    // The tooltip of a missing track.
    static QString MissingFileText(const QString& path);

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // The totals were recomputed; the status bar shows them.
    void totalsChanged();

private:
    struct Track {
        TrackId id = 0;
        std::array<QVariant, kTrackColumnCount> cells;
        int decodeMark = 0;
        bool missing = false;
        DecodedTrack decoded;
    };

    bool validRow(int row) const { return row >= 1 && row <= Rows(); }

    QVector<Track> m_rows;
    std::array<QString, kTrackColumnCount> m_headers;
    std::array<QVariant, 2> m_markIcons;
    QVariant m_missingForeground;
    QItemSelectionModel* m_selection;
    bool m_redraw = true;
    bool m_changedWhileHidden = false;
    bool m_sortAscending = true;
    qint64 m_totalSeconds = 0;
    TrackId m_lastId = 0;
};

} // namespace vantrel::tracks
