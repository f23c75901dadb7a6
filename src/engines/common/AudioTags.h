#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel::engines {

// The seven tags the program shows and writes for every audio format.
struct AudioTags {
    QString title;
    QString artist;
    QString album;
    QString track;
    QString year;
    QString genre;
    QString comment;

    bool isEmpty() const {
        return title.isEmpty() && artist.isEmpty() && album.isEmpty() && track.isEmpty() &&
               year.isEmpty() && genre.isEmpty() && comment.isEmpty();
    }
    bool operator==(const AudioTags&) const = default;
};

// A source's front cover (or its only picture): the image as its file holds
// it, with its MIME type ("image/jpeg", "image/png").
struct CoverArt {
    QByteArray mimeType;
    QByteArray data;

    bool isEmpty() const { return data.isEmpty(); }
};

} // namespace vantrel::engines
