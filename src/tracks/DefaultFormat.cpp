/*
 * Builds the format text for a new track from the MP3 defaults in the program options, passing
 * both bitrates to BuildFormatText as decimal text.
 */
#include "tracks/DefaultFormat.h"

#include "settings/ProgramOptions.h"

namespace vantrel::tracks {

QString DefaultFormatText() {
    const auto& options = settings::ProgramOptions;
    return BuildFormatText(options.DefaultMp3CopyTags, options.DefaultMp3Vbr,
                           QString::number(options.DefaultMp3MaxVbrBitrate),
                           options.DefaultMp3Quality, QString::number(options.DefaultMp3Bitrate));
}

} // namespace vantrel::tracks
