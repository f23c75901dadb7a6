/*
 * Turns the five MP3 encoding settings into the format text the header describes and reads its
 * flags back with IsTrueText.
 */
#include "trackprops/DefaultFormat.h"

#include "settings/ProgramOptions.h"

namespace vantrel::trackprops {

namespace {

// Every line, the last included, ends in CR LF: BuildFormatText(true, false, "320", 2, "128")
// gives "True\r\nFalse\r\n320\r\n2\r\n128\r\n".
const QString kLineEnd = QStringLiteral("\r\n");

// Writes exactly the two spellings IsTrueText compares against, so a flag survives a round trip.
QString flagText(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

QString BuildFormatText(bool copyTags, bool vbr, const QString& maxVbrBitrate, int quality,
                        const QString& bitrate) {
    QString text;
    text += flagText(copyTags) + kLineEnd;
    text += flagText(vbr) + kLineEnd;
    text += maxVbrBitrate + kLineEnd;
    text += QString::number(quality) + kLineEnd;
    text += bitrate + kLineEnd;
    return text;
}

QString DefaultFormatText() {
    const auto& options = settings::ProgramOptions;
    return BuildFormatText(options.DefaultMp3CopyTags, options.DefaultMp3Vbr,
                           QString::number(options.DefaultMp3MaxVbrBitrate),
                           options.DefaultMp3Quality, QString::number(options.DefaultMp3Bitrate));
}

bool IsTrueText(const QString& text) {
    return text == QLatin1String("True");
}

} // namespace vantrel::trackprops
