#include "tracks/Translation.h"

#include "tracks/ProgramState.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace vantrel::tracks {

QVector<QString>& TranslationTable() {
    static QVector<QString> table(kTranslationSlots);
    return table;
}

namespace {

QString decodeText(const QByteArray& bytes) {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) {
        body.remove(0, 3);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
    }
    return text;
}

} // namespace

int LoadTranslation(const QString& path) {
    QVector<QString>& table = TranslationTable();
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

    const QString text = decodeText(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) {
        lines.removeLast(); // the line end of the last line starts no new line
    }
    if (text.isEmpty()) {
        lines.clear();
    }
    const int available = std::min<int>(static_cast<int>(lines.size()), kTranslationLines);
    for (int i = 0; i < available; ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        table[i + 1] = line;
    }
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
