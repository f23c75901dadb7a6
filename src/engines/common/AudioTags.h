#pragma once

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

} // namespace vantrel::engines
