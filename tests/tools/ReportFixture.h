/*
 * Supplies a three-row tracks list and the exact bytes the text and HTML reports must make of it.
 * fillReportList puts names, times, sizes, artists and titles into a TracksModel, and the two
 * expected files are built from the same name helpers, so changing a name changes both sides at
 * once. The rows are chosen to hit the name column's cut, a character of two UTF-16 units, letters
 * outside ASCII, and markup both in names and in the disk name.
 */
#pragma once

// A small tracks list for the report tests and the exact files the reports
// must make of it, spelled out here column by column.
#include "tracks/TracksModel.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantrel::test {

// 60 characters; the 49th is outside the basic plane (two UTF-16 units), so
// a cut by UTF-16 units would split it.
inline QString sixtyCharacterName() {
    // 48 letters, one character of two UTF-16 units and the 11 characters of "tail567.mp3" make 60
    // characters in 61 UTF-16 units.
    return QString(48, QLatin1Char('L')) + QString::fromUtf8("\xF0\x9F\x8E\xB5") +
           QStringLiteral("tail567.mp3");
}
// The first 49 characters of it.
inline QString sixtyCharacterNameCut() {
    // Ends just after the two-unit character, so a cut at 49 characters keeps it whole, where a
    // cut at 49 UTF-16 units would keep only its first half.
    return QString(48, QLatin1Char('L')) + QString::fromUtf8("\xF0\x9F\x8E\xB5");
}
// 50 characters with letters outside ASCII.
inline QString fiftyCharacterName() {
    return QString::fromUtf8("Bj\xC3\xB6rk \xE2\x80\x93 J\xC3\xB3ga ") +
           QString(33, QLatin1Char('x')) + QStringLiteral(".mp3");
}
inline QString markupName() {
    return QStringLiteral("<script>alert(\"x&y\")</script>.mp3");
}

// Carries <, >, & and double quotes: the text report prints the disk name unchanged, while the
// HTML report must escape each of them.
inline constexpr const char* kVolumeId = "MY <DISC> & \"more\"";
inline constexpr const char* kTotalTime = "12 Minutes";

inline void fillReportList(tracks::TracksModel& model) {
    struct Row {
        QString name, time, size, artist;
    };
    // The artist cells hold markup as well, but neither expected report contains an artist or a
    // title, so these texts must never reach a report.
    const Row rows[] = {
        {sixtyCharacterName(), QStringLiteral("0:03:07"), QStringLiteral("4.77 MB"),
         QStringLiteral("<b>Artist</b>")},
        {fiftyCharacterName(), QStringLiteral("1:00:00"), QStringLiteral("700 MB"),
         QString::fromUtf8("S\xC3\xA9verine")},
        {markupName(), QStringLiteral("0:00:59"), QStringLiteral("512"),
         QStringLiteral("<img src=x onerror=alert(1)>")},
    };
    for (const Row& row : rows) {
        // The index AddRow returns addresses all five cells of the new row.
        const int at = model.AddRow();
        model.SetCell(at, tracks::TrackColumn::FileName, row.name);
        model.SetCell(at, tracks::TrackColumn::TimeLength, row.time);
        model.SetCell(at, tracks::TrackColumn::Size, row.size);
        model.SetCell(at, tracks::TrackColumn::COL_TAG_ARTIST, row.artist);
        model.SetCell(at, tracks::TrackColumn::COL_TAG_TITLE, row.name);
    }
}

inline QByteArray expectedTextReport() {
    const auto sp = [](int n) {
        return QString(n, QLatin1Char(' '));
    };
    // Column widths traced from the fixed-width rule: number 10 ("1)" plus 9 spaces = 11), name 50
    // (a 50-character name plus one space = 51; the 33-character markup name plus 18 spaces = 51),
    // time and size 20 each ("0:03:07" plus 14 = 21, "512" plus 18 = 21).
    const QStringList lines{
        QStringLiteral("Disk Name:MY <DISC> & \"more\""),
        QStringLiteral("Tracks:3"),
        QStringLiteral("Total Time:12 Minutes"),
        QString(),
        QStringLiteral("No'") + sp(8) + QStringLiteral("Name") + sp(47) +
            QStringLiteral("Time Length") + sp(10) + QStringLiteral("Size") + sp(17),
        QString(96, QLatin1Char('-')),
        // 60 characters: 49 of them, and the time follows directly.
        QStringLiteral("1)") + sp(9) + sixtyCharacterNameCut() + QStringLiteral("0:03:07") +
            sp(14) + QStringLiteral("4.77 MB") + sp(14),
        // 50 characters: one space after.
        QStringLiteral("2)") + sp(9) + fiftyCharacterName() + sp(1) + QStringLiteral("1:00:00") +
            sp(14) + QStringLiteral("700 MB") + sp(15),
        QStringLiteral("3)") + sp(9) + markupName() + sp(50 - 33 + 1) + QStringLiteral("0:00:59") +
            sp(14) + QStringLiteral("512") + sp(18),
    };
    // Lines end in CR LF and the file closes with one empty line; encoding to UTF-8 makes the byte
    // comparison check how the names are encoded too.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")).toUtf8();
}

inline QByteArray expectedHtmlReport() {
    // Every cell, the headings included, opens with this same text; only the content after it
    // differs.
    const QString c = QStringLiteral("<td width=\"25%\"><font face=\"Verdana\" size=\"2\">");
    // Names are neither cut nor padded here: the 60-character name appears whole, and only markup
    // is escaped, in the disk name and the third name; the Time Length heading keeps its leading
    // space.
    QStringList lines{
        QStringLiteral("<meta charset=\"utf-8\">"),
        QStringLiteral("<font size=\"2\" face=\"Verdana\">Disk Name:MY &lt;DISC&gt; &amp; "
                       "&quot;more&quot;</font><BR>"),
        QStringLiteral("<font size=\"2\" face=\"Verdana\">Tracks:3</font><BR>"),
        QStringLiteral("<font size=\"2\" face=\"Verdana\">Total Time:12 Minutes</font><BR><BR>"),
        QStringLiteral("<table border=\"1\" cellpadding=\"0\" cellspacing=\"0\" "
                       "style=\"border-collapse: collapse\" bordercolor=\"#000000\" "
                       "width=\"100%\">"),
        QStringLiteral("<tr>"),
        c + QStringLiteral("No</td>"),
        c + QStringLiteral("Name</td>"),
        c + QStringLiteral(" Time Length</td>"),
        c + QStringLiteral("Size</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("<tr>"),
        c + QStringLiteral("1)</td>"),
        c + sixtyCharacterName() + QStringLiteral("</td>"),
        c + QStringLiteral("0:03:07</td>"),
        c + QStringLiteral("4.77 MB</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("<tr>"),
        c + QStringLiteral("2)</td>"),
        c + fiftyCharacterName() + QStringLiteral("</td>"),
        c + QStringLiteral("1:00:00</td>"),
        c + QStringLiteral("700 MB</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("<tr>"),
        c + QStringLiteral("3)</td>"),
        c + QStringLiteral("&lt;script&gt;alert(&quot;x&amp;y&quot;)&lt;/script&gt;.mp3</td>"),
        c + QStringLiteral("0:00:59</td>"),
        c + QStringLiteral("512</td>"),
        QStringLiteral("</tr>"),
        QStringLiteral("</table>"),
    };
    // Same ending as the text report: CR LF between lines and one empty line at the end.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")).toUtf8();
}

} // namespace vantrel::test
