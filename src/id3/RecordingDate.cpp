/*
 * Converts between ISO 8601 dates and the year, DDMM and HHMM parts that ID3v2.3 keeps in separate
 * frames.
 */
#include "id3/RecordingDate.h"

#include <QRegularExpression>

namespace vantrel::id3 {

Id3v23Date splitRecordingDate(const QString& date) {
    // Example: "1997-06-02T14:30:05" gives year 1997, dayMonth 0206 and time 1430, dropping the
    // seconds. "1997-06" keeps only the year, since TDAT needs a day.
    static const QRegularExpression kIsoDate(QStringLiteral(
        R"(^\s*(\d{4})(?:-(\d{2})(?:-(\d{2})(?:[T ](\d{2}):(\d{2})(?::\d{2})?)?)?)?\s*$)"));
    const QRegularExpressionMatch match = kIsoDate.match(date);
    if (!match.hasMatch()) {
        return {date, {}, {}};
    }
    Id3v23Date split;
    split.year = match.captured(1);
    if (match.hasCaptured(3)) {
        split.dayMonth = match.captured(3) + match.captured(2);
    }
    if (match.hasCaptured(5)) {
        split.time = match.captured(4) + match.captured(5);
    }
    return split;
}

QString joinRecordingDate(const Id3v23Date& date) {
    static const QRegularExpression kFourDigits(QStringLiteral(R"(^\d{4}$)"));
    const QString year = date.year.trimmed();
    if (!kFourDigits.match(year).hasMatch()) {
        // The untrimmed text comes back.
        return date.year;
    }
    QString joined = year;
    // Example: dayMonth "0206" adds "-06-02". A time is added only after a valid day and month.
    if (kFourDigits.match(date.dayMonth).hasMatch()) {
        joined +=
            QLatin1Char('-') + date.dayMonth.mid(2, 2) + QLatin1Char('-') + date.dayMonth.left(2);
        if (kFourDigits.match(date.time).hasMatch()) {
            joined += QLatin1Char('T') + date.time.left(2) + QLatin1Char(':') + date.time.mid(2, 2);
        }
    }
    return joined;
}

} // namespace vantrel::id3
