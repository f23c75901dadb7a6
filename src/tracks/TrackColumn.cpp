#include "tracks/TrackColumn.h"

#include <array>

namespace vantrel::tracks {

namespace {

struct ColumnInfo {
    const char* name;
    int headerLine;
    int width; // pixels; 0: grid default
    bool shown;
};

// Widths in the grid's units, which are pixels.
constexpr std::array<ColumnInfo, kTrackColumnCount> kColumns{{
    {"FileName", 101, 140, true},
    {"Size", 102, 100, true},
    {"TimeLength", 106, 100, true},
    {"Progress", 103, 140, false},
    {"Info", 104, 50, false},
    {"Location", 107, 0, true},
    {"COL_ERASE_SOURCE", 0, 0, false},
    {"COL_DESTINATION_AS_SOURCE", 0, 0, false},
    {"COL_LEN_BYTES", 0, 0, false},
    {"COL_FILE_AS_SOURCE", 0, 0, false},
    {"COL_FILE_AS_TRACK", 0, 0, false},
    {"COL_FILE_AS_SELECTED", 0, 0, false},
    {"COL_FILE_AS_SELECTED_PERFIX", 0, 0, false},
    {"COL_FORMAT", 0, 0, false},
    {"COL_TAG_FROM_SOURCE", 0, 0, false},
    {"COL_TAG_TITLE", 0, 0, false},
    {"COL_TAG_ARTIST", 0, 0, false},
    {"COL_TAG_ALBUM", 0, 0, false},
    {"COL_TAG_TRACK", 0, 0, false},
    {"COL_TAG_YEAR", 0, 0, false},
    {"COL_TAG_GEN", 0, 0, false},
    {"COL_TAG_COMMENT", 0, 0, false},
    {"COL_PERCENT", 0, 0, false},
}};

const ColumnInfo& info(TrackColumn column) {
    return kColumns.at(static_cast<std::size_t>(columnIndex(column)));
}

} // namespace

QString columnName(TrackColumn column) {
    return QString::fromLatin1(info(column).name);
}

int columnHeaderLine(TrackColumn column) {
    return info(column).headerLine;
}

bool columnShown(TrackColumn column) {
    return info(column).shown;
}

int columnWidth(TrackColumn column) {
    return info(column).width;
}

} // namespace vantrel::tracks
