#include "id3/cMP3ID3v1.h"

#include "id3/GenreTable.h"
#include "id3/Id3Error.h"
#include "id3/Id3v1Block.h"
#include "id3/MpegAudioCheck.h"
#include "id3/TagFile.h"

namespace vantrel::id3 {

namespace {

constexpr const char* kClassName = "cMP3ID3v1";

QString readField(const QByteArray& block, int offset, int width) {
    QByteArray field = block.mid(offset, width);
    field.replace('\0', QByteArray());
    // Only the filling spaces go; other white space is the user's.
    qsizetype begin = 0;
    qsizetype end = field.size();
    while (begin < end && field.at(begin) == ' ') {
        ++begin;
    }
    while (end > begin && field.at(end - 1) == ' ') {
        --end;
    }
    return QString::fromLatin1(field.mid(begin, end - begin));
}

} // namespace

void cMP3ID3v1::reset() {
    m_HasID3v1Tag = false;
    m_Title.clear();
    m_Artist.clear();
    m_Album.clear();
    m_Year.clear();
    m_Comment.clear();
    m_Track = 0;
    m_Genre = 255;
}

void cMP3ID3v1::setMP3File(const QString& path) {
    m_MP3File = path;
    reset();
    TagFile file(path, TagFile::Mode::ReadOnly, kClassName);
    const qint64 size = file.size();
    if (size <= kBlockSize) {
        return;
    }
    const QByteArray block = file.readAt(size - kBlockSize, kBlockSize);
    if (block.size() != kBlockSize || !block.startsWith("TAG")) {
        return;
    }
    m_HasID3v1Tag = true;
    m_Title = readField(block, 3, 30);
    m_Artist = readField(block, 33, 30);
    m_Album = readField(block, 63, 30);
    m_Year = readField(block, 93, 4);
    m_Comment = readField(block, 97, 28);
    m_Track = static_cast<quint8>(block.at(126));
    m_Genre = static_cast<quint8>(block.at(127));
}

void cMP3ID3v1::Update() {
    TagFile file(m_MP3File, TagFile::Mode::ReadWrite, kClassName);
    const qint64 size = file.size();
    if (size == 0) {
        throw Id3Error(kErrorNotValidMp3, m_MP3File + QStringLiteral(" is not a valid MP3 file."),
                       errorSource(kClassName));
    }
    // A tag at the end of a WAV or OGG file spoils it for every other reader.
    // A file of no more than one block is checked the same way: when it is
    // audio the block is appended, otherwise the caller hears why not.
    requireMpegAudio(file);
    const bool hasBlock = size > kBlockSize && file.readAt(size - kBlockSize, 3) == "TAG";
    const QByteArray block = encodeId3v1Block(
        {m_Title, m_Artist, m_Album, m_Year, m_Comment, m_Track, m_Genre}, Id3v1Filling::Spaces);
    // The bytes before the block are never touched. An append that fails
    // part way (a full disk) is cut off again, so the file never ends in a
    // partial block; success is reported only once the block is on disk.
    try {
        file.writeAt(hasBlock ? size - kBlockSize : size, block);
        file.sync();
    } catch (const Id3Error&) {
        if (!hasBlock) {
            file.tryTruncate(size);
        }
        throw;
    }
    file.close();
}

QString cMP3ID3v1::GenreName(int genre) {
    return genreName(genre);
}

} // namespace vantrel::id3
