#include "browser/TextLines.h"

#include "platform/SafeFile.h"

#include <QFile>
#include <QStringDecoder>

namespace vantrel::browser {

namespace {

QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
    }
    return text;
}

} // namespace

std::optional<QStringList> ReadTextLines(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        // Created the way every other write goes, so no half file can appear.
        if (!platform::ReplaceFileContents(path, QByteArray())) {
            return std::nullopt;
        }
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QString text = decodeText(file.readAll());
    if (file.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The end of the last line is no line of its own.
    if (!lines.isEmpty() && lines.constLast().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

bool WriteTextLines(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return platform::ReplaceFileContents(path, bytes);
}

} // namespace vantrel::browser
