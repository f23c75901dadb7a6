#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace vantrel::tracks {

// The list of MP3 bitrates (kbit/s) the options and the track properties
// offer, named `name`, with nothing selected.
QComboBox* Mp3BitrateList(QWidget* parent, const QString& name);

// Selects the entry that reads `rate`; a rate the list lacks leaves the
// selection as it was.
void SelectBitrate(QComboBox* list, int rate);

} // namespace vantrel::tracks
