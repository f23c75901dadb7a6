#pragma once

#include "tracks/DiscSize.h"

#include <QList>
#include <QString>

namespace vantrel::tracks {

// A list spread over several discs in list order.
struct DiscSplit {
    // Per disc, the tracks it holds (list positions from 0), in list order.
    QList<QList<int>> discs;
    // Why the list cannot be split (a track bigger than a disc on its own);
    // empty when `discs` holds every track.
    QString error;
};

// Splits the tracks of `size` into the fewest discs of `room` bytes without
// reordering them: each disc takes tracks in list order as long as they fit
// (the files with `margin` to spare, and the whole image, with what the file
// system takes for the whole list, which is more than for a part of it) and
// as long as it holds at most `maxFiles` files (0 for no limit) with
// `extraFiles` more per disc (its playlists).
DiscSplit splitDiscs(const DiscSize& size, qint64 fileSystemBytes, qint64 room, qint64 margin,
                     int maxFiles, int extraFiles);

// The volume ID of disc `number`: "<base> <number>", the base cut so the
// whole stays within a volume ID's 32 characters.
QString splitVolumeId(const QString& base, int number);

} // namespace vantrel::tracks
