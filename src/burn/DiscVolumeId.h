#pragma once

#include <QString>
#include <QValidator>

class QLineEdit;

namespace vantrel::burn {

// The volume ID every start begins with, and what an empty ID becomes.
inline const QString kDefaultVolumeId = QStringLiteral("NEW_MP3_CD");

// True when the disc keeps `volumeId` whole in both of its labels: the
// ISO 9660 one holds 32 bytes (UTF-8 as this program writes it), the Joliet
// one, which Windows and most players show, 16 UTF-16 code units.
bool FitsDiscLabel(const QString& volumeId);

// The longest start of `volumeId` that FitsDiscLabel, never cutting a
// character in two.
QString CutToDiscLabel(const QString& volumeId);

// The label a disc gets: cut to fit, and the default when nothing is left.
QString DiscVolumeId(const QString& volumeId);

// Cuts every text the box is given down to what the disc keeps.
class VolumeIdValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Makes `box` take only what the disc keeps: typing stops at the limit and
// a pasted text is cut to it. Text put in by the program is not checked.
void LimitToDiscLabel(QLineEdit* box);

} // namespace vantrel::burn
