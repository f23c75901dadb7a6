/*
 * Spreads a list's tracks over discs in list order and names each disc's volume. splitDiscs fills
 * one disc greedily until the next track would break a size or file-count limit, then starts
 * another. splitVolumeId builds each disc's volume ID from a shared base.
 */
#include "tracks/DiscSplit.h"

#include "engines/discwriter/DiscNames.h"

#include <algorithm>

namespace vantrel::tracks {

using engines::discwriter::blockRounded;

namespace {

// The longest volume ID a disc holds.
constexpr qsizetype kVolumeIdLength = 32;

} // namespace

DiscSplit splitDiscs(const DiscSize& size, qint64 fileSystemBytes, qint64 room, qint64 margin,
                     int maxFiles, int extraFiles) {
    DiscSplit split;
    // An overhead of -1 (names not planned) counts as none.
    const qint64 overhead = std::max<qint64>(fileSystemBytes, 0);
    QList<int> disc;
    qint64 files = 0;
    qint64 image = overhead;
    for (qsizetype index = 0; index < size.trackBytes.size(); ++index) {
        const qint64 bytes = size.trackBytes[index];
        const auto fits = [&](qint64 filesNow, qint64 imageNow, qsizetype count) {
            return filesNow + bytes + margin <= room && imageNow + blockRounded(bytes) <= room &&
                   (maxFiles <= 0 || count + 1 + extraFiles <= maxFiles);
        };
        if (!fits(files, image, disc.size())) {
            // A track that fits neither the current disc nor an empty one ends the split: no
            // discs, and an error naming the track by its position from 1.
            if (disc.isEmpty() || !fits(0, overhead, 0)) {
                split.discs.clear();
                split.error =
                    QStringLiteral("Track %1 alone is bigger than a disc.").arg(index + 1);
                return split;
            }
            split.discs.append(disc);
            disc.clear();
            files = 0;
            image = overhead;
        }
        disc.append(static_cast<int>(index));
        files += bytes;
        image += blockRounded(bytes);
    }
    if (!disc.isEmpty()) {
        split.discs.append(disc);
    }
    return split;
}

QString splitVolumeId(const QString& base, int number) {
    const QString suffix = QStringLiteral(" %1").arg(number);
    // For disc 3 the suffix " 3" leaves 30 characters for the base.
    QString cut = base.left(std::max<qsizetype>(0, kVolumeIdLength - suffix.size()));
    // Half a surrogate pair at the cut would leave a broken character.
    if (!cut.isEmpty() && cut.back().isHighSurrogate()) {
        cut.chop(1);
    }
    cut = cut.trimmed();
    // Trimming drops a space left at the cut; a base that is empty after trimming gives just the
    // number.
    return cut.isEmpty() ? QString::number(number) : cut + suffix;
}

} // namespace vantrel::tracks
