#include "id3/RecordingDate.h"

#include <QRegularExpression>

namespace vantrel::id3 {

Id3v23Date splitRecordingDate(const QString& date) {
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

} // namespace vantrel::id3
