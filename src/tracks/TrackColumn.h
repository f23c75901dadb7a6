#pragma once

#include <QString>

namespace vantrel::tracks {

// The 23 columns of the tracks list, in their fixed order. The value is the
// model's column index; the first four shown are FileName, Size, TimeLength
// and Location.
enum class TrackColumn : int {
    FileName,
    Size,
    TimeLength,
    Progress,
    Info,
    Location,
    COL_ERASE_SOURCE,
    COL_DESTINATION_AS_SOURCE,
    COL_LEN_BYTES,
    COL_FILE_AS_SOURCE,
    COL_FILE_AS_TRACK,
    COL_FILE_AS_SELECTED,
    COL_FILE_AS_SELECTED_PERFIX,
    COL_FORMAT,
    COL_TAG_FROM_SOURCE,
    COL_TAG_TITLE,
    COL_TAG_ARTIST,
    COL_TAG_ALBUM,
    COL_TAG_TRACK,
    COL_TAG_YEAR,
    COL_TAG_GEN,
    COL_TAG_COMMENT,
    COL_PERCENT,
};

inline constexpr int kTrackColumnCount = 23;

constexpr int columnIndex(TrackColumn column) {
    return static_cast<int>(column);
}

// The column's name ("FileName", "COL_LEN_BYTES", ...).
QString columnName(TrackColumn column);
// Translation line of the header for the first six columns, 0 for the rest.
int columnHeaderLine(TrackColumn column);
// Whether the grid shows the column.
bool columnShown(TrackColumn column);
// Width in pixels when the grid starts; 0 for the grid's default.
int columnWidth(TrackColumn column);

} // namespace vantrel::tracks
