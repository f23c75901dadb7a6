/*
 * Keeps each listed track's decode flag, MP3 format, copy-tags flag and seven tags in a companion
 * file named by appending ".tracks" to the list's path. Writing serialises model rows as a header
 * line and one [track] block of key=value lines per row. Reading accepts the file only when its
 * sources match the list's lines one for one, then applies each block to a row of the same source.
 */
#include "tracks/TrackSettingsFile.h"

#include "platform/SafeFile.h"
#include "tracks/TracksListFile.h"
#include "tracks/TracksModel.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>

#include <deque>

namespace vantrel::tracks {

namespace {

// ParseTrackSettings rejects a file whose first line is anything else.
const QByteArray kFirstLine = "VANTREL TRACK SETTINGS 1";
const QString kBlock = QStringLiteral("[track]");

// Backslash, LF and CR become two-character escapes so a value stays on one line: a, backslash, b,
// line feed is written as a, two backslashes, b, backslash, n.
QString escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('\\')) {
            out += QStringLiteral("\\\\");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\\r");
        } else {
            out += c;
        }
    }
    return out;
}

QString unescaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash as the last character has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        // n and r give LF and CR; any other escaped character stands for itself, so two
        // backslashes give one and backslash x gives x.
        out += next == QLatin1Char('n')   ? QChar(u'\n')
               : next == QLatin1Char('r') ? QChar(u'\r')
                                          : next;
    }
    return out;
}

QString decoded(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Bytes that are not valid UTF-8 are read as Latin-1 instead, which accepts any byte.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

bool setField(TrackSettings& track, const QString& key, const QString& value) {
    const auto flag = [&value] {
        return value == QLatin1String("1");
    };
    if (key == QLatin1String("source")) {
        track.source = value;
    } else if (key == QLatin1String("decode")) {
        track.decode = flag();
    } else if (key == QLatin1String("format")) {
        track.format = value;
    } else if (key == QLatin1String("tagsfromsource")) {
        track.tagsFromSource = flag();
    } else if (key == QLatin1String("title")) {
        track.title = value;
    } else if (key == QLatin1String("artist")) {
        track.artist = value;
    } else if (key == QLatin1String("album")) {
        track.album = value;
    } else if (key == QLatin1String("track")) {
        track.track = value;
    } else if (key == QLatin1String("year")) {
        track.year = value;
    } else if (key == QLatin1String("genre")) {
        track.genre = value;
    } else if (key == QLatin1String("comment")) {
        track.comment = value;
    } else {
        // The parser ignores this result, so an unknown key is skipped rather than rejected.
        return false;
    }
    return true;
}

} // namespace

QString TrackSettingsPath(const QString& listPath) {
    return listPath + QStringLiteral(".tracks");
}

QByteArray TrackSettingsContents(const QList<TrackSettings>& tracks) {
    QString text = QString::fromLatin1(kFirstLine) + QStringLiteral("\r\n");
    const auto line = [&text](const char* key, const QString& value) {
        text += QLatin1String(key) + QLatin1Char('=') + escaped(value) + QStringLiteral("\r\n");
    };
    const auto flag = [](bool on) {
        return on ? QStringLiteral("1") : QStringLiteral("0");
    };
    for (const TrackSettings& track : tracks) {
        text += kBlock + QStringLiteral("\r\n");
        line("source", track.source);
        line("decode", flag(track.decode));
        line("format", track.format);
        line("tagsfromsource", flag(track.tagsFromSource));
        line("title", track.title);
        line("artist", track.artist);
        line("album", track.album);
        line("track", track.track);
        line("year", track.year);
        line("genre", track.genre);
        line("comment", track.comment);
    }
    // An empty list still gives the header line, which parses back to no tracks.
    return text.toUtf8();
}

std::optional<QList<TrackSettings>> ParseTrackSettings(const QByteArray& bytes) {
    // Splitting on LF and chopping one trailing CR accepts CR LF and LF endings alike; empty input
    // splits into one empty line and fails the header test.
    QStringList lines = decoded(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    if (lines.isEmpty() || lines.first() != QString::fromLatin1(kFirstLine)) {
        return std::nullopt;
    }
    QList<TrackSettings> tracks;
    bool inBlock = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // Blank lines and lines starting with # are skipped anywhere after the header.
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line == kBlock) {
            // A new block closes the previous one, which must have had a source.
            if (inBlock && tracks.last().source.isEmpty()) {
                return std::nullopt;
            }
            tracks.append(TrackSettings{});
            inBlock = true;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A key line before the first block, or one with no = or with = first (an empty key),
        // makes the whole file invalid.
        if (!inBlock || equals <= 0) {
            return std::nullopt;
        }
        setField(tracks.last(), line.left(equals), unescaped(line.mid(equals + 1)));
    }
    if (inBlock && tracks.last().source.isEmpty()) {
        return std::nullopt;
    }
    return tracks;
}

