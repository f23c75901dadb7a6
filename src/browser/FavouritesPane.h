#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

#include <functional>

class QLabel;
class QMenu;

namespace vantrel::browser {

class frmAddToNaviBar;

// The browser's left pane: the favourites of the "FastDirs" file as links
// under bold headings, and an add entry at the end. A click on a link asks
// the browser to list its folder; the right button on an editable favourite
// opens the New / Edit / Delete menu. Lives as long as the browser window.
class FavouritesPane : public QScrollArea {
    Q_OBJECT
public:
    // `currentPath` gives the browser's path box text (the folder a new
    // favourite points to).
    explicit FavouritesPane(std::function<QString()> currentPath, QWidget* parent = nullptr);

    // Rebuilds the entries from the file.
    void AddFastNav();
    // Opens the favourite dialog in new mode for the browser's folder.
    void AddToFavNew();
    // The remembered favourite in the dialog's edit mode, or removed at once.
    void EditRemembered();
    void DeleteRemembered();
    // Changes entry `index` (from 1) in place after an edit.
    void SetEntry(int index, const QString& caption, const QString& location);
    // Tells the browser to lay itself out again.
    void layoutChanged() { emit resizeRequested(); }

    // The entries in order, the hidden template (index 0) first.
    const QList<QLabel*>& lblFavorites() const { return m_labels; }
    QLabel* AddEntry() const;
    QMenu* ContextMenu() const { return m_cMenu; }
    QWidget* picNavigation() const { return m_inner; }

    // What a press on an editable favourite remembered for the menu.
    QString rememberedCaption() const { return m_caption; }
    QString rememberedLocation() const { return m_location; }
    int rememberedIndex() const { return m_index; }

signals:
    void folderClicked(const QString& location);
    void resizeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the dialog with the remembered favourite, in edit mode.
    void fillWithRemembered(frmAddToNaviBar& dialog) const;
    QLabel* addEntry(const QString& caption, const QString& location, bool title, bool fixed);
    void entryReleased(QLabel* entry, Qt::MouseButton button);
    void entryPressed(QLabel* entry, Qt::MouseButton button, const QPoint& at);
    void buildMenu();

    std::function<QString()> m_currentPath;
    QWidget* m_inner;
    QList<QLabel*> m_labels;
    QMenu* m_cMenu = nullptr;
    QString m_caption;
    QString m_location;
    int m_index = 0;
};

} // namespace vantrel::browser
