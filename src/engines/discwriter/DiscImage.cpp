#include "engines/discwriter/DiscImage.h"

#include "engines/discwriter/DiscWriterEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace vantrel::engines::discwriter {

namespace {

QString isoErrorText(int code) {
    const char* text = iso_error_to_msg(code);
    return text ? QString::fromUtf8(text) : QStringLiteral("error %1").arg(code);
}

// "song.mp3" taken → "song (2).mp3", "song (3).mp3" ...
QString freeDiscName(const QString& name, const QSet<QString>& taken) {
    if (!taken.contains(name)) {
        return name;
    }
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int n = 2;; ++n) {
        const QString candidate = stem + QStringLiteral(" (%1)").arg(n) + suffix;
        if (!taken.contains(candidate)) {
            return candidate;
        }
    }
}

} // namespace

QByteArray cutUtf8(const QString& text, int bytes) {
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes) {
        return utf8;
    }
    qsizetype end = bytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
        --end;
    }
    utf8.truncate(end);
    return utf8;
}

void applyWriteOptions(IsoWriteOpts* options, const DiscFormat& format) {
    // Level 3 lets a file larger than 4 GiB span several extents.
    iso_write_opts_set_iso_level(options, std::clamp(format.isoLevel, 1, 3));
    iso_write_opts_set_rockridge(options, 1);
    iso_write_opts_set_joliet(options, 1);
    // Keep the IDs as the user typed them (case, punctuation); the primary
    // descriptor's are mended on the stream (DescriptorPatch).
    iso_write_opts_set_relaxed_vol_atts(options, 1);
    // Names are made to fit the format's Joliet length before they get
    // here; beyond the standard 64 units that needs libisofs's long names.
    iso_write_opts_set_joliet_long_names(options, format.jolietNameUnits > 64 ? 1 : 0);
    iso_write_opts_set_output_charset(options, "UTF-8");
    // MD5 of the session and of every file, in the form xorriso checks; the
    // array of file checksums is found through an attribute of the root,
    // which needs AAIP.
    iso_write_opts_set_aaip(options, 1);
    iso_write_opts_set_record_md5(options, 1, 1);
    iso_write_opts_set_sort_files(options, 1);
}

int discParentFolder(IsoImage* image, const QString& discPath, IsoDir** parent, QString* leaf) {
    QStringList parts = discPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    *leaf = parts.isEmpty() ? QString() : parts.takeLast();
    IsoDir* folder = iso_image_get_root(image);
    for (const QString& part : parts) {
        const QByteArray name = part.toUtf8();
        IsoNode* found = nullptr;
        if (iso_image_dir_get_node(image, folder, name.constData(), &found, 0) == 1 && found) {
            if (iso_node_get_type(found) != LIBISO_DIR) {
                return ISO_NODE_NAME_NOT_UNIQUE;
            }
            folder = reinterpret_cast<IsoDir*>(found);
            continue;
        }
        IsoDir* made = nullptr;
        const int result = iso_image_add_new_dir(image, folder, name.constData(), &made);
        if (result < 0) {
            return result;
        }
        folder = made;
    }
    *parent = folder;
    return 1;
}

