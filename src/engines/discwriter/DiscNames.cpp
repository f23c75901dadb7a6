/*
 * Plans the names files get on a disc and checks them against what libisofs really writes.
 * planDiscNames cuts each path part to the format's Joliet length, numbers paths that clash when
 * case is ignored, and passes the chosen paths to writtenNames. writtenNames builds a scratch
 * image in which each file holds only its own 4-byte index, streams the whole image into memory
 * through imageOf, and walks the primary tree (with Rock Ridge) and the Joliet tree back out of
 * those bytes. The data block each file record points at yields the index, which ties every name
 * found to the path asked for.
 */
#include "engines/discwriter/DiscNames.h"

#include "engines/discwriter/DiscImage.h"

#include <QHash>
#include <QSet>

#include <cstdlib>
#include <cstring>

namespace vantrel::engines::discwriter {

namespace {

// Logical block size of ISO 9660; descriptors, directory extents and file data are addressed in
// these units.
constexpr qsizetype kBlock = 2048;
// Extensions longer than this are taken for part of the name ("a.b.c
// long tail"), not a type.
constexpr qsizetype kLongestExtension = 10;

// The message libisofs gives for a negative result code, or "error N" when it gives none.
QString isoErrorText(int code) {
    const char* text = iso_error_to_msg(code);
    return text ? QString::fromUtf8(text) : QStringLiteral("error %1").arg(code);
}

// Reads a little-endian 32-bit number. Both-endian ISO 9660 fields hold the little-endian copy
// first, so record offsets 2 and 10 are read with this; bytes 10 00 00 00 give 16.
quint32 le32(const unsigned char* at) {
    return quint32(at[0]) | quint32(at[1]) << 8 | quint32(at[2]) << 16 | quint32(at[3]) << 24;
}

// Cuts at the last ';', so "README.TXT;1" becomes "README.TXT"; a name without one comes back
// unchanged.
QString withoutVersion(QString name) {
    const qsizetype semicolon = name.lastIndexOf(QLatin1Char(';'));
    if (semicolon >= 0) {
        name.truncate(semicolon);
    }
    return name;
}

// An empty folder stands for the root: joined("", "a") is "a", joined("x", "a") is "x/a".
QString joined(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// The image bytes libisofs writes, whole: small, since every file is a few bytes.
class ImageBytes {
public:
    explicit ImageBytes(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    // Null unless all 2048 bytes of the block lie in the image; callers then read record and
    // descriptor fields inside it without further checks.
    const unsigned char* block(qint64 lba) const {
        if (lba < 0 || (lba + 1) * kBlock > m_bytes.size()) {
            return nullptr;
        }
        return reinterpret_cast<const unsigned char*>(m_bytes.constData()) + lba * kBlock;
    }
    // `length` bytes at byte `offset` of block `lba`, or null.
    const unsigned char* at(qint64 lba, qint64 offset, qint64 length) const {
        // The sum is formed before the check, but any negative part returns null before the
        // pointer is used.
        const qint64 start = lba * kBlock + offset;
        if (lba < 0 || offset < 0 || length < 0 || start + length > m_bytes.size()) {
            return nullptr;
        }
        return reinterpret_cast<const unsigned char*>(m_bytes.constData()) + start;
    }

private:
    QByteArray m_bytes;
};

// One file found in a tree: its data's first block and its path.
struct FoundFile {
    // The first block of the file's data, where writtenNames later finds the file's index.
    quint32 lba = 0;
    QString path;
    QString rockRidgePath;
};

// Rock Ridge facts of one directory record, from its System Use entries.
struct RockRidgeEntries {
    QString name;           // NM, joined over continued entries
    qint64 childLink = -1;  // CL: where a relocated folder really lies
    bool relocated = false; // RE: this folder is shown elsewhere
};

// Walks the System Use entries of one record. Each entry has a two-letter signature, its length in
// byte 2 and its version in byte 3. NM texts are appended to *name in order, so continued NM
// entries join into one name. CE continues in another area of the image, followed at most 16
// levels deep so that a loop of CE entries still ends. ST ends the walk.
void readSystemUse(const ImageBytes& image, const unsigned char* area, qint64 length,
                   RockRidgeEntries* entries, QByteArray* name, int depth) {
    qint64 at = 0;
    while (at + 4 <= length) {
        const unsigned char* entry = area + at;
        const int entryLength = entry[2];
        // A length under 4 would never move `at` forward, and one past the area would read beyond
        // it, so either ends the walk.
        if (entryLength < 4 || at + entryLength > length) {
            return;
        }
        if (entry[0] == 'N' && entry[1] == 'M' && entryLength >= 5) {
            // Flags: bit 0 "continued", bits 1 and 2 "." and "..".
            name->append(reinterpret_cast<const char*>(entry + 5), entryLength - 5);
        } else if (entry[0] == 'C' && entry[1] == 'L' && entryLength >= 12) {
            entries->childLink = le32(entry + 4);
        } else if (entry[0] == 'R' && entry[1] == 'E') {
            entries->relocated = true;
        } else if (entry[0] == 'C' && entry[1] == 'E' && entryLength >= 28 && depth < 16) {
            // CE gives the continuation's block, offset and length at bytes 4, 12 and 20; an area
            // not wholly inside the image is skipped.
            const qint64 block = le32(entry + 4);
            const qint64 offset = le32(entry + 12);
            const qint64 size = le32(entry + 20);
            if (const unsigned char* more = image.at(block, offset, size)) {
                readSystemUse(image, more, size, entries, name, depth + 1);
            }
        } else if (entry[0] == 'S' && entry[1] == 'T') {
            return;
        }
        at += entryLength;
    }
}

// Walks the directory at `lba` of `size` bytes; folders are followed.
void walkTree(const ImageBytes& image, qint64 lba, qint64 size, bool joliet, const QString& folder,
              const QString& rockRidgeFolder, int depth, QList<FoundFile>* files) {
    // The depth limit ends the recursion when folder records point back up the tree.
    if (depth > 64) {
        return;
    }
    for (qint64 offset = 0; offset < size;) {
        // offset / kBlock picks the block within the directory's extent: offset 2100 reads block
        // lba + 1 at byte 52.
        const unsigned char* sector = image.block(lba + offset / kBlock);
        if (!sector) {
            return;
        }
        const qint64 inSector = offset % kBlock;
        const unsigned char* record = sector + inSector;
        const int length = record[0];
        if (length == 0 || inSector + length > kBlock) {
            // Records never cross a block: the rest of this one is padding.
            offset += kBlock - inSector;
            continue;
        }
        offset += length;
        // The identifier starts at byte 33 with its length in byte 32; a record too short to hold
        // it is skipped.
        const int nameLength = record[32];
        if (length < 33 + nameLength) {
            continue;
        }
        // Single-byte identifiers 0x00 and 0x01 are the "." and ".." records.
        if (nameLength == 1 && (record[33] == 0 || record[33] == 1)) {
            continue; // "." and ".."
        }
        const auto* rawName = reinterpret_cast<const char*>(record + 33);
        QString name;
        if (joliet) {
            // The bytes are copied into a QByteArray before being read as UTF-16, then each unit's
            // bytes are swapped: bytes 00 41 are read as 0x4100 and swapped to 0x0041, "A". An odd
            // last byte is dropped by nameLength / 2.
            name = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(QByteArray(rawName, nameLength).constData()),
                nameLength / 2);
            // Joliet holds big-endian UTF-16.
            for (QChar& unit : name) {
                unit = QChar(static_cast<char16_t>((unit.unicode() >> 8) | (unit.unicode() << 8)));
            }
        } else {
            name = QString::fromLatin1(rawName, nameLength);
        }
        name = withoutVersion(name);
        RockRidgeEntries rockRidge;
        if (!joliet) {
            // One padding byte follows an identifier of even length so that the System Use area
            // starts on an even offset: length 12 puts it at 46, length 11 at 44.
            const qint64 systemUse = 33 + nameLength + ((nameLength % 2 == 0) ? 1 : 0);
            QByteArray nm;
            readSystemUse(image, record + systemUse, length - systemUse, &rockRidge, &nm, 0);
            rockRidge.name = QString::fromUtf8(nm);
        }
        // With no NM entry the Rock Ridge path uses the ISO 9660 name for this part.
        const QString rockRidgeName = rockRidge.name.isEmpty() ? name : rockRidge.name;
        // Bit 1 of the file flags at byte 25 marks a directory.
        const bool folderRecord = (record[25] & 0x02) != 0;
        // A folder marked RE is skipped where it physically lies; it is walked through its CL
        // placeholder, so its files get the path Rock Ridge shows.
        if (rockRidge.relocated) {
            continue; // read where its placeholder stands
        }
        if (folderRecord || rockRidge.childLink >= 0) {
            // Extent location at byte 2 and data length at byte 10 of the record.
            qint64 childLba = le32(record + 2);
            qint64 childSize = le32(record + 10);
            if (rockRidge.childLink >= 0) {
                // The placeholder of a relocated folder: its "." record gives the size.
                const unsigned char* self = image.block(rockRidge.childLink);
                if (!self) {
                    continue;
                }
                childLba = rockRidge.childLink;
                // A directory's first record is its "." record, so byte 10 of its first block
                // holds the folder's length.
                childSize = le32(self + 10);
            }
            walkTree(image, childLba, childSize, joliet, joined(folder, name),
                     joined(rockRidgeFolder, rockRidgeName), depth + 1, files);
            continue;
        }
        // Anything else is a file; its extent location is the block indexAt reads.
        files->append(FoundFile{le32(record + 2), joined(folder, name),
                                joined(rockRidgeFolder, rockRidgeName)});
    }
}

// The root directory record of the first volume descriptor of `type` (1
// primary, 2 supplementary) whose check passes; null when there is none.
const unsigned char* rootRecord(const ImageBytes& image, int type,
                                bool (*accept)(const unsigned char*)) {
    // Volume descriptors start at block 16. The scan stops at the terminator (type 255), at a
    // block without "CD001", or after block 31.
    for (qint64 lba = 16; lba < 32; ++lba) {
        const unsigned char* descriptor = image.block(lba);
        if (!descriptor || std::memcmp(descriptor + 1, "CD001", 5) != 0 || descriptor[0] == 255) {
            return nullptr;
        }
        if (descriptor[0] == type && accept(descriptor)) {
            // The root directory record sits at byte 156 of a primary or supplementary descriptor.
            return descriptor + 156;
        }
    }
    return nullptr;
}

// Takes the first primary descriptor as it is.
bool anyDescriptor(const unsigned char*) {
    return true;
}

// Supplementary descriptors that do not pass this check are passed over, so only a Joliet tree is
// read as UTF-16.
bool jolietDescriptor(const unsigned char* descriptor) {
    // Escape sequences of UCS-2 levels 1 to 3: "%/@", "%/C", "%/E".
    return descriptor[88] == '%' && descriptor[89] == '/' &&
           (descriptor[90] == '@' || descriptor[90] == 'C' || descriptor[90] == 'E');
}

// Writes `image` into memory with the same options applyWriteOptions sets for a real disc. The
// options are freed once the source exists. Reading goes in chunks of up to 32 blocks (65536
// bytes) through read, or read_xt when read is unset; a read of zero or less ends the loop, and
// fewer bytes than the source's size is an error.
std::optional<QByteArray> imageOf(IsoImage* image, const DiscFormat& format, QString* error) {
    IsoWriteOpts* options = nullptr;
    int result = iso_write_opts_new(&options, 0);
    if (result < 0) {
        *error = isoErrorText(result);
        return std::nullopt;
    }
    applyWriteOptions(options, format);
    ::burn_source* raw = nullptr;
    result = iso_image_create_burn_source(image, options, &raw);
    iso_write_opts_free(options);
    if (result < 0 || !raw) {
        *error = isoErrorText(result);
        return std::nullopt;
    }
    burn::burn_source* const stream = asBurnSource(raw);
    const qint64 size = stream->get_size(stream);
    QByteArray bytes;
    bytes.resize(size);
    qint64 got = 0;
    while (got < size) {
        const int chunk = static_cast<int>(std::min<qint64>(size - got, 32 * kBlock));
        auto* const into = reinterpret_cast<unsigned char*>(bytes.data() + got);
        const int read =
            stream->read ? stream->read(stream, into, chunk) : stream->read_xt(stream, into, chunk);
        if (read <= 0) {
            break;
        }
        got += read;
    }
    // cancel is called only on a source of version 1 or later that has one.
    if (stream->version >= 1 && stream->cancel) {
        stream->cancel(stream);
    }
    burn::burn_source_free(stream);
    if (got < size) {
        *error = QStringLiteral("the names could not be worked out");
        return std::nullopt;
    }
    return bytes;
}

struct SplitName {
    QString stem;
    QString extension; // with its dot, or empty
};

// Splits at the last dot. No dot, or a dot at 0 as in ".profile", gives no extension; so does a
// tail longer than 10 units with its dot: "a.b.c long tail" keeps ".c long tail" (12) in the stem,
// while "report.pdf" gives "report" and ".pdf".
SplitName split(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || name.size() - dot > kLongestExtension) {
        return {name, QString()};
    }
    return {name.left(dot), name.mid(dot)};
}

// Characters that look unfinished at the end of a cut name; cutStem trims them off.
bool isCutTrail(QChar c) {
    return c.isSpace() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char(',') ||
           c == QLatin1Char('.') || c == QLatin1Char(';') || c == QLatin1Char(':') ||
           c == QLatin1Char('(') || c == QLatin1Char('[');
}

// The first `units` units of `text`, never ending in half a surrogate pair.
QString headOf(const QString& text, qsizetype units) {
    if (units <= 0) {
        return QString();
    }
    if (text.size() <= units) {
        return text;
    }
    QString head = text.left(units);
    // A lone high surrogate at the cut is dropped, so the head can be one unit shorter than
    // `units`.
    if (head.back().isHighSurrogate()) {
        head.chop(1);
    }
    return head;
}

QString cutStem(const QString& stem, qsizetype units) {
    if (stem.size() <= units) {
        return stem;
    }
    QString head = headOf(stem, units);
    // A word that ends within the last third of the room is where the cut goes.
    for (qsizetype at = head.size(); at > units * 2 / 3; --at) {
        if (at < stem.size() && stem[at].isSpace()) {
            head.truncate(at);
            break;
        }
    }
    while (!head.isEmpty() && isCutTrail(head.back())) {
        head.chop(1);
    }
    // When trimming leaves nothing, the plain character cut is used, punctuation and all.
    return head.isEmpty() ? headOf(stem, units) : head;
}

// Paths compare after case folding, so "Photo.JPG" and "photo.jpg" clash.
QString foldedPath(const QString& path) {
    return path.toCaseFolded();
}

} // namespace

QString isoVolumeLabel(const QString& typed) {
    // Form KD splits an accented letter into its base and a non-spacing mark, and the mark is
    // skipped below: "Café – Notes" gives "CAFE_NOTES".
    const QString plain = typed.normalized(QString::NormalizationForm_KD);
    QString label;
    bool gap = false;
    for (const QChar c : plain) {
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;
        }
        const char16_t u = c.toUpper().unicode();
        const bool allowed = (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!allowed) {
            gap = true;
            continue;
        }
        // A gap adds "_" only before the next allowed character, so a label never starts or ends
        // with "_" from a gap.
        if (gap && !label.isEmpty() && !label.endsWith(QLatin1Char('_'))) {
            label += QLatin1Char('_');
        }
        gap = false;
        label += QChar(u);
    }
    return label.left(kVolumeIdBytes);
}

