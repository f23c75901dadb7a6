/*
 * Reads, edits and writes an ID3v2 tag, held as an ordered list of frame slots (an ID with every
 * content stored under it) plus undecoded frames kept as raw bytes. setMP3File parses the tag and
 * mirrors known frames into string properties. Each setter changes its property and replaces the
 * matching frame, which moves that frame to the end of the list. TagImage serializes the slots as
 * version 2.3, or 2.4 for a 2.4 tag. Update writes the image over the old tag's room when it fits,
 * and otherwise rebuilds the file with a larger room.
 */
#include "id3/cMP3ID3v2.h"

#include "id3/FileRebuild.h"
#include "id3/GenreTable.h"
#include "id3/Id3Error.h"
#include "id3/Id3v2Layout.h"
#include "id3/Id3v2Reader.h"
#include "id3/Id3v2Text.h"
#include "id3/MpegAudioCheck.h"
#include "id3/RecordingDate.h"
#include "id3/TagFile.h"

#include <algorithm>

namespace vantrel::id3 {

namespace {

constexpr const char* kClassName = "cMP3ID3v2";
// New rooms grow in steps of this many bytes, so that a later edit adding a little text can still
// be written in place.
constexpr qint64 kRoomUnit = 2048;

// Every error from this class carries the source "cMP3ID3v2".
[[noreturn]] void raise(qint32 number, const QString& description) {
    throw Id3Error(number, description, errorSource(kClassName));
}

// Accepts exactly four characters, each an ASCII upper-case letter or digit. Anything else, such
// as lower case or a three-character ID, raises kErrorInvalidArgument.
QByteArray checkedId(const QString& frame) {
    const QByteArray id = frame.toLatin1();
    const bool valid = id.size() == 4 && std::all_of(id.begin(), id.end(), [](char c) {
                           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                       });
    if (!valid) {
        raise(kErrorInvalidArgument, QStringLiteral("Invalid frame ID \"%1\"").arg(frame));
    }
    return id;
}

// Frames that set a property when read; pictures and the like are only stored.
bool isPropertyFrame(const QByteArray& id) {
    // TDRC is not listed: convertRecordingTime handles it once every frame has been read.
    static const QByteArrayList kIds = {"TIT2", "TPE1", "TALB", "TYER", "TRCK", "TENC",
                                        "TCOP", "TOPE", "TCOM", "WXXX", "WOAF", "WOAR",
                                        "WCOM", "USLT", "PCNT", "COMM", "TCON"};
    return kIds.contains(id);
}

[[noreturn]] void raiseMissing(const QString& key) {
    raise(kErrorInvalidArgument, QStringLiteral("No frame %1 in the tag").arg(key));
}

} // namespace

// Clears every property and frame, so a second setMP3File starts from nothing; m_TagVersion 0
// stands for no tag.
void cMP3ID3v2::reset() {
    m_frames.clear();
    m_undecodedFrames.clear();
    m_HasID3v2Tag = false;
    m_TagVersion = 0;
    for (QString* text :
         {&m_Title, &m_Artist, &m_Album, &m_Year, &m_Track, &m_Comment, &m_OtherGenreName,
          &m_Composer, &m_OriginalArtist, &m_Copyright, &m_EncodedBy, &m_LinkTo, &m_AudioURL,
          &m_ArtistURL, &m_BuyURL, &m_Lyrics, &m_PlayCounter}) {
        text->clear();
    }
    m_Genre = 255;
}

void cMP3ID3v2::setMP3File(const QString& path) {
    m_MP3File = path;
    reset();
    TagFile file(path, TagFile::Mode::ReadOnly, kClassName);
    const std::optional<TagLocation> tag = findTag(file);
    if (!tag) {
        return;
    }
    m_HasID3v2Tag = true;
    // The version is kept even when frames are not parsed, so such a tag reports HasID3v2Tag with
    // empty properties and no frames.
    m_TagVersion = tag->major;
    if (tag->major < 2 || tag->major > 4) {
        return;
    }
    // readAt never reads past the end, so a size beyond it costs nothing.
    const QByteArray body = file.readAt(tag->offset + kTagHeaderSize, tag->size);
    // The whole body is already in memory, so parsing needs no open file.
    file.close();
    // Frames are stored in tag order. A repeated ID gathers its contents in the slot of its first
    // occurrence, and its property takes the value of the last one, except COMM, whose values
    // accumulate.
    for (const RawFrame& frame : parseFrames(*tag, body)) {
        if (frame.undecoded) {
            m_undecodedFrames.push_back(frame.content);
            continue;
        }
        storeFrame(frame.id, frame.content);
        if (isPropertyFrame(frame.id)) {
            applyValue(frame.id, frameValue(frame.id, frame.content));
        }
    }
    // Runs after all frames are stored, so a TYER anywhere in the tag counts as already present.
    convertRecordingTime();
}

// Appends to an existing slot, keeping that slot's position, or opens a new slot at the end.
void cMP3ID3v2::storeFrame(const QByteArray& id, const QByteArray& content) {
    const auto slot = findSlot(id);
    if (slot == m_frames.end()) {
        m_frames.push_back({id, {content}});
    } else {
        slot->contents.push_back(content);
    }
}

void cMP3ID3v2::applyValue(const QByteArray& id, const QString& value) {
    static const std::pair<const char*, QString cMP3ID3v2::*> kTextProperties[] = {
        {"TIT2", &cMP3ID3v2::m_Title},       {"TPE1", &cMP3ID3v2::m_Artist},
        {"TALB", &cMP3ID3v2::m_Album},       {"TYER", &cMP3ID3v2::m_Year},
        {"TRCK", &cMP3ID3v2::m_Track},       {"TENC", &cMP3ID3v2::m_EncodedBy},
        {"TCOP", &cMP3ID3v2::m_Copyright},   {"TOPE", &cMP3ID3v2::m_OriginalArtist},
        {"TCOM", &cMP3ID3v2::m_Composer},    {"WXXX", &cMP3ID3v2::m_LinkTo},
        {"WOAF", &cMP3ID3v2::m_AudioURL},    {"WOAR", &cMP3ID3v2::m_ArtistURL},
        {"WCOM", &cMP3ID3v2::m_BuyURL},      {"USLT", &cMP3ID3v2::m_Lyrics},
        {"PCNT", &cMP3ID3v2::m_PlayCounter},
    };
    // A matching text frame overwrites its property.
    for (const auto& [frameId, member] : kTextProperties) {
        if (id == frameId) {
            this->*member = value;
            return;
        }
    }
    if (id == "COMM") {
        if (m_Comment.isEmpty()) {
            m_Comment = value;
        } else {
            // Each further comment is joined after a NUL and CRLF, so every comment in the tag
            // shows up in Comment.
            m_Comment += QChar(0) + QStringLiteral("\r\n") + value;
        }
    } else if (id == "TCON") {
        parseGenre(value);
    }
}

// Examples: "(17)Rock" sets Genre 17 and OtherGenreName "Rock"; "(17)" has no rest, so the name
// comes from genreName(17), as it also does for a one-character rest. Without a number from 0 to
// 255 in the first parentheses, m_Genre stays as it was and the whole text becomes OtherGenreName.
void cMP3ID3v2::parseGenre(const QString& value) {
    const qsizetype open = value.indexOf(QLatin1Char('('));
    const qsizetype close = value.indexOf(QLatin1Char(')'));
    if (open >= 0 && close > open) {
        bool ok = false;
        const int code = value.mid(open + 1, close - open - 1).toInt(&ok);
        if (ok && code >= 0 && code <= 255) {
            m_Genre = static_cast<quint8>(code);
            const QString rest = value.mid(close + 1);
            m_OtherGenreName = rest.size() >= 2 ? rest : genreName(code);
            return;
        }
    }
    m_OtherGenreName = value;
}

// storeFrame and the replace functions keep at most one slot per ID, so the first match is the
// only one.
std::vector<cMP3ID3v2::FrameSlot>::iterator cMP3ID3v2::findSlot(const QByteArray& id) {
    return std::find_if(m_frames.begin(), m_frames.end(),
                        [&](const FrameSlot& slot) { return slot.id == id; });
}

std::vector<cMP3ID3v2::FrameSlot>::const_iterator cMP3ID3v2::findSlot(const QByteArray& id) const {
    return std::find_if(m_frames.begin(), m_frames.end(),
                        [&](const FrameSlot& slot) { return slot.id == id; });
}

void cMP3ID3v2::replaceDescribedFrame(const char* id, const QByteArray& content) {
    // Only the frame of the same language and description is the one meant;
    // a comment in another language or a described one stays. As with every
    // setter, the frame then comes last.
    FrameSlot slot{id, {}};
    // describedFrameKey of the new content decides which old contents go; the others move into the
    // new slot in their old order.
    if (const auto found = findSlot(id); found != m_frames.end()) {
        const QString key = describedFrameKey(content);
        for (QByteArray& other : found->contents) {
            if (describedFrameKey(other) != key) {
                slot.contents.push_back(std::move(other));
            }
        }
        // The kept contents were moved out before erase invalidates found.
        m_frames.erase(found);
    }
    slot.contents.push_back(content);
    m_frames.push_back(std::move(slot));
}

// Does nothing when the ID is absent, unlike RemoveFrame.
void cMP3ID3v2::removeFrame(const char* id) {
    const auto slot = findSlot(id);
    if (slot != m_frames.end()) {
        m_frames.erase(slot);
    }
}

// Drops every content stored under the ID, repeats included, and appends a single one at the end.
void cMP3ID3v2::replaceFrame(const char* id, const QByteArray& content) {
    const auto slot = findSlot(id);
    if (slot != m_frames.end()) {
        m_frames.erase(slot);
    }
    m_frames.push_back({id, {content}});
}

void cMP3ID3v2::setTitle(const QString& value) {
    m_Title = value;
    replaceFrame("TIT2", textFrameContent(value));
}
void cMP3ID3v2::setArtist(const QString& value) {
    m_Artist = value;
    replaceFrame("TPE1", textFrameContent(value));
}
void cMP3ID3v2::setAlbum(const QString& value) {
    m_Album = value;
    replaceFrame("TALB", textFrameContent(value));
}
// m_Year keeps the text as given, and the frames get its parts. Example: "1997-06-02T14:30" writes
// TYER 1997, TDAT 0206 and TIME 1430, while "1997" also removes TDAT and TIME.
void cMP3ID3v2::setYear(const QString& value) {
    m_Year = value;
    const Id3v23Date date = splitRecordingDate(value);
    replaceFrame("TYER", textFrameContent(date.year));
    // A date's parts go together: a day or time kept from the old date would
    // make other readers show a date nobody entered.
    if (date.dayMonth.isEmpty()) {
        removeFrame("TDAT");
    } else {
        replaceFrame("TDAT", textFrameContent(date.dayMonth));
    }
    if (date.time.isEmpty()) {
        removeFrame("TIME");
    } else {
        replaceFrame("TIME", textFrameContent(date.time));
    }
}

// Only the first TDRC content is read. Example: TDRC "1997-06-02" in a tag without TYER becomes
// TYER 1997 and TDAT 0206 at TDRC's position; with a TYER already present, only TDAT is added.
void cMP3ID3v2::convertRecordingTime() {
    const auto recording = findSlot("TDRC");
    if (recording == m_frames.end()) {
        return;
    }
    const Id3v23Date date = splitRecordingDate(frameValue("TDRC", recording->contents.front()));
    // The version 2.3 frames take the place of the version 2.4 one; any that
    // the tag already holds win over it.
    std::vector<FrameSlot> replacement;
    // Empty parts, and IDs the tag already holds, are skipped.
    const auto add = [&](const char* id, const QString& text) {
        if (!text.isEmpty() && findSlot(id) == m_frames.end()) {
            replacement.push_back({id, {textFrameContent(text)}});
        }
    };
    add("TYER", date.year);
    add("TDAT", date.dayMonth);
    add("TIME", date.time);
    // add calls findSlot before this erase, so it never sees the erased slot; insert uses the
    // position erase returns.
    const auto at = m_frames.erase(recording);
    m_frames.insert(at, replacement.begin(), replacement.end());
    // m_Year is set by a TYER frame if there is one; otherwise it gets the year alone, not the
    // full date.
    if (m_Year.isEmpty()) {
        m_Year = date.year;
    }
}
void cMP3ID3v2::setTrack(const QString& value) {
    m_Track = value;
    replaceFrame("TRCK", textFrameContent(value));
}
void cMP3ID3v2::setComment(const QString& value) {
    m_Comment = value;
    replaceDescribedFrame("COMM", commentFrameContent(value));
}
void cMP3ID3v2::setGenre(quint8 value) {
    m_Genre = value;
    rebuildGenre();
}
void cMP3ID3v2::setOtherGenreName(const QString& value) {
    m_OtherGenreName = value;
    rebuildGenre();
}
// Example: Genre 17 with OtherGenreName "Rock" writes "(17)Rock". Genre 255 is written as "(255)"
// in the same way.
void cMP3ID3v2::rebuildGenre() {
    replaceFrame("TCON", textFrameContent(QLatin1Char('(') + QString::number(m_Genre) +
                                          QLatin1Char(')') + m_OtherGenreName));
}
void cMP3ID3v2::setComposer(const QString& value) {
    m_Composer = value;
    replaceFrame("TCOM", textFrameContent(value));
}
void cMP3ID3v2::setOriginalArtist(const QString& value) {
    m_OriginalArtist = value;
    replaceFrame("TOPE", textFrameContent(value));
}
void cMP3ID3v2::setCopyright(const QString& value) {
    m_Copyright = value;
    replaceFrame("TCOP", textFrameContent(value));
}
void cMP3ID3v2::setEncodedBy(const QString& value) {
    m_EncodedBy = value;
    replaceFrame("TENC", textFrameContent(value));
}
void cMP3ID3v2::setLinkTo(const QString& value) {
    m_LinkTo = value;
    replaceFrame("WXXX", linkFrameContent(value));
}
void cMP3ID3v2::setAudioURL(const QString& value) {
    m_AudioURL = value;
    replaceFrame("WOAF", latin1Content(value));
}
void cMP3ID3v2::setArtistURL(const QString& value) {
    m_ArtistURL = value;
    replaceFrame("WOAR", latin1Content(value));
}
void cMP3ID3v2::setBuyURL(const QString& value) {
    m_BuyURL = value;
    replaceFrame("WCOM", latin1Content(value));
}
void cMP3ID3v2::setLyrics(const QString& value) {
    m_Lyrics = value;
    replaceDescribedFrame("USLT", lyricsFrameContent(value));
}
// Whitespace-only text removes the counter. Otherwise the trimmed text must parse as an unsigned
// 64-bit number and begin with a digit, so a leading sign is refused. The stored text is
// normalized: "007" becomes "7".
void cMP3ID3v2::setPlayCounter(const QString& value) {
    const QString digits = value.trimmed();
    if (digits.isEmpty()) {
        m_PlayCounter.clear();
        removeFrame("PCNT");
        return;
    }
    bool ok = false;
    const quint64 count = digits.toULongLong(&ok);
    if (!ok || !digits.front().isDigit()) {
        raise(
            kErrorInvalidArgument,
            QStringLiteral("The play counter is a whole number from 0 up, not \"%1\"").arg(value));
    }
    m_PlayCounter = QString::number(count);
    replaceFrame("PCNT", counterFrameContent(count));
}

// The index is 1-based and follows slot order, which setters change by moving their frame to the
// end.
QString cMP3ID3v2::Frame(int index) const {
    if (index < 1 || index > FrameCount()) {
        raise(kErrorSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    }
    return QString::fromLatin1(m_frames[static_cast<std::size_t>(index - 1)].id);
}

QStringList cMP3ID3v2::FrameIds() const {
    QStringList ids;
    for (const FrameSlot& slot : m_frames) {
        ids << QString::fromLatin1(slot.id);
    }
    return ids;
}

// An unknown ID gives 0, not an error.
int cMP3ID3v2::TagsInFrame(const QString& frame) const {
    const auto slot = findSlot(frame.toLatin1());
    return slot == m_frames.end() ? 0 : static_cast<int>(slot->contents.size());
}

// tagIndex is 1-based; a missing frame or index is raised with the key "ID:index".
QByteArray cMP3ID3v2::FrameContent(const QString& frame, int tagIndex) const {
    const auto slot = findSlot(frame.toLatin1());
    if (slot == m_frames.end() || tagIndex < 1 ||
        tagIndex > static_cast<int>(slot->contents.size())) {
        raiseMissing(frame + QLatin1Char(':') + QString::number(tagIndex));
    }
    return slot->contents[static_cast<std::size_t>(tagIndex - 1)];
}

QString cMP3ID3v2::FrameValue(const QString& frame, int tagIndex) const {
    return frameValue(frame.toLatin1(), FrameContent(frame, tagIndex));
}

// Stores Latin-1 text plus one terminating zero byte as raw content under a checked ID. No
// property changes.
void cMP3ID3v2::AddTag(const QString& sFrame, const QString& sTag) {
    AddFrameContent(sFrame, sTag.toLatin1() + QByteArray(1, '\0'));
}

void cMP3ID3v2::AddFrameContent(const QString& sFrame, const QByteArray& content) {
    storeFrame(checkedId(sFrame), content);
}

// Removes every content of the ID but leaves the mirrored property as it is.
void cMP3ID3v2::RemoveFrame(const QString& frame) {
    const auto slot = findSlot(frame.toLatin1());
    if (slot == m_frames.end()) {
        raiseMissing(frame);
    }
    m_frames.erase(slot);
}

void cMP3ID3v2::RemoveTag(const QString& sFrame, int tagIndex) {
    const auto slot = findSlot(sFrame.toLatin1());
    if (slot == m_frames.end() || tagIndex < 1 ||
        tagIndex > static_cast<int>(slot->contents.size())) {
        raiseMissing(sFrame + QLatin1Char(':') + QString::number(tagIndex));
    }
    slot->contents.erase(slot->contents.begin() + (tagIndex - 1));
    // An emptied slot is dropped, so FrameIds and Frame never list an ID without content.
    if (slot->contents.empty()) {
        m_frames.erase(slot);
    }
}

QString cMP3ID3v2::GenreName(int genre) {
    return genreName(genre);
}

QByteArray cMP3ID3v2::TagImage() const {
    // A version 2.4 tag stays one: its frames (TDRC, TSOP...) mean nothing
    // to a version 2.3 reader. Version 2.2 becomes 2.3, as its IDs did.
    const int version = m_TagVersion == 4 ? 4 : 3;
    // The header's size field is 0 here; Update fills it in once the room is known.
    QByteArray image = tagHeader(0, version);
    const auto appendFrame = [&image, version](const QByteArray& id, const QByteArray& content) {
        image += frameBytes(id, content, version);
    };
    bool dateWritten = false;
    for (const FrameSlot& slot : m_frames) {
        if (slot.id.contains("ID3")) {
            continue;
        }
        if (version == 4 && (slot.id == "TYER" || slot.id == "TDAT" || slot.id == "TIME")) {
            // Version 2.4 holds the date in one frame, where its first part was.
            if (!dateWritten) {
                dateWritten = true;
                // storedDate reads the frames, not m_Year. Parts that are not well formed drop out
                // in joinRecordingDate, and an empty result writes no TDRC.
                const QString date = joinRecordingDate(storedDate());
                if (!date.isEmpty()) {
                    appendFrame("TDRC", textFrameContent(date));
                }
            }
            continue;
        }
        for (const QByteArray& content : slot.contents) {
            appendFrame(slot.id, content);
        }
    }
    // Undecoded frames follow all others, byte for byte as read.
    for (const QByteArray& frame : m_undecodedFrames) {
        image += frame;
    }
    // Four zero bytes end the frames: a reader that meets a zero frame ID stops there, as it does
    // at padding.
    image.append(4, '\0');
    return image;
}

// Only the first content of each frame is used; an absent frame gives an empty part.
Id3v23Date cMP3ID3v2::storedDate() const {
    const auto text = [this](const char* id) {
        const auto slot = findSlot(id);
        return slot == m_frames.end() ? QString() : frameValue(id, slot->contents.front());
    };
    return {text("TYER"), text("TDAT"), text("TIME")};
}

void cMP3ID3v2::Update() {
    QByteArray image = TagImage();
    const qint64 imageSize = image.size();
    // The size field holds 28 bits; a bigger tag would wrap and wreck the file.
    constexpr qint64 kLargestRoom = kTagHeaderSize + 0x0FFFFFFF;
    // Checked before the file is opened, so an oversized tag leaves the file untouched.
    if (imageSize > kLargestRoom) {
        throw Id3Error(kErrorTagTooLarge,
                       QStringLiteral("The tag of %1 would take %2 bytes; an ID3v2 tag holds at "
                                      "most %3 bytes. Nothing was written.")
                           .arg(m_MP3File)
                           .arg(imageSize)
                           .arg(kLargestRoom),
                       errorSource(kClassName));
    }
    TagFile file(m_MP3File, TagFile::Mode::ReadWrite, kClassName);
    // An ID3v2 tag in front of another container makes it unreadable.
    requireMpegAudio(file);
    const qint64 fileSize = file.size();
    const std::optional<TagLocation> tag = findTag(file);
    if (tag) {
        const qint64 room = tag->roomIn(fileSize);
        // Only an image strictly smaller than the room goes in place. An equal or larger one is
        // rebuilt below with a bigger room.
        if (imageSize < room) {
            // In place, over the whole room: the old tag's bytes behind the
            // new frames are zeroed, so that nothing removed stays readable.
            image.replace(6, 4, syncsafeBytes(static_cast<quint32>(room - kTagHeaderSize)));
            image.append(room - imageSize, '\0');
            file.writeAt(tag->offset, image);
            file.sync();
            file.close();
            return;
        }
    }
    // Example: a 3000-byte image gets a 4096-byte room, and a 4096-byte image gets 6144, so below
    // the cap the room always has free space past the image.
    const qint64 newRoom = std::min((imageSize / kRoomUnit) * kRoomUnit + kRoomUnit, kLargestRoom);
    // Without a tag, replaceRegion below inserts the room at offset 0 and replaces nothing.
    image.replace(6, 4, syncsafeBytes(static_cast<quint32>(newRoom - kTagHeaderSize)));
    image.append(newRoom - imageSize, '\0');
    // The new room goes where the old tag was, so a tag found after other
    // bytes never lands on top of them.
    replaceRegion(file, tag ? tag->offset : 0, tag ? tag->roomIn(fileSize) : 0, image);
    file.close();
}

} // namespace vantrel::id3
