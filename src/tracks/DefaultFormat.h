#pragma once

#include <QString>

#include <optional>

// The MP3 format text of a track: five CR-LF-ended lines (copy tags, VBR,
// maximum VBR bitrate, quality index, bitrate) in the "COL_FORMAT" column.
namespace vantrel::tracks {

// Builds a format text, one line per setting in the fixed order. A bitrate
// without a choice is passed as "" and a quality without one as -1; the text
// keeps its five lines either way.
QString BuildFormatText(bool copyTags, bool vbr, const QString& maxVbrBitrate, int quality,
                        const QString& bitrate);

// The format text of a new track, from the MP3 defaults of the options.
QString DefaultFormatText();

// True exactly for "True" (letter case counts).
bool IsTrueText(const QString& text);

// What a format text says, line by line. A missing line, or one that cannot
// be read as what it should hold, gives nothing: the reader keeps its own
// value for that setting.
struct FormatSettings {
    // Line 1: "True"/"False" in any letter case, or a number (non-zero is true).
    std::optional<bool> copyTags;
    // Line 2: exactly "True" is VBR; any other text is CBR.
    std::optional<bool> vbr;
    std::optional<int> maxVbrBitrate; // line 3, kbit/s
    std::optional<int> quality;       // line 4, 0 (best) to 8
    std::optional<int> bitrate;       // line 5, kbit/s
};
FormatSettings ReadFormatText(const QString& text);

} // namespace vantrel::tracks