std::optional<QList<WrittenName>> writtenNames(const QStringList& discPaths,
                                               const DiscFormat& format, QString* error,
                                               qint64* imageBytes) {
    if (!ensureBurnLibraries()) {
        *error = QStringLiteral("The disc image library could not be started.");
        return std::nullopt;
    }
    IsoImage* image = nullptr;
    int result = iso_image_new("NAMES", &image);
    if (result < 0) {
        *error = isoErrorText(result);
        return std::nullopt;
    }
    // Releases the scratch image on every return below.
    const std::unique_ptr<IsoImage, void (*)(IsoImage*)> owner(image, iso_image_unref);
    for (qsizetype index = 0; index < discPaths.size(); ++index) {
        IsoDir* parent = nullptr;
        QString leaf;
        result = discParentFolder(image, discPaths[index], &parent, &leaf);
        // Each file holds its own index: its data tells which file a record is.
        auto* const data = static_cast<unsigned char*>(std::malloc(4));
        IsoStream* stream = nullptr;
        if (result >= 0 && data) {
            const quint32 value = static_cast<quint32>(index);
            std::memcpy(data, &value, 4);
            result = iso_memory_stream_new(data, 4, &stream);
        } else {
            std::free(data);
        }
        if (result >= 0 && stream) {
            IsoFile* file = nullptr;
            // The file takes the stream's reference over when it is made.
            result =
                iso_image_add_new_file(image, parent, leaf.toUtf8().constData(), stream, &file);
            // The file was not made, so the stream's reference is released here.
            if (result < 0) {
                iso_stream_unref(stream);
            }
        }
        if (result < 0) {
            *error = QStringLiteral("%1: %2").arg(discPaths[index], isoErrorText(result));
            return std::nullopt;
        }
    }
    const std::optional<QByteArray> bytes = imageOf(image, format, error);
    if (!bytes) {
        return std::nullopt;
    }
    if (imageBytes) {
        *imageBytes = bytes->size();
    }
    const ImageBytes written(*bytes);
    QList<FoundFile> isoFiles;
    QList<FoundFile> jolietFiles;
    // Reads the primary tree, then the Joliet tree; a disc without either one is an error.
    for (const bool joliet : {false, true}) {
        const unsigned char* root =
            rootRecord(written, joliet ? 2 : 1, joliet ? jolietDescriptor : anyDescriptor);
        if (!root) {
            *error = QStringLiteral("the written trees could not be read");
            return std::nullopt;
        }
        walkTree(written, le32(root + 2), le32(root + 10), joliet, QString(), QString(), 0,
                 joliet ? &jolietFiles : &isoFiles);
    }
    QList<WrittenName> names(discPaths.size());
    QList<bool> seen(discPaths.size(), false);
    // An index read from a block outside the image, or at or above the number of paths, gives -1,
    // so such a record is ignored.
    const auto indexAt = [&written, &discPaths](quint32 lba) -> qsizetype {
        const unsigned char* data = written.block(lba);
        if (!data) {
            return -1;
        }
        quint32 index = 0;
        std::memcpy(&index, data, 4);
        return index < quint32(discPaths.size()) ? qsizetype(index) : -1;
    };
    // Only the primary tree marks `seen`; a file absent from the Joliet tree keeps an empty joliet
    // name without an error.
    for (const FoundFile& file : isoFiles) {
        const qsizetype index = indexAt(file.lba);
        if (index >= 0) {
            names[index].iso9660 = file.path;
            names[index].rockRidge = file.rockRidgePath;
            seen[index] = true;
        }
    }
    for (const FoundFile& file : jolietFiles) {
        const qsizetype index = indexAt(file.lba);
        if (index >= 0) {
            names[index].joliet = file.path;
        }
    }
    if (seen.contains(false)) {
        *error = QStringLiteral("the written trees do not hold every file");
        return std::nullopt;
    }
    return names;
}

