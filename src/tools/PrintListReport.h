#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

namespace vantrel::tracks {
class TracksModel;
}

// The two printouts of the tracks list: an HTML page for the browser and a
// fixed-width text for the text editor. Both list every row's number, name,
// play time and size as the grid shows them, under the volume ID, the track
// count and the total time. Texts are UTF-8 with CR-LF line ends.
namespace vantrel::tools {

struct ReportRow {
    QString name;
    QString time;
    QString size;
};

struct ListReport {
    QString volumeId;
    QString totalTime; // the main window's total-time panel, e.g. "12 Minutes"
    QVector<ReportRow> rows;
};

// The rows of the list as the grid shows them.
ListReport CollectListReport(const tracks::TracksModel& tracks, const QString& volumeId,
                             const QString& totalTime);

// Called after each row with its number (from 1).
using RowDone = std::function<void(int row)>;

QByteArray BuildHtmlReport(const ListReport& report, const RowDone& rowDone = {});
QByteArray BuildTextReport(const ListReport& report, const RowDone& rowDone = {});

// A text-file column of `width`: the value and width - length + 1 spaces when
// it fits, else only its first width - 1 characters. Characters are Unicode
// code points, so a character outside the basic plane is never cut in half.
QString FixedWidthColumn(const QString& value, int width);

// The text with <, >, & and " written as character references, so a track
// name that looks like markup stays text in the page.
QString HtmlText(const QString& text);

} // namespace vantrel::tools
