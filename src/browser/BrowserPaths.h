#pragma once

#include <QString>
#include <QStringList>

// How the browser names places and walks between them: the top level, the
// parent of a folder, and the back/forward history of listed places.
namespace vantrel::browser {

// The path box's text for the top level (home, root folder, mounted volumes).
inline const QString kTopLevel = QStringLiteral("\\");

// True for the texts that lead to the top level: "\", an empty text, and
// "main" or "top" in any letter case. "/" is the root folder itself.
bool IsTopLevelText(const QString& text);

// The path with one "/" at its end.
QString WithTrailingSlash(const QString& path);

// The parent of a folder: "/music/rock/" and "/music/rock" give "/music/",
// "/music" gives "/", and "/" or the top level give "" (the top level).
QString getUpDir(const QString& sPath);

// The places listed with recording on, oldest first, and how many steps
// back from the newest the view stands.
class NavigationHistory {
public:
    // A newly listed place: forward entries (those the view stepped back
    // over) are dropped. A top-level visit is only appended.
    void record(const QString& place, bool topLevel);
    // The place one step back or forward, or "" when there is none (the
    // depth then stays as it was).
    QString back();
    QString forward();

    const QStringList& entries() const { return m_entries; }
    int depth() const { return m_depth; }

private:
    QStringList m_entries;
    int m_depth = 0;
};

} // namespace vantrel::browser
