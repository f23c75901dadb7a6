#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace vantrel::engines::discwriter {

// The letter of the image-file writer; optical drives get D, E, F ... in
// the order they are first seen, and keep their letter for the whole run.
inline constexpr QChar kImageWriterLetter = u'Z';

struct OpticalDrive {
    QChar letter;
    QString address; // "/dev/sr0"
    QString vendor;
    QString product;
};

// Every optical writer libburn finds. While another job holds a drive the
// library cannot scan; the last list found is given then.
QList<OpticalDrive> scanOpticalDrives();

// The writer that carries this letter in the last scan, if any.
bool findOpticalDrive(QChar letter, OpticalDrive* drive);

} // namespace vantrel::engines::discwriter
