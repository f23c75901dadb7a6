#include "platform/TextFile.h"

#include "platform/PosixFile.h"

#include <QStringDecoder>

#include <sys/stat.h>

namespace vantrel::platform {

std::optional<QByteArray> ReadKeptFile(const QString& path) {
    PosixFile file;
    if (!file.open(path, PosixFile::Mode::ReadOnly)) {
        return std::nullopt;
    }
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > kMaxKeptFileBytes) {
        return std::nullopt;
    }
    QByteArray bytes = file.readAt(0, status.st_size);
    if (file.lastErrno() != 0) {
        return std::nullopt;
    }
    return bytes;
}

QString DecodeText(const QByteArray& bytes) {
    // Editors on other systems put a byte-order mark in front of UTF-8; it is
    // no character of the first line (a path or a caption would not match).
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    // The decoder would drop a second mark on its own; that one is text.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QByteArray EncodeText(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.prepend("\xEF\xBB\xBF");
    }
    return bytes;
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
    const std::optional<QByteArray> bytes = ReadKeptFile(path);
    if (readable) {
        *readable = bytes.has_value();
    }
    return bytes ? SplitTextLines(DecodeText(*bytes)) : QStringList();
}

} // namespace vantrel::platform
