/*
 * Maps each TrackColumn to its name, header translation line, starting width and visibility
 * through one constant table indexed by the enum's value.
 */
#include "tracks/TrackColumn.h"

#include "tracks/TranslationLines.h"

#include <array>
#include <optional>

namespace vantrel::tracks {

namespace {

// The rows of kColumns must follow TrackColumn's order, since the enum's value is the row's index.
struct ColumnInfo {
    const char* name;
    std::optional<Line> headerLine; // none: the column's name is its header
    int width;                      // pixels; 0: grid default
    bool shown;
};

// Widths in the grid's units, which are pixels.
constexpr std::array<ColumnInfo, kTrackColumnCount> kColumns{{
    {"FileName", Line::SourceFile, 140, true},
    {"Size", Line::ColumnSize, 100, true},
    {"TimeLength", Line::ColumnTime, 100, true},
    {"Progress", Line::ColumnProgress, 140, false},
    {"Info", Line::ColumnInfo, 50, false},
    {"Location", Line::ColumnLocation, 0, true},
    {"COL_ERASE_SOURCE", {}, 0, false},
    {"COL_DESTINATION_AS_SOURCE", {}, 0, false},
    {"COL_LEN_BYTES", {}, 0, false},
    {"COL_FILE_AS_SOURCE", {}, 0, false},
    {"COL_FILE_AS_TRACK", {}, 0, false},
    {"COL_FILE_AS_SELECTED", {}, 0, false},
    {"COL_FILE_AS_SELECTED_PERFIX", {}, 0, false},
    {"COL_FORMAT", {}, 0, false},
    {"COL_TAG_FROM_SOURCE", {}, 0, false},
    {"COL_TAG_TITLE", {}, 0, false},
    {"COL_TAG_ARTIST", {}, 0, false},
    {"COL_TAG_ALBUM", {}, 0, false},
    {"COL_TAG_TRACK", {}, 0, false},
    {"COL_TAG_YEAR", {}, 0, false},
    {"COL_TAG_GEN", {}, 0, false},
    {"COL_TAG_COMMENT", {}, 0, false},
    {"COL_PERCENT", {}, 0, false},
}};

const ColumnInfo& info(TrackColumn column) {
    // at() throws std::out_of_range for a value outside the 23 rows instead of reading past the
    // table.
    return kColumns.at(static_cast<std::size_t>(columnIndex(column)));
}

} // namespace

QString columnName(TrackColumn column) {
    return QString::fromLatin1(info(column).name);
}

int columnHeaderLine(TrackColumn column) {
    const std::optional<Line> line = info(column).headerLine;
    // The seventeen columns from COL_ERASE_SOURCE on have no line in the table and give 0.
    return line ? static_cast<int>(*line) : 0;
}

bool columnShown(TrackColumn column) {
    return info(column).shown;
}

// Location's 0 leaves its width to the grid as well.
int columnWidth(TrackColumn column) {
    return info(column).width;
}

} // namespace vantrel::tracks