std::unique_ptr<DiscImage> DiscImage::build(const DiscContent& content, int* number,
                                            QString* error) {
    *number = DiscWriterError::kImageBuild;
    if (!ensureBurnLibraries()) {
        *error = QStringLiteral("The disc image library could not be started.");
        return nullptr;
    }
    std::unique_ptr<DiscImage> disc(new DiscImage);
    const QByteArray volumeId = cutUtf8(content.volumeId, kVolumeIdBytes);
    int result = iso_image_new(volumeId.constData(), &disc->m_image);
    if (result < 0) {
        *error = QStringLiteral("The disc image cannot be made: ") + isoErrorText(result);
        return nullptr;
    }
    iso_image_set_volume_id(disc->m_image, volumeId.constData());
    iso_image_set_system_id(disc->m_image, cutUtf8(content.systemId, kSystemIdBytes).constData());
    iso_image_set_publisher_id(disc->m_image,
                               cutUtf8(content.publisherId, kPublisherIdBytes).constData());
    iso_image_set_application_id(disc->m_image,
                                 cutUtf8(content.applicationId, kApplicationIdBytes).constData());

    *number = DiscWriterError::kSourceFile;
    QSet<QString> taken;
    // Many players play in the order the data lies on the disc, not in the
    // order of the (sorted) directory: the list's first file gets the
    // highest weight and is written first.
    int sortWeight = static_cast<int>(std::min<qsizetype>(content.files.size(), INT_MAX));
    for (qsizetype index = 0; index < content.files.size(); ++index) {
        const QString& path = content.files[index];
        const QFileInfo info(path);
        if (!info.exists()) {
            *error = QStringLiteral("The file %1 cannot be written: it does not exist.").arg(path);
            return nullptr;
        }
        if (!info.isFile()) {
            *error = QStringLiteral("%1 cannot be written: it is not a file.").arg(path);
            return nullptr;
        }
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly)) {
            *error =
                QStringLiteral("The file %1 cannot be read: %2").arg(path, probe.errorString());
            return nullptr;
        }
        probe.close();
        SourceFile source;
        source.path = path;
        const QString given = content.discNames.value(index);
        const QString wanted = given.isEmpty() ? info.fileName() : given;
        source.discName = freeDiscName(wanted, taken);
        source.size = info.size();
        // The disc holds the file itself, never a link to it.
        const QByteArray diskPath = QFile::encodeName(info.canonicalFilePath());
        IsoDir* parent = nullptr;
        QString leaf;
        IsoNode* node = nullptr;
        result = discParentFolder(disc->m_image, source.discName, &parent, &leaf);
        if (result >= 0) {
            result = iso_tree_add_new_node(disc->m_image, parent, leaf.toUtf8().constData(),
                                           diskPath.constData(), &node);
        }
        if (result < 0) {
            *error = QStringLiteral("The file %1 cannot be put on the disc: %2")
                         .arg(path, isoErrorText(result));
            return nullptr;
        }
        iso_node_set_sort_weight(node, sortWeight--);
        taken.insert(source.discName);
        disc->m_files.append(source);
    }

    *number = DiscWriterError::kImageBuild;
    result = iso_write_opts_new(&disc->m_options, 0);
    if (result < 0) {
        *error = QStringLiteral("The disc image cannot be made: ") + isoErrorText(result);
        return nullptr;
    }
    applyWriteOptions(disc->m_options, content.format);
    return disc;
}

DiscImage::~DiscImage() {
    if (m_options) {
        iso_write_opts_free(m_options);
    }
    if (m_image) {
        iso_image_unref(m_image);
    }
}

burn::burn_source* DiscImage::openStream(QString* error) {
    ::burn_source* source = nullptr;
    const int result = iso_image_create_burn_source(m_image, m_options, &source);
    if (result < 0 || !source) {
        *error = QStringLiteral("The disc image cannot be made: ") + isoErrorText(result);
        return nullptr;
    }
    burn::burn_source* const stream = asBurnSource(source);
    m_size = stream->get_size(stream);
    return stream;
}

ChecksumLayout DiscImage::checksumLayout() const {
    ChecksumLayout layout;
    size_t length = 0;
    char* value = nullptr;
    IsoNode* const root = reinterpret_cast<IsoNode*>(iso_image_get_root(m_image));
    if (iso_node_lookup_attr(root, const_cast<char*>("isofs.ca"), &length, &value, 0) != 1) {
        return layout;
    }
    // Four numbers, each a length byte and that many bytes, most
    // significant first: range start, range end (= the array's block), count
    // of entries, bytes per entry; then the name of the checksum.
    quint64 numbers[4] = {};
    size_t at = 0;
    bool ok = true;
    for (quint64& number : numbers) {
        if (at >= length) {
            ok = false;
            break;
        }
        const size_t bytes = static_cast<unsigned char>(value[at++]);
        if (bytes > 8 || at + bytes > length) {
            ok = false;
            break;
        }
        for (size_t i = 0; i < bytes; ++i) {
            number = (number << 8) | static_cast<unsigned char>(value[at++]);
        }
    }
    if (ok && numbers[3] == 16) {
        layout.arrayBlock = static_cast<qint64>(numbers[1]);
        layout.entries = static_cast<qint64>(numbers[2]);
    }
    std::free(value);
    return layout;
}

qint64 DiscImage::size() {
    if (m_size >= 0) {
        return m_size;
    }
    // Only the layout is wanted: no writer thread, cancelled before it reads.
    iso_write_opts_set_will_cancel(m_options, 1);
    ::burn_source* source = nullptr;
    if (iso_image_create_burn_source(m_image, m_options, &source) >= 0 && source) {
        burn::burn_source* const stream = asBurnSource(source);
        m_size = stream->get_size(stream);
        stream->cancel(stream);
        burn::burn_source_free(stream);
    }
    iso_write_opts_set_will_cancel(m_options, 0);
    return m_size;
}

} // namespace vantrel::engines::discwriter