TrackSettings TrackSettingsOf(const TracksModel& tracks, int row) {
    TrackSettings settings;
    settings.source = tracks.CellText(row, TrackColumn::COL_FILE_AS_SOURCE);
    // Only the text "1" counts as decode; any other Info text reads as false.
    settings.decode = tracks.CellText(row, TrackColumn::Info) == QLatin1String("1");
    settings.format = tracks.CellText(row, TrackColumn::COL_FORMAT);
    settings.tagsFromSource = tracks.Cell(row, TrackColumn::COL_TAG_FROM_SOURCE).toBool();
    settings.title = tracks.CellText(row, TrackColumn::COL_TAG_TITLE);
    settings.artist = tracks.CellText(row, TrackColumn::COL_TAG_ARTIST);
    settings.album = tracks.CellText(row, TrackColumn::COL_TAG_ALBUM);
    settings.track = tracks.CellText(row, TrackColumn::COL_TAG_TRACK);
    settings.year = tracks.CellText(row, TrackColumn::COL_TAG_YEAR);
    settings.genre = tracks.CellText(row, TrackColumn::COL_TAG_GEN);
    settings.comment = tracks.CellText(row, TrackColumn::COL_TAG_COMMENT);
    return settings;
}

// Source and name are left as they are; the decode flag goes to both the Info cell and the decode
// mark, as AppendNewTrack sets them.
void ApplyTrackSettings(TracksModel& tracks, int row, const TrackSettings& settings) {
    tracks.SetCell(row, TrackColumn::Info,
                   settings.decode ? QStringLiteral("1") : QStringLiteral("0"));
    tracks.SetDecodeMark(row, settings.decode ? 1 : 0);
    tracks.SetCell(row, TrackColumn::COL_FORMAT, settings.format);
    tracks.SetCell(row, TrackColumn::COL_TAG_FROM_SOURCE, settings.tagsFromSource);
    tracks.SetCell(row, TrackColumn::COL_TAG_TITLE, settings.title);
    tracks.SetCell(row, TrackColumn::COL_TAG_ARTIST, settings.artist);
    tracks.SetCell(row, TrackColumn::COL_TAG_ALBUM, settings.album);
    tracks.SetCell(row, TrackColumn::COL_TAG_TRACK, settings.track);
    tracks.SetCell(row, TrackColumn::COL_TAG_YEAR, settings.year);
    tracks.SetCell(row, TrackColumn::COL_TAG_GEN, settings.genre);
    tracks.SetCell(row, TrackColumn::COL_TAG_COMMENT, settings.comment);
}

bool WriteTrackSettings(const TracksModel& tracks, const QString& listPath) {
    QList<TrackSettings> all;
    for (int row = 1; row <= tracks.Rows(); ++row) {
        TrackSettings settings = TrackSettingsOf(tracks, row);
        // The list file leaves such a row out, so must its companion.
        if (!settings.source.isEmpty() && FitsOnListLine(settings.source)) {
            all.append(std::move(settings));
        }
    }
    // Returns ReplaceFileContents's result; a list whose rows are all skipped still writes a
    // header-only file.
    return platform::ReplaceFileContents(TrackSettingsPath(listPath), TrackSettingsContents(all));
}

int ApplyTrackSettingsFile(TracksModel& tracks, const QString& listPath,
                           const QStringList& listLines) {
    QFile file(TrackSettingsPath(listPath));
    // Without a readable companion nothing is applied, and every row keeps what the list gave it.
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const std::optional<QList<TrackSettings>> companion = ParseTrackSettings(file.readAll());
    // The companion counts only when it parses and names the same sources, in the same order, as
    // the list's lines; any difference applies nothing.
    if (!companion || companion->size() != listLines.size()) {
        return 0;
    }
    // Each source maps to a queue of its blocks in file order: for list lines A, B, A the first A
    // row gets block 0, the second gets block 2, and a third A row finds the queue empty and stays
    // unchanged.
    QHash<QString, std::deque<const TrackSettings*>> bySource;
    for (qsizetype i = 0; i < companion->size(); ++i) {
        if (companion->at(i).source != listLines.at(i)) {
            return 0;
        }
        bySource[companion->at(i).source].push_back(&companion->at(i));
    }
    int applied = 0;
    for (int row = 1; row <= tracks.Rows(); ++row) {
        // Rows are matched by their COL_FILE_AS_SOURCE text, not by position.
        auto found = bySource.find(tracks.CellText(row, TrackColumn::COL_FILE_AS_SOURCE));
        if (found == bySource.end() || found->empty()) {
            continue;
        }
        ApplyTrackSettings(tracks, row, *found->front());
        found->pop_front();
        ++applied;
    }
    // Counts the rows changed; rows whose source has no block left keep their cells.
    return applied;
}

void RemoveTrackSettings(const QString& listPath) {
    QFile::remove(TrackSettingsPath(listPath));
}

} // namespace vantrel::tracks
