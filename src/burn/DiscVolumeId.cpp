#include "burn/DiscVolumeId.h"

#include <QLineEdit>

#include <algorithm>

namespace vantrel::burn {

namespace {

constexpr qsizetype kIsoLabelBytes = 32;
constexpr qsizetype kJolietLabelUnits = 16;

} // namespace

bool FitsDiscLabel(const QString& volumeId) {
    return volumeId.size() <= kJolietLabelUnits && volumeId.toUtf8().size() <= kIsoLabelBytes;
}

QString CutToDiscLabel(const QString& volumeId) {
    QString cut = volumeId.left(kJolietLabelUnits);
    while (!FitsDiscLabel(cut) || (!cut.isEmpty() && cut.back().isHighSurrogate())) {
        cut.chop(1);
    }
    return cut;
}

QString DiscVolumeId(const QString& volumeId) {
    const QString cut = CutToDiscLabel(volumeId);
    return cut.isEmpty() ? kDefaultVolumeId : cut;
}

QValidator::State VolumeIdValidator::validate(QString& input, int& pos) const {
    const QString cut = CutToDiscLabel(input);
    if (cut != input) {
        input = cut;
        pos = std::min(pos, static_cast<int>(input.size()));
    }
    return Acceptable;
}

void LimitToDiscLabel(QLineEdit* box) {
    // The length limit keeps what is typed in the middle from pushing
    // characters off the end; the validator adds the byte limit.
    box->setMaxLength(static_cast<int>(kJolietLabelUnits));
    box->setValidator(new VolumeIdValidator(box));
}

} // namespace vantrel::burn
