#include "tracks/TracksListFile.h"

#include "platform/FileSystemServices.h"
#include "platform/Identity.h"
#include "platform/MessageBoxes.h"
#include "platform/SafeFile.h"
#include "tracks/ProgramMessage.h"
#include "tracks/ProgramState.h"
#include "tracks/frmStat.h"

#include <QCoreApplication>
#include <QFile>
#include <QProgressBar>
#include <QStringDecoder>

#include <algorithm>

namespace vantrel::tracks {

namespace {

QString decodeListText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool askAboutMissing(QWidget* owner, const QString& path) {
    return AskProgramMessage(owner,
                             QStringLiteral("The file '") + path + QStringLiteral("' not exists."),
                             platform::MessageIcon::Information, platform::MessageButtons::OkCancel,
                             platform::kVersionedTitle) != platform::MessageAnswer::Cancel;
}

} // namespace

bool SaveTracksList(TracksModel& tracks, const QString& sPath, QProgressBar* progress) {
    // Every readable track first, then one safe replace of the file.
    QByteArray content;
    const int startCount = tracks.Rows();
    if (progress) {
        progress->setRange(0, std::max(startCount, 1));
        progress->setValue(0);
        progress->show();
    }
    int removed = 0;
    int written = 0;
    for (int i = 1; i <= startCount; ++i) {
        QCoreApplication::processEvents();
        const int current = i - removed;
        if (current > tracks.Rows()) {
            break;
        }
        const QString path = tracks.CellText(current, TrackColumn::COL_FILE_AS_SOURCE);
        if (platform::FileExists(path)) {
            content += path.toUtf8() + "\r\n";
            ++written;
            if (progress) {
                progress->setValue(written);
            }
        } else {
            tracks.RemoveRow(current);
            ++removed;
        }
    }
    const bool saved = platform::ReplaceFileContents(sPath, content);
    if (progress) {
        progress->setValue(0);
        progress->hide();
    }
    if (removed > 0) {
        // The status bar must not go on counting the dropped tracks.
        tracks.TotalTracksTimes();
    }
    return saved;
}

QStringList ReadListFileLines(const QString& sPath, bool* readable) {
    QFile file(sPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (readable) {
            *readable = false;
        }
        return {};
    }
    const QByteArray bytes = file.readAll();
    const bool ok = file.error() == QFileDevice::NoError;
    if (readable) {
        *readable = ok;
    }
    if (!ok) {
        return {};
    }
    QStringList lines = decodeListText(bytes).split(QLatin1Char('\n'));
    // The end of the last line is no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    return lines;
}

void OpenTracksList(TracksModel& tracks, const QString& sPath, QWidget* owner) {
    bool readable = false;
    const QStringList lines = ReadListFileLines(sPath, &readable);
    if (!readable) {
        return;
    }
    tracks.Clear();
    tracks.TotalTracksTimes();
    QStringList kept;
    QString lastLine;
    for (const QString& line : lines) {
        QCoreApplication::processEvents();
        lastLine = line;
        if (platform::FileExists(line)) {
            kept << line;
        } else if (!askAboutMissing(owner, line)) {
            break;
        }
    }
    if (lastLine.isEmpty()) {
        return;
    }
    frmStat adding(owner);
    adding.AddToDataBurnList(kept, tracks, owner);
}

} // namespace vantrel::tracks
