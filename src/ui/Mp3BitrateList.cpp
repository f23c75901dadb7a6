/*
 * Builds bitrate combo boxes and selects entries by their text, both spelled with QString::number
 * so they agree.
 */
#include "ui/Mp3BitrateList.h"

#include "settings/ProgramOptions.h"

#include <QComboBox>

namespace vantrel::tracks {

QComboBox* Mp3BitrateList(QWidget* parent, const QString& name) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (const int rate : settings::mp3Bitrates()) {
        list->addItem(QString::number(rate));
    }
    // Adding the first item selects it, so the index is reset to show no choice.
    list->setCurrentIndex(-1);
    return list;
}

void SelectBitrate(QComboBox* list, int rate) {
    // An exact match keeps 32 from matching 320.
    const int at = list->findText(QString::number(rate), Qt::MatchExactly);
    if (at >= 0) {
        list->setCurrentIndex(at);
    }
}

} // namespace vantrel::tracks
