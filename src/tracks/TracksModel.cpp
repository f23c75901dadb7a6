/*
 * Keeps the tracks list as a vector of rows behind a Qt table model, translating between its own
 * 1-based row numbers and Qt's 0-based indexes. Each row holds 23 cell values, a decode mark, a
 * missing flag, a record of the decoded MP3 and a lasting id. Cell and mark writes announce
 * themselves at once while redraw is on; while it is off they only set a flag, and SetRedraw(true)
 * later announces every cell in one signal. Sorting and moving reorder the rows in place and carry
 * persistent indexes, and so the shared selection, along with the moved tracks.
 */
#include "tracks/TracksModel.h"

#include "tracks/Functions.h"
#include "tracks/Translation.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace vantrel::tracks {

namespace {

// Bool counts as a number, so true sorts as 1 and false as 0 against other numbers.
bool isNumeric(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Numbers compare as numbers, everything else as text without regard to
// letter case.
int compareCells(const QVariant& a, const QVariant& b) {
    if (isNumeric(a) && isNumeric(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Only one side is numeric, for example int 5 against the string "10": both parse as numbers
    // (5 and 10), so the result is -1. If either side fails to parse, as "abc" against 3, the text
    // comparison below decides.
    if (isNumeric(a) != isNumeric(b) && a.isValid() && b.isValid()) {
        bool okA = false;
        bool okB = false;
        const double x = a.toString().toDouble(&okA);
        const double y = b.toString().toDouble(&okB);
        if (okA && okB) {
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    // Also reached when both values are invalid or both non-numeric, so two empty cells compare
    // equal.
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

} // namespace

TracksModel::TracksModel(QObject* parent)
    : QAbstractTableModel(parent), m_selection(new QItemSelectionModel(this, this)) {
    SetupColumns();
}

void TracksModel::SetupColumns() {
    for (int c = 0; c < kTrackColumnCount; ++c) {
        const auto column = static_cast<TrackColumn>(c);
        const int line = columnHeaderLine(column);
        // A header line of 0 means the column has no translation entry, so it shows its own column
        // name.
        m_headers[static_cast<std::size_t>(c)] = line ? TransLine(line) : columnName(column);
    }
    emit headerDataChanged(Qt::Horizontal, 0, kTrackColumnCount - 1);
}

void TracksModel::SetMarkIcons(const QVariant& notDecoded, const QVariant& decoded) {
    m_markIcons = {notDecoded, decoded};
    // Only the first column's decoration changes; with no rows there is no valid index range to
    // announce.
    if (Rows() > 0) {
        emit dataChanged(index(0, 0), index(Rows() - 1, 0), {Qt::DecorationRole});
    }
}

void TracksModel::SetMissingForeground(const QVariant& colour) {
    m_missingForeground = colour;
}

QVariant TracksModel::Cell(int row, TrackColumn column) const {
    const int c = columnIndex(column);
    if (!validRow(row) || c < 0 || c >= kTrackColumnCount) {
        return {};
    }
    // Row numbers here are 1-based, so the stored row is one below.
    return m_rows.at(row - 1).cells.at(static_cast<std::size_t>(c));
}

QString TracksModel::CellText(int row, TrackColumn column) const {
    return Cell(row, column).toString();
}

engines::AudioTags TracksModel::Tags(int row) const {
    engines::AudioTags tags;
    tags.album = CellText(row, TrackColumn::COL_TAG_ALBUM);
    tags.artist = CellText(row, TrackColumn::COL_TAG_ARTIST);
    tags.comment = CellText(row, TrackColumn::COL_TAG_COMMENT);
    tags.genre = CellText(row, TrackColumn::COL_TAG_GEN);
    tags.year = CellText(row, TrackColumn::COL_TAG_YEAR);
    tags.title = CellText(row, TrackColumn::COL_TAG_TITLE);
    tags.track = CellText(row, TrackColumn::COL_TAG_TRACK);
    return tags;
}

bool TracksModel::SetCell(int row, TrackColumn column, const QVariant& value) {
    const int c = columnIndex(column);
    if (!validRow(row) || c < 0 || c >= kTrackColumnCount) {
        return false;
    }
    // The value is stored even while redraw is off; only the announcement is held back until
    // SetRedraw(true).
    m_rows[row - 1].cells[static_cast<std::size_t>(c)] = value;
    if (m_redraw) {
        const QModelIndex at = index(row - 1, c);
        emit dataChanged(at, at);
    } else {
        m_changedWhileHidden = true;
    }
    return true;
}

int TracksModel::DecodeMark(int row) const {
    return validRow(row) ? m_rows.at(row - 1).decodeMark : -1;
}

bool TracksModel::SetDecodeMark(int row, int mark) {
    if (!validRow(row)) {
        return false;
    }
    m_rows[row - 1].decodeMark = mark;
    if (m_redraw) {
        const QModelIndex at = index(row - 1, 0);
        emit dataChanged(at, at, {Qt::DecorationRole});
    } else {
        m_changedWhileHidden = true;
    }
    return true;
}

int TracksModel::AddRow() {
    const int at = Rows();
    beginInsertRows({}, at, at);
    Track track;
    // Ids come from a counter that Clear and RemoveRow never reset, so a removed track's id is not
    // reused while the model lives.
    track.id = ++m_lastId;
    m_rows.append(std::move(track));
    endInsertRows();
    // Returns the new row's 1-based number: appended to 4 rows, it is row 5.
    return at + 1;
}

TrackId TracksModel::IdOfRow(int row) const {
    return validRow(row) ? m_rows.at(row - 1).id : 0;
}

int TracksModel::RowOfId(TrackId id) const {
    // Id 0 is no track; without this check no row would match it anyway, but the scan is skipped.
    if (id == 0) {
        return 0;
    }
    // A linear scan, because moves and sorts change where an id sits.
    for (int at = 0; at < Rows(); ++at) {
        if (m_rows.at(at).id == id) {
            return at + 1;
        }
    }
    return 0;
}

DecodedTrack TracksModel::Decoded(int row) const {
    return validRow(row) ? m_rows.at(row - 1).decoded : DecodedTrack{};
}

bool TracksModel::SetDecoded(TrackId id, const DecodedTrack& decoded) {
    const int row = RowOfId(id);
    if (row == 0) {
        return false;
    }
    m_rows[row - 1].decoded = decoded;
    // Nothing a cell shows changed, but a window that shows the track
    // (its properties) hears of it.
    if (m_redraw) {
        // The whole row is announced so that any view tied to any column of the track hears of the
        // change.
        emit dataChanged(index(row - 1, 0), index(row - 1, kTrackColumnCount - 1));
    } else {
        m_changedWhileHidden = true;
    }
    return true;
}

bool TracksModel::RemoveRow(int row) {
    if (!validRow(row)) {
        return false;
    }
    beginRemoveRows({}, row - 1, row - 1);
    m_rows.remove(row - 1);
    endRemoveRows();
    return true;
}

void TracksModel::Clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

int TracksModel::SelectedRow() const {
    const QModelIndex current = m_selection->currentIndex();
    // Uses the current index rather than the selection, so a row can be current without being
    // selected.
    return current.isValid() ? current.row() + 1 : 0;
}

void TracksModel::SetSelectedRow(int row) {
    if (!validRow(row)) {
        // An out-of-range row, 0 included, clears both the current index and every selected row.
        m_selection->clear();
        return;
    }
    m_selection->setCurrentIndex(index(row - 1, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TracksModel::IsRowSelected(int row) const {
    return validRow(row) && m_selection->isRowSelected(row - 1, {});
}

void TracksModel::SetRowSelected(int row, bool selected) {
    if (!validRow(row)) {
        return;
    }
    m_selection->select(index(row - 1, 0),
                        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                            QItemSelectionModel::Rows);
}

void TracksModel::SetRedraw(bool on) {
    m_redraw = on;
    // Switching redraw on ends any hidden state whatever the caller set before; one dataChanged
    // covers every cell because which cells changed is not recorded.
    if (on && m_changedWhileHidden) {
        m_changedWhileHidden = false;
        if (Rows() > 0) {
            emit dataChanged(index(0, 0), index(Rows() - 1, kTrackColumnCount - 1));
        }
    }
}

void TracksModel::RemoveSelectedTracks() {
    if (Rows() == 0) {
        // Even an empty list recomputes its totals, so the status bar receives totalsChanged.
        TotalTracksTimes();
        return;
    }
    const int selectedBefore = SelectedRow();
    const int startCount = Rows();
    int removed = 0;
    for (int i = 1; i <= startCount; ++i) {
        // Each removal shifts later rows up, so the walk subtracts what it has removed: with rows
        // 2 and 3 of 4 selected, i=2 removes row 2, then i=3 finds old row 3 at row 2.
        const int current = i - removed;
        if (IsRowSelected(current)) {
            RemoveRow(current);
            ++removed;
        }
    }
    SetRedraw(true);
    // The same row number, not the same track: after removing row 2 of 4, old row 3 becomes the
    // new row 2 and is selected.
    if (validRow(selectedBefore)) {
        SetSelectedRow(selectedBefore);
    } else if (Rows() > 0) {
        SetSelectedRow(1);
    }
    TotalTracksTimes();
}

void TracksModel::MoveTrack(int offset) {
    const int s = SelectedRow();
    const int n = s + offset;
    if (!validRow(s) || !validRow(n) || s == n) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Redraw is off during the swap, and m_changedWhileHidden below makes SetRedraw(true) announce
    // every cell before layoutChanged.
    SetRedraw(false);
    std::swap(m_rows[s - 1], m_rows[n - 1]);
    // Whoever holds on to one of the two tracks (an open properties window,
    // the selection) moves with it.
    QModelIndexList from;
    QModelIndexList to;
    for (const QModelIndex& held : persistentIndexList()) {
        if (held.row() == s - 1 || held.row() == n - 1) {
            from.append(held);
            // Example: with the selected row s=3 and offset -1, n=2, and an index held at 0-based
            // row 2 goes to row 1, so it follows its track.
            to.append(index(held.row() == s - 1 ? n - 1 : s - 1, held.column()));
        }
    }
    changePersistentIndexList(from, to);
    m_changedWhileHidden = true;
    SetRedraw(true);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TracksModel::CheckIfNameExist(const QString& name) const {
    for (int row = 1; row <= Rows(); ++row) {
        if (CellText(row, TrackColumn::FileName) == name) {
            return row;
        }
    }
    return 0;
}

qint64 TracksModel::TotalTracksTimes() {
    qint64 total = 0;
    for (const Track& track : m_rows) {
        // The time in seconds is read as trimmed text: " 120 " gives 120, while "2:00" or an empty
        // cell fails and adds nothing.
        const QVariant& value = track.cells[columnIndex(TrackColumn::COL_PERCENT)];
        bool ok = false;
        const qint64 seconds = value.toString().trimmed().toLongLong(&ok);
        if (ok) {
            total += seconds;
        }
    }
    m_totalSeconds = total;
    emit totalsChanged();
    return total;
}

QString TracksModel::TracksPanelText() const {
    return CountText(Rows(), QStringLiteral("Tracks"));
}

QString TracksModel::TimePanelText() const {
    // To the nearest minute: 5:55 is nearer 6 minutes than 5.
    return CountText((m_totalSeconds + 30) / 60, TransLine(Line::Minutes));
}

void TracksModel::SortByHeader(TrackColumn clicked) {
    // Size sorts by the byte count because its displayed text would not order by size.
    const TrackColumn key = clicked == TrackColumn::Size ? TrackColumn::COL_LEN_BYTES : clicked;
    sort(columnIndex(key), m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The flag flips after sorting, so the first click on any column sorts ascending and the next
    // click, on any column, sorts descending.
    m_sortAscending = !m_sortAscending;
}

int TracksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows();
}

int TracksModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kTrackColumnCount;
}

QVariant TracksModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Rows() || index.column() >= kTrackColumnCount) {
        return {};
    }
    const Track& track = m_rows.at(index.row());
    const auto column = static_cast<TrackColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return track.cells.at(static_cast<std::size_t>(index.column()));
    case Qt::DecorationRole:
        if (column == TrackColumn::FileName && (track.decodeMark == 0 || track.decodeMark == 1)) {
            return m_markIcons.at(static_cast<std::size_t>(track.decodeMark));
        }
        return {};
    case Qt::TextAlignmentRole:
        if (column == TrackColumn::Size || column == TrackColumn::TimeLength) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    case Qt::ForegroundRole:
        return track.missing ? m_missingForeground : QVariant();
    case Qt::ToolTipRole:
        if (track.missing) {
            return MissingFileText(
                track.cells.at(columnIndex(TrackColumn::COL_FILE_AS_SOURCE)).toString());
        }
        if (column == TrackColumn::FileName || column == TrackColumn::Location) {
            return track.cells.at(columnIndex(TrackColumn::Location));
        }
        return {};
    default:
        return {};
    }
}

QVariant TracksModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kTrackColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return m_headers.at(static_cast<std::size_t>(section));
    }
    const auto column = static_cast<TrackColumn>(section);
    if (role == Qt::TextAlignmentRole &&
        (column == TrackColumn::Size || column == TrackColumn::TimeLength)) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

void TracksModel::sort(int column, Qt::SortOrder order) {
    // With fewer than two rows there is no order to change, so no layout signals are sent.
    if (column < 0 || column >= kTrackColumnCount || Rows() < 2) {
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order_(static_cast<std::size_t>(Rows()));
    std::iota(order_.begin(), order_.end(), 0);
    const auto c = static_cast<std::size_t>(column);
    // A stable sort keeps rows with equal cells in their existing order, so sorting by one column
    // and then another keeps earlier ties.
    std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
        const int cmp = compareCells(m_rows.at(a).cells.at(c), m_rows.at(b).cells.at(c));
        return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
    });
    QVector<Track> sorted;
    sorted.reserve(Rows());
    std::vector<int> newRowOf(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) {
        sorted.append(m_rows.at(order_[i]));
        // newRowOf maps old row to new row: rows [c, a, b] sorted ascending give order_ [1, 2, 0],
        // so newRowOf[0] is 2, newRowOf[1] is 0 and newRowOf[2] is 1.
        newRowOf[static_cast<std::size_t>(order_[i])] = static_cast<int>(i);
    }
    m_rows = std::move(sorted);
    QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from) {
        to.append(index(newRowOf[static_cast<std::size_t>(old.row())], old.column()));
    }
    // Moving every persistent index keeps the selection and any open properties window on the same
    // tracks after the rows are reordered.
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TracksModel::RefreshMissingFiles() {
    int missing = 0;
    for (int i = 0; i < Rows(); ++i) {
        Track& track = m_rows[i];
        const QFileInfo source(
            track.cells.at(columnIndex(TrackColumn::COL_FILE_AS_SOURCE)).toString());
        // isFile is false both for a path that no longer exists and for one that now names a
        // directory, so both count as missing.
        const bool gone = !source.isFile();
        missing += gone ? 1 : 0;
        // Only rows whose state flipped are announced, and this happens even while redraw is off;
        // the returned count includes rows that were already missing.
        if (gone != track.missing) {
            track.missing = gone;
            emit dataChanged(index(i, 0), index(i, kTrackColumnCount - 1),
                             {Qt::ForegroundRole, Qt::ToolTipRole});
        }
    }
    return missing;
}

bool TracksModel::IsMissing(int row) const {
    return validRow(row) && m_rows.at(row - 1).missing;
}

QString TracksModel::MissingFileText(const QString& path) {
    return QStringLiteral("The file is missing: ") + path;
}

} // namespace vantrel::tracks
