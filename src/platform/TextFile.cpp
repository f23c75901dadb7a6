#include "platform/TextFile.h"

#include <QFile>
#include <QStringDecoder>

namespace vantrel::platform {

QString DecodeText(const QByteArray& bytes) {
    // Editors on other systems put a byte-order mark in front of UTF-8; it is
    // no character of the first line (a path or a caption would not match).
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QStringList SplitTextLines(const QString& text) {
    if (text.isEmpty()) {
        return {};
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.constLast().isEmpty()) {
        lines.removeLast();
    }
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    return lines;
}

QStringList ReadTextFileLines(const QString& path, bool* readable) {
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? file.readAll() : QByteArray();
    const bool ok = opened && file.error() == QFileDevice::NoError;
    if (readable) {
        *readable = ok;
    }
    return ok ? SplitTextLines(DecodeText(bytes)) : QStringList();
}

} // namespace vantrel::platform
