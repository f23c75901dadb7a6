/*
 * Shows the favourites file as a column of clickable labels in a scroll area and sends their
 * clicks either to navigation or to the add/edit dialog. m_labels[0] is a hidden template whose
 * font, style and cursor the real entries copy. AddFastNav deletes every other label and rebuilds
 * the column from the file, placing each entry below the previous one. Mouse events reach
 * eventFilter: a press remembers an editable entry for the context menu, and a release is handled
 * later through the event queue. The remembered caption, location and index fill frmAddToNaviBar
 * for editing and deleting.
 */
#include "browser/FavouritesPane.h"

#include "browser/FavouritesFile.h"
#include "browser/frmAddToNaviBar.h"
#include "platform/Icons.h"
#include "tracks/Functions.h"
#include "tracks/Translation.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

namespace vantrel::browser {

namespace {

// Positions of the entries, in pixels (15 twips each).
constexpr int kTitleLeft = 9;     // 140 twips
constexpr int kFolderLeft = 13;   // 200 twips
constexpr int kWideGap = 8;       // 120 twips
constexpr int kNarrowGap = 1;     // 20 twips
constexpr int kTemplateTop = -13; // -200 twips
constexpr int kBottomRoom = 33;   // 500 twips

// Dynamic property names kept on each label. A location of "ADD" marks the trailing add entry, and
// an empty one marks an entry with nothing to open.
const char* const kLocation = "location";
const char* const kFixed = "fixed";
const char* const kTitle = "title";

} // namespace

FavouritesPane::FavouritesPane(std::function<QString()> currentPath, QWidget* parent)
    : QScrollArea(parent), m_currentPath(std::move(currentPath)), m_inner(new QWidget) {
    setObjectName(QStringLiteral("picOuter"));
    m_inner->setObjectName(QStringLiteral("picNavigation"));
    m_inner->setAutoFillBackground(true);
    QPalette white = m_inner->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_inner->setPalette(white);
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(white);
    setWidget(m_inner);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    // The filters on the inner widget and the viewport catch double-clicks on empty space. With
    // resizing off, the inner widget keeps the size AddFastNav gives it.
    m_inner->installEventFilter(this);
    viewport()->installEventFilter(this);

    auto* model = new QLabel(QStringLiteral("Add..."), m_inner);
    model->setObjectName(QStringLiteral("lblFavorites"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    font.setUnderline(true);
    model->setFont(font);
    model->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
    model->setCursor(Qt::PointingHandCursor);
    model->adjustSize();
    // The template sits above the top edge. Because the first entry is placed at the previous
    // label's bottom plus a gap, the column starts just below -13 plus the template's height.
    model->move(0, kTemplateTop);
    model->hide();
    m_labels.append(model);
    buildMenu();
}

void FavouritesPane::buildMenu() {
    m_cMenu = new QMenu(this);
    m_cMenu->setObjectName(QStringLiteral("m_cMenu"));
    QAction* add = m_cMenu->addAction(platform::themeIcon(QStringLiteral("list-add")),
                                      tracks::TransLine(tracks::Line::NewFavourite));
    add->setObjectName(QStringLiteral("New"));
    m_cMenu->addSeparator()->setObjectName(QStringLiteral("mnuFile(4)"));
    QAction* edit = m_cMenu->addAction(platform::themeIcon(QStringLiteral("document-edit")),
                                       tracks::TransLine(tracks::Line::EditFavourite));
    edit->setObjectName(QStringLiteral("Edit"));
    QAction* remove = m_cMenu->addAction(platform::themeIcon(QStringLiteral("edit-delete")),
                                         tracks::TransLine(tracks::Line::DeleteFavourite));
    remove->setObjectName(QStringLiteral("Delete"));
    connect(add, &QAction::triggered, this, &FavouritesPane::AddToFavNew);
    connect(edit, &QAction::triggered, this, &FavouritesPane::EditRemembered);
    connect(remove, &QAction::triggered, this, &FavouritesPane::DeleteRemembered);
}

QLabel* FavouritesPane::AddEntry() const {
    // A single label means only the template is there. When the file was read incompletely, the
    // last label is not "ADD" and this gives null.
    if (m_labels.size() < 2) {
        return nullptr;
    }
    QLabel* last = m_labels.constLast();
    return last->property(kLocation).toString() == QLatin1String("ADD") ? last : nullptr;
}

QLabel* FavouritesPane::addEntry(const QString& caption, const QString& location, bool title,
                                 bool fixed) {
    // Needs the template at index 0, which the constructor adds and AddFastNav never deletes.
    const QLabel* previous = m_labels.constLast();
    QLabel* model = m_labels.constFirst();
    auto* entry = new QLabel(caption, m_inner);
    entry->setObjectName(QStringLiteral("lblFavorites%1").arg(m_labels.size()));
    entry->setProperty(kLocation, location);
    entry->setProperty(kFixed, fixed);
    entry->setProperty(kTitle, title);
    // Example: if the previous label is at y 20 with height 14, a folder lands at 35 (gap 1),
    // while a title or the add entry lands at 42 (gap 8).
    int top = previous->y() + previous->height();
    if (title) {
        QFont font = model->font();
        font.setPointSize(10);
        font.setBold(true);
        font.setUnderline(false);
        entry->setFont(font);
        entry->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
        top += kWideGap;
        entry->move(kTitleLeft, top);
    } else {
        entry->setFont(model->font());
        entry->setStyleSheet(model->styleSheet());
        entry->setCursor(model->cursor());
        if (location != QLatin1String("ADD")) {
            entry->setToolTip(location);
            top += kNarrowGap;
        } else {
            top += kWideGap;
        }
        entry->move(kFolderLeft, top);
    }
    entry->adjustSize();
    entry->installEventFilter(this);
    entry->show();
    m_labels.append(entry);
    return entry;
}

void FavouritesPane::AddFastNav() {
    // Deletes every label but the template.
    while (m_labels.size() > 1) {
        delete m_labels.takeLast();
    }
    m_labels.constFirst()->move(0, kTemplateTop);
    const FavouritesContent content = ReadFavourites();
    int width = 0;
    for (const Favourite& favourite : content.entries) {
        const QLabel* entry =
            addEntry(favourite.caption, favourite.location, favourite.title, favourite.fixed);
        width = std::max(width, entry->x() + entry->width());
    }
    if (content.complete) {
        const QLabel* entry = addEntry(tracks::TransLine(tracks::Line::AddFavourite),
                                       QStringLiteral("ADD"), false, false);
        width = std::max(width, entry->x() + entry->width());
    }
    const QLabel* last = m_labels.constLast();
    // The height is 0 when only the template remains. The width is never narrower than the
    // viewport, so the white background fills it.
    const int height = m_labels.size() > 1 ? last->y() + last->height() + kBottomRoom : 0;
    m_inner->resize(std::max(width + kFolderLeft, viewport()->width()), height);
}

void FavouritesPane::SetEntry(int index, const QString& caption, const QString& location) {
    // Index 0 is the template and is never changed.
    if (index < 1 || index >= m_labels.size()) {
        return;
    }
    QLabel* entry = m_labels.at(index);
    entry->setText(caption);
    entry->setProperty(kLocation, location);
    entry->adjustSize();
}

void FavouritesPane::AddToFavNew() {
    frmAddToNaviBar dialog(*this, window());
    dialog.bEditMode = false;
    dialog.cmdDelete->setEnabled(false);
    const QString path = m_currentPath ? m_currentPath() : QString();
    QString name = path;
    while (name.endsWith(QLatin1Char('/'))) {
        name.chop(1);
    }
    // The name is the last piece of the path after its trailing slashes are cut. The top-level
    // text "\" leaves the name empty.
    dialog.txtName->setText(path == QLatin1String("\\") ? QString() : tracks::FileNamePart(name));
    dialog.txtDir->setPlainText(path);
    dialog.exec();
}

void FavouritesPane::fillWithRemembered(frmAddToNaviBar& dialog) const {
    dialog.txtName->setText(m_caption);
    dialog.txtDir->setPlainText(m_location);
    dialog.bEditMode = true;
    dialog.sSelectedPathName = m_caption;
    dialog.sSelectedPathPath = m_location;
    dialog.nSelectedLabelIndex = m_index;
}

void FavouritesPane::EditRemembered() {
    frmAddToNaviBar dialog(*this, window());
    fillWithRemembered(dialog);
    dialog.exec();
}

void FavouritesPane::DeleteRemembered() {
    frmAddToNaviBar dialog(*this, window());
    fillWithRemembered(dialog);
    // Deletes straight through the dialog's own routine, without showing the dialog.
    dialog.DeleteExist();
}

void FavouritesPane::entryReleased(QLabel* entry, Qt::MouseButton button) {
    // The right button is ignored on release because the press has already opened the menu.
    if (button == Qt::RightButton) {
        return;
    }
    const QString location = entry->property(kLocation).toString();
    // An entry with an empty location does nothing when clicked.
    if (location.isEmpty()) {
        return;
    }
    if (location == QLatin1String("ADD")) {
        AddToFavNew();
        return;
    }
    emit folderClicked(location);
}

void FavouritesPane::entryPressed(QLabel* entry, Qt::MouseButton button, const QPoint& at) {
    const QString location = entry->property(kLocation).toString();
    // Titles, entries with nothing to open, the add entry and fixed entries are never remembered.
    // Edit and delete therefore act only on favourites the user can change.
    if (entry->property(kTitle).toBool() || location.isEmpty() ||
        location == QLatin1String("ADD") || entry->property(kFixed).toBool()) {
        return;
    }
    m_caption = entry->text();
    m_location = location;
    m_index = int(m_labels.indexOf(entry));
    if (button == Qt::RightButton) {
        m_cMenu->popup(entry->mapToGlobal(at));
    }
}

bool FavouritesPane::eventFilter(QObject* watched, QEvent* event) {
    auto* entry = qobject_cast<QLabel*>(watched);
    if (entry && m_labels.contains(entry)) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The list may be rebuilt by the click: act after the event.
            const Qt::MouseButton button = mouse->button();
            QMetaObject::invokeMethod(
                this,
                [this, entry = QPointer<QLabel>(entry), button] {
                    if (entry) {
                        entryReleased(entry, button);
                    }
                },
                Qt::QueuedConnection);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            entryPressed(entry, mouse->button(), mouse->position().toPoint());
            return true;
        }
        return false;
    }
    if ((watched == m_inner || watched == viewport()) &&
        event->type() == QEvent::MouseButtonDblClick) {
        // Queued like the release, so the dialog opens after the double-click event has finished.
        QMetaObject::invokeMethod(this, &FavouritesPane::AddToFavNew, Qt::QueuedConnection);
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

} // namespace vantrel::browser
