#include "tools/NotesFile.h"

#include "platform/ProgramHome.h"
#include "platform/SafeFile.h"
#include "tracks/TracksListFile.h"

#include <QFileInfo>
#include <QStringList>

namespace vantrel::tools {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A first opening leaves an empty file behind. Made beside the target and
// given its name only if nothing has it by then, so a file written meanwhile
// is never replaced by an empty one.
bool createEmpty(const QString& path) {
    platform::ReplacementFile file(path);
    if (!file.create()) {
        return false;
    }
    if (file.commitWithoutReplacing(path)) {
        return true;
    }
    file.discard();
    return QFileInfo::exists(path);
}

} // namespace

QString NotesFilePath() {
    return platform::programFile(QStringLiteral("Notes"));
}

QString ReadNotesFile(const QString& path, bool* readable) {
    if (!QFileInfo::exists(path) && !createEmpty(path)) {
        if (readable) {
            *readable = false;
        }
        return {};
    }
    bool ok = false;
    const QStringList lines = tracks::ReadTextFileLines(path, &ok);
    if (readable) {
        *readable = ok;
    }
    // The line end after the last line belongs to the file, not the note;
    // a file of one empty line is an empty note.
    QString text = lines.join(QLatin1Char('\n'));
    // A carriage return the line split leaves (a stray one, or the first of
    // "\r\r\n") breaks the line in the box too. Read as that break, the note
    // is exactly what the box holds, and saving it writes the same note back.
    text.replace(kCrLf, QStringLiteral("\n"));
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QByteArray NotesFileContents(const QString& boxText) {
    QString text = boxText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), kCrLf);
    return platform::EncodeText(text + kCrLf);
}

bool WriteNotesFile(const QString& path, const QString& boxText, QString* error) {
    return platform::ReplaceFileContents(path, NotesFileContents(boxText), error);
}

} // namespace vantrel::tools
