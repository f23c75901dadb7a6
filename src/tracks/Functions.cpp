/*
 * Small helpers for path pieces, file-name checks, and the size, time and count texts the lists
 * show; each works on its own.
 */
#include "tracks/Functions.h"

#include "tracks/ProgramState.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace vantrel::tracks {

QString FileNamePart(const QString& path) {
    // With no "/", lastIndexOf gives -1, so the whole text is kept; FolderPart gets "" the same
    // way.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FolderPart(const QString& path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool IsFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool IsLegalFileName(const QString& name) {
    for (const QChar c : QStringLiteral("?*:><|\\\"/")) {
        if (name.contains(c)) {
            return false;
        }
    }
    return true;
}

QString SizeText(qint64 bytes) {
    if (bytes < 0) {
        return {};
    }
    if (bytes == 0) {
        return QStringLiteral("0");
    }
    int k = 0;
    double x = static_cast<double>(bytes);
    // Divides by 1024 while the value is 1000 or more, so 5,000,000 bytes become 4.77 MB and 1000
    // bytes become 0.98 KB.
    while (x >= 1000) {
        x /= 1024;
        ++k;
    }
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    // Two decimals below 10, one below 100, none above, with the current locale's decimal sign.
    const int decimals = x < 10 ? 2 : (x < 100 ? 1 : 0);
    QString text = locale.toString(x, 'f', decimals);
    switch (k) {
    case 0:
        break;
    case 1:
        text += QStringLiteral(" KB");
        break;
    case 2:
        text += QStringLiteral(" MB");
        break;
    case 3:
        text += QStringLiteral(" GB");
        break;
    case 4:
        text += QStringLiteral(" TB");
        break;
    default:
        // Past TB, the number carries a power suffix of three times the step count.
        text += QStringLiteral(" x10^") + QString::number(3 * k) + QStringLiteral(" bytes");
        break;
    }
    return text;
}

QString TimeText(qint64 seconds) {
    // Flooring keeps negative counts consistent: 187 gives 0:03:07, and -1 gives -1:59:59 because
    // the remainder is brought into 0 to 59.
    const qint64 hours = static_cast<qint64>(std::floor(seconds / 3600.0));
    const qint64 minutes = static_cast<qint64>(std::floor(seconds / 60.0)) - 60 * hours;
    const qint64 rest = ((seconds % 60) + 60) % 60;
    return QString::number(hours) + QLatin1Char(':') +
           QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) + QLatin1Char(':') +
           QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
}

QString CountText(qint64 count, const QString& plural) {
    QString word = plural;
    // Only a count of exactly 1 loses the final "s"; 0 keeps the plural.
    if (count == 1 && word.endsWith(QLatin1Char('s'))) {
        word.chop(1);
    }
    return QString::number(count) + QLatin1Char(' ') + word;
}

} // namespace vantrel::tracks
