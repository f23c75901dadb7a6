#pragma once

#include <QString>

// The MP3 format text of a track: five CR-LF-ended lines (copy tags, VBR,
// maximum VBR bitrate, quality index, bitrate) in the "COL_FORMAT" column.
namespace vantrel::trackprops {

// Builds a format text, one line per setting in the fixed order. A bitrate
// without a choice is passed as "" and a quality without one as -1; the text
// keeps its five lines either way.
QString BuildFormatText(bool copyTags, bool vbr, const QString& maxVbrBitrate, int quality,
                        const QString& bitrate);

// The format text of a new track, from the MP3 defaults of the options.
QString DefaultFormatText();

// True exactly for "True" (letter case counts).
bool IsTrueText(const QString& text);

} // namespace vantrel::trackprops
