#pragma once

#include <QString>

#include <optional>

// How a track is decoded to MP3, and its text form: five CR-LF-ended lines
// (copy tags, VBR, maximum VBR bitrate, quality index, bitrate), the form a
// track's format has in the "COL_FORMAT" cell and in the track settings file.
namespace vantrel::tracks {

// A track's MP3 format. A setting without a value leaves the choice to
// whoever decodes (the default format, the options): a text line that is
// missing, or that cannot be read as what it should hold, gives none.
struct Mp3Format {
    // Line 1: "True"/"False" in any letter case, or a number (non-zero is true).
    std::optional<bool> copyTags;
    // Line 2: exactly "True" is VBR; any other text is CBR.
    std::optional<bool> vbr;
    std::optional<int> maxVbrBitrate; // line 3, kbit/s
    std::optional<int> quality;       // line 4, 0 (best) to 8
    std::optional<int> bitrate;       // line 5, kbit/s

    bool operator==(const Mp3Format&) const = default;
};

// Builds a format text, one line per setting in the fixed order. A bitrate
// without a choice is passed as "" and a quality without one as -1; the text
// keeps its five lines either way.
QString BuildFormatText(bool copyTags, bool vbr, const QString& maxVbrBitrate, int quality,
                        const QString& bitrate);

// True exactly for "True" (letter case counts).
bool IsTrueText(const QString& text);

// What a format text says, line by line.
Mp3Format ReadFormatText(const QString& text);

// The text of a format: its five lines, an empty one for each setting
// without a value; only the first line for a format that does not say
// whether it is VBR (such a text has no second line); "" for no setting.
// Read again it gives the same format, and the format of a text that
// BuildFormatText made gives that text again.
QString FormatText(const Mp3Format& format);

} // namespace vantrel::tracks
