#pragma once

#include <QString>

namespace vantrel::id3 {

// A date as ID3v2.3 stores it: the year alone in TYER, day and month in TDAT
// ("DDMM"), hour and minute in TIME ("HHMM"). Other programs show no year
// when TYER holds anything but four digits.
struct Id3v23Date {
    QString year;     // TYER
    QString dayMonth; // TDAT, empty when the date has no day
    QString time;     // TIME, empty when the date has no time
};

// Splits an ISO 8601 date as version 2.4's TDRC, OGG, WMA and APE tags hold
// it ("1997-06-02", "1997-06-02T14:30", "1997-06", "1997"). Text that does not
// start with such a date comes back whole as the year.
Id3v23Date splitRecordingDate(const QString& date);

// The other way, for a version 2.4 tag: "1997", "1997-06-02" or
// "1997-06-02T14:30" from the parts that are well formed (a TDAT or TIME of
// other than four digits is left out). A year that is not four digits comes
// back as it stands.
QString joinRecordingDate(const Id3v23Date& date);

} // namespace vantrel::id3