// The extension stays and only the stem is cut: "long report.pdf" at 8 units cuts the stem to 4,
// at the space, giving "long.pdf". When the extension alone takes all the room, the whole name
// gets a plain character cut.
QString cutName(const QString& name, int units) {
    if (name.size() <= units) {
        return name;
    }
    const SplitName parts = split(name);
    if (parts.extension.size() >= units) {
        return headOf(name, units);
    }
    return cutStem(parts.stem, units - parts.extension.size()) + parts.extension;
}

// "photo.jpg" with n 2 and 64 units leaves 64 - 4 - 4 = 56 units for the stem: "photo (2).jpg".
QString numberedName(const QString& name, int n, int units) {
    const SplitName parts = split(name);
    const QString number = QStringLiteral(" (%1)").arg(n);
    const qsizetype room = units - parts.extension.size() - number.size();
    if (room < 1) {
        return QString();
    }
    return cutStem(parts.stem, room) + number + parts.extension;
}

NamePlan planDiscNames(const QStringList& wanted, const DiscFormat& format) {
    NamePlan plan;
    // At least 1, so cutName and numberedName never get a zero or negative room.
    const int units = std::max(1, format.jolietNameUnits);
    QSet<QString> taken;
    QStringList chosenPaths;
    for (const QString& path : wanted) {
        PlannedName name;
        name.wanted = path;
        // Empty parts are skipped, so "/a//b/" becomes "a/b"; a path of only slashes has no parts
        // and fails the whole plan.
        QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (QString& part : parts) {
            const QString cut = cutName(part, units);
            name.shortened = name.shortened || cut != part;
            part = cut;
        }
        if (parts.isEmpty()) {
            plan.error = QStringLiteral("A file has no name on the disc.");
            plan.names.clear();
            return plan;
        }
        const QString folder = parts.mid(0, parts.size() - 1).join(QLatin1Char('/'));
        QString chosen = parts.join(QLatin1Char('/'));
        // Numbering starts at 2 and renames only the last part. After "Docs/a.txt", "docs/A.TXT"
        // folds to the same path and becomes "docs/A (2).TXT". A leaf that cannot fit its number,
        // or a count past 9999, fails the whole plan.
        for (int n = 2; taken.contains(foldedPath(chosen)); ++n) {
            const QString leaf = numberedName(parts.back(), n, units);
            if (leaf.isEmpty() || n > 9999) {
                plan.error =
                    QStringLiteral("The name \"%1\" cannot be made unique on the disc.").arg(path);
                plan.names.clear();
                return plan;
            }
            chosen = joined(folder, leaf);
            name.numbered = true;
        }
        taken.insert(foldedPath(chosen));
        name.chosen = chosen;
        chosenPaths.append(chosen);
        plan.names.append(name);
    }
    QString error;
    qint64 imageBytes = 0;
    // The chosen paths go to libisofs exactly as a real disc would get them, so `written` shows
    // the names each tree really holds.
    const std::optional<QList<WrittenName>> written =
        writtenNames(chosenPaths, format, &error, &imageBytes);
    if (!written) {
        plan.error = QStringLiteral("The names cannot be written on the disc: ") + error;
        plan.names.clear();
        return plan;
    }
    for (qsizetype index = 0; index < plan.names.size(); ++index) {
        plan.names[index].written = (*written)[index];
    }
    // Each file in the scratch image holds 4 bytes and so fills one block; removing one block per
    // file leaves the overhead. Three files in a 409600-byte image give 409600 - 6144 = 403456.
    plan.fileSystemBytes = imageBytes - kDiscBlockBytes * chosenPaths.size();
    return plan;
}

} // namespace vantrel::engines::discwriter
