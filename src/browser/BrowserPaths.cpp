/*
 * Works out the browser's places and the path between them. The top level is recognised by its
 * text, and a folder's parent comes from splitting its path on "/". NavigationHistory keeps every
 * listed place in a list, and m_depth counts the steps back from the newest entry. record appends
 * a place and trims the forward entries. back and forward only move m_depth and read the entry it
 * now points at.
 */
#include "browser/BrowserPaths.h"

namespace vantrel::browser {

bool IsTopLevelText(const QString& text) {
    return text.isEmpty() || text == kTopLevel ||
           text.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0 ||
           text.compare(QLatin1String("top"), Qt::CaseInsensitive) == 0;
}

QString WithTrailingSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString getUpDir(const QString& sPath) {
    if (IsTopLevelText(sPath)) {
        return {};
    }
    // Example: "/music/rock" becomes "/music/rock/" and splits into "", "music", "rock", "".
    const QStringList pieces = WithTrailingSlash(sPath).split(QLatin1Char('/'));
    QString parent;
    // The last two pieces are dropped, leaving "" and "music", which gives "/music/". "/" splits
    // into "", "" and gives "".
    for (qsizetype i = 0; i + 2 < pieces.size(); ++i) {
        parent += pieces.at(i) + QLatin1Char('/');
    }
    return parent;
}

void NavigationHistory::record(const QString& place, bool topLevel) {
    m_entries.append(place);
    if (topLevel || m_depth < 1) {
        return;
    }
    // The forward entries sit just before the one appended now.
    const qsizetype firstForward = m_entries.size() - 1 - m_depth;
    m_entries.remove(firstForward, m_depth);
    m_depth = 0;
}

QString NavigationHistory::back() {
    // The depth can reach size-1 at most, which is the oldest entry. One more step back gives ""
    // and leaves the depth unchanged.
    if (m_entries.isEmpty() || m_depth >= m_entries.size() - 1) {
        return {};
    }
    ++m_depth;
    return m_entries.at(m_entries.size() - 1 - m_depth);
}

QString NavigationHistory::forward() {
    if (m_entries.isEmpty() || m_depth <= 0) {
        return {};
    }
    --m_depth;
    return m_entries.at(m_entries.size() - 1 - m_depth);
}

} // namespace vantrel::browser
