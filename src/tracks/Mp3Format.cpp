/*
 * Reads and writes a track's MP3 format as CR-LF-ended lines. BuildFormatText and FormatText write
 * the lines in their fixed order. ReadFormatText splits a text on the same line end and parses
 * each line with the helpers, leaving a setting without a value when its line is missing or
 * unreadable.
 */
#include "tracks/Mp3Format.h"

#include <QStringList>

namespace vantrel::tracks {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

QString flagText(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

// Accepts True or False in any letter case after trimming, or else any number, with non-zero as
// true; an empty line gives no value.
std::optional<bool> booleanText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (ok) {
        return number != 0.0;
    }
    return std::nullopt;
}

std::optional<int> integerText(const QString& text) {
    bool ok = false;
    // Spaces around the number are allowed; any other text that cannot be read gives no value.
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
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

bool IsTrueText(const QString& text) {
    return text == QLatin1String("True");
}

Mp3Format ReadFormatText(const QString& text) {
    // Splitting never gives an empty list, so the first line is always there, and an empty text
    // reads as no copy-tags setting. A five-line text splits into six parts, the last one empty.
    const QStringList lines = text.split(kLineEnd);
    Mp3Format settings;
    settings.copyTags = booleanText(lines.at(0));
    if (lines.size() > 1) {
        // VBR takes only an exact, untrimmed "True", so "true" or " True" reads as CBR rather than
        // as no value.
        settings.vbr = IsTrueText(lines.at(1));
    }
    if (lines.size() > 2) {
        settings.maxVbrBitrate = integerText(lines.at(2));
    }
    if (lines.size() > 3) {
        settings.quality = integerText(lines.at(3));
    }
    if (lines.size() > 4) {
        settings.bitrate = integerText(lines.at(4));
    }
    return settings;
}

QString FormatText(const Mp3Format& format) {
    // A text of more than one line always says VBR or not (any second line
    // does), so a format that does not is at most its first line.
    if (!format.vbr) {
        // Without a VBR setting, the text is only the first line with no line end, or "" when
        // copy-tags is unset too.
        return format.copyTags ? flagText(*format.copyTags) : QString();
    }
    const auto number = [](const std::optional<int>& value) {
        return value ? QString::number(*value) : QString();
    };
    // Each unset setting becomes an empty line, so all five line ends stay.
    const QString lines[] = {format.copyTags ? flagText(*format.copyTags) : QString(),
                             flagText(*format.vbr), number(format.maxVbrBitrate),
                             number(format.quality), number(format.bitrate)};
    QString text;
    for (const QString& line : lines) {
        text += line + kLineEnd;
    }
    return text;
}

} // namespace vantrel::tracks
