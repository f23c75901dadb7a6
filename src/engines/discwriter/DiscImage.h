#pragma once

#include "engines/discwriter/BurnLibraries.h"
#include "engines/discwriter/DiscWriterEngine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace vantrel::engines::discwriter {

// What goes on the disc: the files, each under the name given for it or else
// at the root under its own name, the identification texts of the primary
// volume descriptor and the file system's options.
struct DiscContent {
    QStringList files; // absolute paths
    // Beside `files`: the name on the disc, a path below the root with "/"
    // between folders; missing or empty for the file's own name.
    QStringList discNames;
    DiscFormat format;
    QString volumeId;
    QString systemId;
    QString publisherId;
    QString applicationId;
};

// Field widths of the primary volume descriptor, in bytes.
inline constexpr int kVolumeIdBytes = 32;
inline constexpr int kSystemIdBytes = 32;
inline constexpr int kPublisherIdBytes = 128;
inline constexpr int kApplicationIdBytes = 128;

// `text` cut to at most `bytes` bytes of UTF-8 without splitting a character.
QByteArray cutUtf8(const QString& text, int bytes);

// Sets the options every disc of ours is written with in `options`: the
// format's ISO level and Joliet length, Rock Ridge, the MD5 checksums.
void applyWriteOptions(IsoWriteOpts* options, const DiscFormat& format);

// The folder of the image that `discPath` ("name" or "folder/.../name")
// lies in, made with the folders on the way where missing; *leaf gets the
// last part. A libisofs result, negative on failure.
int discParentFolder(IsoImage* image, const QString& discPath, IsoDir** parent, QString* leaf);

struct SourceFile {
    QString path;     // as added
    QString discName; // path on the disc below the root
    qint64 size = 0;  // when the image was built
};

// An ISO 9660 file system with Rock Ridge and Joliet over the files, ready
// to be streamed to a drive.
// Where libisofs puts the array of MD5 checksums of a session: the block it
// starts at and its count of 16-byte entries (the session's checksum, one per
// file, then the checksum of those). Unknown until a stream was opened.
struct ChecksumLayout {
    qint64 arrayBlock = -1;
    qint64 entries = 0;
};

class DiscImage {
public:
    // Null when a file cannot be put on the disc; *number and *error say
    // which failure (a DiscWriterError) and why.
    static std::unique_ptr<DiscImage> build(const DiscContent& content, int* number,
                                            QString* error);
    ~DiscImage();
    DiscImage(const DiscImage&) = delete;
    DiscImage& operator=(const DiscImage&) = delete;

    // A fresh stream of the image for one write; the caller frees it with
    // burn_source_free. Null on failure.
    burn::burn_source* openStream(QString* error);
    // Bytes of the image.
    qint64 size();
    // Where the checksum array of the last stream opened lies.
    ChecksumLayout checksumLayout() const;
    const QList<SourceFile>& files() const { return m_files; }

private:
    DiscImage() = default;
    IsoImage* m_image = nullptr;
    IsoWriteOpts* m_options = nullptr;
    QList<SourceFile> m_files;
    qint64 m_size = -1;
};

} // namespace vantrel::engines::discwriter
