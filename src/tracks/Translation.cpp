/*
 * Keeps the interface texts in one function-local static table of 5001 slots and fills slots 1 to
 * 1000 from a translation file. TransLine and MenuCaption only read the table and give empty text
 * outside it, so they can be called before any load.
 */
#include "tracks/Translation.h"

#include "platform/TextFile.h"
#include "tracks/ProgramState.h"

#include <QFile>
#include <QFileInfo>

namespace vantrel::tracks {

QVector<QString>& TranslationTable() {
    static QVector<QString> table(kTranslationSlots);
    return table;
}

int LoadTranslation(const QString& path) {
    QVector<QString>& table = TranslationTable();
    // The table is created with kTranslationSlots entries; this only restores the size if a caller
    // shrank it through the non-const reference TranslationTable returns.
    if (table.size() < kTranslationSlots) {
        table.resize(kTranslationSlots);
    }
    QFile file(path);
    if (!file.exists()) {
        return kErrorFileNotFound;
    }
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        return kErrorFileAccess;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    const QStringList lines = platform::SplitTextLines(platform::DecodeText(bytes));
    const int available = std::min<int>(static_cast<int>(lines.size()), kTranslationLines);
    for (int i = 0; i < available; ++i) {
        // File line i+1 goes to slot i+1, so slot 0 is never written; the tenth line lands in slot
        // 10, which the RTL check reads.
        table[i + 1] = lines.at(i);
    }
    // A short file returns 62 before the RTL check, so a partial translation never switches the
    // reading direction.
    if (available < kTranslationLines) {
        return kErrorInputPastEnd;
    }
    if (table.at(10) == QLatin1String("RTL")) {
        programFlags().RightToLeft = true;
    }
    return 0;
}

QString TransLine(int line) {
    const QVector<QString>& table = TranslationTable();
    return line >= 0 && line < table.size() ? table.at(line) : QString();
}

QString MenuCaption(int line) {
    return QLatin1Char('&') + TransLine(line);
}

} // namespace vantrel::tracks
