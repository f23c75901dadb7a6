/*
 * Builds the two tracks-list printouts from a ListReport snapshot. CollectListReport copies each
 * grid row's name, time and size cells. BuildHtmlReport or BuildTextReport then turns the snapshot
 * into lines, and joinLines ends each line in CR-LF, adds one empty line and encodes the result as
 * UTF-8. The HTML form escapes every value with HtmlText inside a table of 25% cells; the text
 * form pads or cuts each value to a fixed column with FixedWidthColumn. Both number rows from 1
 * and call the optional rowDone after each row.
 */
#include "tools/PrintListReport.h"

#include "tracks/TracksModel.h"

#include <QStringList>

#include <algorithm>

namespace vantrel::tools {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The finished text: every line ends in CR-LF and one empty line follows.
QByteArray joinLines(const QStringList& lines) {
    // Example: lines "a" and "b" give "a\r\nb\r\n\r\n": the join puts CR-LF between them, the
    // first added CR-LF ends the last line and the second makes the empty line.
    return (lines.join(kCrLf) + kCrLf + kCrLf).toUtf8();
}

} // namespace

ListReport CollectListReport(const tracks::TracksModel& tracks, const QString& volumeId,
                             const QString& totalTime) {
    ListReport report{volumeId, totalTime, {}};
    report.rows.reserve(tracks.Rows());
    // Rows are read from 1 through Rows() inclusive; an empty model gives a report with no rows.
    for (int row = 1; row <= tracks.Rows(); ++row) {
        report.rows.append({tracks.CellText(row, tracks::TrackColumn::FileName),
                            tracks.CellText(row, tracks::TrackColumn::TimeLength),
                            tracks.CellText(row, tracks::TrackColumn::Size)});
    }
    return report;
}

QString HtmlText(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    // Walks UTF-16 code units; the four escaped characters are single units, so a surrogate pair
    // passes through unchanged as two units.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString FixedWidthColumn(const QString& value, int width) {
    // Measured in code points, so a character outside the basic plane counts once although it
    // takes two UTF-16 units.
    const QList<uint> points = value.toUcs4();
    const auto length = static_cast<int>(points.size());
    if (length <= width) {
        // A value that fits gets width - length + 1 spaces: "Name" in width 50 is 4 points plus 47
        // spaces, 51 in all, so one space always parts it from the next column.
        return value + QString(width - length + 1, QLatin1Char(' '));
    }
    // A value that does not fit keeps width - 1 points with no trailing space, e.g. a 60-point
    // name in width 50 keeps 49; a width of 0 or less keeps nothing.
    const QList<uint> kept = points.first(std::max(width - 1, 0));
    // The QList<uint> holds 32-bit code points, read as char32_t for fromUcs4.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

QByteArray BuildHtmlReport(const ListReport& report, const RowDone& rowDone) {
    const QString font = QStringLiteral("<font size=\"2\" face=\"Verdana\">");
    const QString cell = QStringLiteral("<td width=\"25%\"><font face=\"Verdana\" size=\"2\">");
    const QString cellEnd = QStringLiteral("</td>");
    QStringList lines;
    // Said first, so no browser guesses a legacy encoding for the UTF-8 text.
    lines << QStringLiteral("<meta charset=\"utf-8\">");
    lines << font + QStringLiteral("Disk Name:") + HtmlText(report.volumeId) +
                 QStringLiteral("</font><BR>");
    lines << font + QStringLiteral("Tracks:") + QString::number(report.rows.size()) +
                 QStringLiteral("</font><BR>");
    lines << font + QStringLiteral("Total Time:") + HtmlText(report.totalTime) +
                 QStringLiteral("</font><BR><BR>");
    lines << QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" "
                            "style=\"border-collapse: collapse\" bordercolor=\"#000000\" "
                            "width=\"100%\">");
    lines << QStringLiteral("<tr>");
    lines << cell + QStringLiteral("No") + cellEnd;
    lines << cell + QStringLiteral("Name") + cellEnd;
    lines << cell + QStringLiteral(" Time Length") + cellEnd;
    lines << cell + QStringLiteral("Size") + cellEnd;
    lines << QStringLiteral("</tr>");
    int number = 0;
    for (const ReportRow& row : report.rows) {
        ++number;
        lines << QStringLiteral("<tr>");
        // The row number is written with a closing parenthesis, e.g. "1)".
        lines << cell + QString::number(number) + QStringLiteral(")") + cellEnd;
        lines << cell + HtmlText(row.name) + cellEnd;
        lines << cell + HtmlText(row.time) + cellEnd;
        lines << cell + HtmlText(row.size) + cellEnd;
        lines << QStringLiteral("</tr>");
        // rowDone runs only after the row's closing tag is in the list, with the same 1-based
        // number.
        if (rowDone) {
            rowDone(number);
        }
    }
    lines << QStringLiteral("</table>");
    return joinLines(lines);
}

QByteArray BuildTextReport(const ListReport& report, const RowDone& rowDone) {
    QStringList lines;
    lines << QStringLiteral("Disk Name:") + report.volumeId;
    // The track count is the number of rows in the snapshot, not the model's current count.
    lines << QStringLiteral("Tracks:") + QString::number(report.rows.size());
    lines << QStringLiteral("Total Time:") + report.totalTime;
    lines << QString();
    lines << FixedWidthColumn(QStringLiteral("No'"), 10) +
                 FixedWidthColumn(QStringLiteral("Name"), 50) +
                 FixedWidthColumn(QStringLiteral("Time Length"), 20) +
                 FixedWidthColumn(QStringLiteral("Size"), 20);
    lines << QString(96, QLatin1Char('-'));
    int number = 0;
    for (const ReportRow& row : report.rows) {
        ++number;
        lines << FixedWidthColumn(QString::number(number) + QLatin1Char(')'), 10) +
                     FixedWidthColumn(row.name, 50) + FixedWidthColumn(row.time, 20) +
                     FixedWidthColumn(row.size, 20);
        if (rowDone) {
            rowDone(number);
        }
    }
    return joinLines(lines);
}

} // namespace vantrel::tools
