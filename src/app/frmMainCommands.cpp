// The main window's commands: the top toolbar, the grid toolbar, the menus
// and the keyboard hook's Delete key.
#include "app/frmMain.h"

#include "app/JobEndNotice.h"
#include "app/frmAbout.h"
#include "app/frmFileRename.h"
#include "browser/frmDirectories.h"
#include "burn/DiscVolumeId.h"
#include "burn/frmBurner.h"
#include "burn/frmDiscNames.h"
#include "options/frmOptions.h"
#include "platform/Icons.h"
#include "platform/Identity.h"
#include "platform/ShellOpen.h"
#include "settings/ProgramOptions.h"
#include "tools/g_frmConverter.h"
#include "tools/g_frmMP3TagsEditor.h"
#include "trackprops/TaskPropWindows.h"
#include "tracks/Functions.h"
#include "tracks/Translation.h"
#include "ui/InfoMessage.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QToolBar>

#include <array>

namespace vantrel::app {

namespace {

// The grid toolbar's image list (cImgGridToolBar), by freedesktop name; the
// menus use it too. Empty entries are pictures nothing uses.
const std::array<const char*, 21> kGridImages{
    "go-up",                            // 0 move up
    "go-down",                          // 1 move down
    "list-add",                         // 2 add
    "document-properties",              // 3 properties
    "list-remove",                      // 4 remove
    "edit-rename",                      // 5 rename
    "media-optical",                    // 6 volume ID
    "preferences-system",               // 7 general options
    "preferences-desktop-notification", // 8 events
    "audio-x-generic",                  // 9 MP3 format
    "preferences-desktop",              // 10 view
    "help-browser",                     // 11 help
    "accessories-text-editor",          // 12 notes
    "",                                 // 13
    "format-justify-left",              // 14 tag editor
    "",                                 // 15
    "view-refresh",                     // 16 converter
    "",                                 // 17
    "document-print",                   // 18 print
    "document-save",                    // 19 save list
    "document-open",                    // 20 open list
};

QIcon gridImage(int index) {
    if (index < 0 || index >= static_cast<int>(kGridImages.size()) ||
        !*kGridImages.at(static_cast<std::size_t>(index))) {
        return {};
    }
    return platform::themeIcon(
        QString::fromLatin1(kGridImages.at(static_cast<std::size_t>(index))));
}

// Commands whose windows arrive with later parts of the program: present,
// but disabled until they are connected.
bool topCommandAvailable(int index) {
    return index == 0 || index == 2 || index == 3 || index == 4 || index == 6 || index == 7 ||
           index == 9 || index == 11;
}

bool gridCommandAvailable(int index) {
    if (index == 5 || index == 6) {
        return true;
    }
    return index == 0 || index == 1 || index == 3 || index == 8 || index == 10 || index == 12 ||
           index == 13;
}

bool menuCommandAvailable(const QString& key) {
    if (key == QLatin1String("mnuToolsConverter") || key == QLatin1String("mnuToolsMP3")) {
        return true;
    }
    static const QStringList available{
        QStringLiteral("Remove"),         QStringLiteral("RCRemove"),
        QStringLiteral("Exit"),           QStringLiteral("MoveUp"),
        QStringLiteral("MoveDown"),       QStringLiteral("SetVolumeID"),
        QStringLiteral("HelpTopic"),      QStringLiteral("Support"),
        QStringLiteral("About"),          QStringLiteral("AddAudio"),
        QStringLiteral("RCAdd"),          QStringLiteral("RCEAdd"),
        QStringLiteral("RenameFile"),     QStringLiteral("RCRenameFile"),
        QStringLiteral("Savetrackslist"), QStringLiteral("Opentrackslist"),
        QStringLiteral("mnuToolsNotes"),  QStringLiteral("mnuToolsPrinter"),
        QStringLiteral("Edit"),           QStringLiteral("RCEdit"),
        QStringLiteral("General"),        QStringLiteral("Events"),
        QStringLiteral("MP3Format"),      QStringLiteral("View"),
        QStringLiteral("DiscNames")};
    return available.contains(key);
}

} // namespace

QAction* frmMain::addMenuItem(QMenu* menu, const QString& key, const QString& caption, int image) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(key);
    if (image >= 0) {
        item->setIcon(gridImage(image));
    }
    item->setEnabled(menuCommandAvailable(key));
    connect(item, &QAction::triggered, this, [this, key] { MenuClick(key); });
    m_menuItems.insert(key, item);
    return item;
}

void frmMain::addMenuSeparator(QMenu* menu) {
    menu->addSeparator()->setObjectName(QStringLiteral("mnuFile(4)"));
}

void frmMain::BuildMenus() {
    QMenuBar* tlbrMenu = menuBar();
    tlbrMenu->setObjectName(QStringLiteral("tlbrMenu"));
    auto top = [this, tlbrMenu](const QString& key, const QString& caption, bool inBar) {
        auto* menu = new QMenu(caption, this);
        menu->setObjectName(key);
        m_menus.insert(key, menu);
        if (inBar) {
            tlbrMenu->addMenu(menu);
        }
        return menu;
    };
    const QString spaces7(7, QLatin1Char(' '));

    QMenu* file =
        top(QStringLiteral("mnuFileTop"), tracks::MenuCaption(tracks::Line::FileMenu), true);
    addMenuItem(file, QStringLiteral("Savetrackslist"), QStringLiteral("&Save tracks list"), 19);
    addMenuItem(file, QStringLiteral("Opentrackslist"), QStringLiteral("&Open tracks list"), 20);
    addMenuSeparator(file);
    addMenuItem(file, QStringLiteral("AddAudio"),
                tracks::MenuCaption(tracks::Line::AddAudioFiles) + spaces7, 2);
    addMenuItem(file, QStringLiteral("Edit"), tracks::MenuCaption(tracks::Line::EditMenu), 3);
    addMenuItem(file, QStringLiteral("Remove"), tracks::MenuCaption(tracks::Line::Remove), 4);
    addMenuSeparator(file);
    addMenuSeparator(file);
    addMenuItem(file, QStringLiteral("Exit"), tracks::MenuCaption(tracks::Line::Exit), -1);

    QMenu* edit =
        top(QStringLiteral("mnuEditTop"), tracks::MenuCaption(tracks::Line::EditMenu), true);
    addMenuItem(edit, QStringLiteral("MoveUp"), tracks::MenuCaption(tracks::Line::MoveUp), 0);
    addMenuItem(edit, QStringLiteral("MoveDown"), tracks::MenuCaption(tracks::Line::MoveDown), 1);
    addMenuSeparator(edit);
    addMenuItem(edit, QStringLiteral("RenameFile"), tracks::MenuCaption(tracks::Line::RenameFile),
                5);
    addMenuSeparator(edit);
    addMenuItem(edit, QStringLiteral("SetVolumeID"), tracks::MenuCaption(tracks::Line::SetVolumeId),
                6);
    addMenuItem(edit, QStringLiteral("DiscNames"), QStringLiteral("Names on the disc..."), -1);

    QMenu* tools = top(QStringLiteral("mnuTools"), QStringLiteral("Tools"), true);
    addMenuItem(tools, QStringLiteral("mnuToolsConverter"), QStringLiteral("Audio Converter"), 16);
    addMenuItem(tools, QStringLiteral("mnuToolsMP3"), QStringLiteral("MP3 Tags Editor"), 14);
    addMenuSeparator(tools);
    addMenuItem(tools, QStringLiteral("mnuToolsNotes"), QStringLiteral("Notes"), 12);
    addMenuSeparator(tools);
    addMenuItem(tools, QStringLiteral("mnuToolsPrinter"), QStringLiteral("Print"), 18);

    QMenu* options =
        top(QStringLiteral("mnuOptionsTop"), tracks::MenuCaption(tracks::Line::Options), true);
    addMenuItem(options, QStringLiteral("General"), tracks::MenuCaption(tracks::Line::General), 7);
    addMenuItem(options, QStringLiteral("Events"), tracks::MenuCaption(tracks::Line::Events), 8);
    addMenuItem(options, QStringLiteral("MP3Format"), tracks::MenuCaption(tracks::Line::Mp3), 9);
    addMenuSeparator(options);
    addMenuItem(options, QStringLiteral("View"), tracks::MenuCaption(tracks::Line::View), 10);

    QMenu* help =
        top(QStringLiteral("mnuHelpTop"), tracks::MenuCaption(tracks::Line::HelpMenu), true);
    addMenuItem(help, QStringLiteral("HelpTopic"), tracks::MenuCaption(tracks::Line::HelpTopics),
                11);
    addMenuItem(help, QStringLiteral("Support"), tracks::MenuCaption(tracks::Line::Support), -1);
    addMenuSeparator(help);
    addMenuItem(help, QStringLiteral("About"), tracks::MenuCaption(tracks::Line::About), -1);

    QMenu* rightClick =
        top(QStringLiteral("mnuRightClick"), tracks::MenuCaption(tracks::Line::HelpMenu), false);
    addMenuItem(rightClick, QStringLiteral("RCEdit"), tracks::MenuCaption(tracks::Line::EditMenu),
                3);
    addMenuItem(rightClick, QStringLiteral("RCRemove"), tracks::MenuCaption(tracks::Line::Remove),
                4);
    addMenuSeparator(rightClick);
    addMenuItem(rightClick, QStringLiteral("RCRenameFile"),
                tracks::MenuCaption(tracks::Line::RenameFile), 5);
    addMenuSeparator(rightClick);
    addMenuItem(rightClick, QStringLiteral("RCAdd"),
                tracks::MenuCaption(tracks::Line::AddAudioFiles), 2);

    QMenu* emptyClick =
        top(QStringLiteral("mnuERightClick"), tracks::MenuCaption(tracks::Line::HelpMenu), false);
    addMenuItem(emptyClick, QStringLiteral("RCEAdd"),
                tracks::MenuCaption(tracks::Line::AddAudioFiles), 2);
}

void frmMain::BuildTopToolbar() {
    tlbrTop = new QToolBar(QStringLiteral("Toolbar1"), this);
    tlbrTop->setObjectName(QStringLiteral("tlbrTop"));
    tlbrTop->setIconSize(QSize(24, 24));
    tlbrTop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tlbrTop->setMovable(false);
    tlbrTop->setFloatable(false);
    struct Button {
        const char* icon; // nullptr: separator
        int textLine;
        int tipLine;
    };
    const std::array<Button, 12> buttons{{
        {"view-pin", 33, 401},
        {nullptr, 0, 0},
        {"list-add", 31, 402},
        {"document-properties", 53, 403},
        {"list-remove", 54, 404},
        {nullptr, 0, 0},
        {"preferences-desktop-notification", 195, 405},
        {"media-optical-burn", 37, 406},
        {nullptr, 0, 0},
        {"preferences-system", 120, 407},
        {nullptr, 0, 0},
        {"applications-utilities", 0, 408},
    }};
    const QString spaces5(5, QLatin1Char(' '));
    for (int index = 0; index < static_cast<int>(buttons.size()); ++index) {
        const Button& button = buttons.at(static_cast<std::size_t>(index));
        if (!button.icon) {
            m_topButtons.append(tlbrTop->addSeparator());
            continue;
        }
        QString text = index == 11 ? QStringLiteral("Tools") : tracks::TransLine(button.textLine);
        if (index == 0) {
            text = spaces5 + text + spaces5;
        }
        QAction* action =
            tlbrTop->addAction(platform::themeIcon(QString::fromLatin1(button.icon)), text);
        action->setObjectName(QStringLiteral("tlbrTop%1").arg(index));
        action->setToolTip(tracks::TransLine(button.tipLine));
        action->setEnabled(topCommandAvailable(index));
        if (index == 0) {
            action->setCheckable(true);
        }
        // Tools too runs through the command path (hourglass test, auto-save),
        // which pops its menu up under the button.
        connect(action, &QAction::triggered, this, [this, index] { TopToolbarCommand(index); });
        m_topButtons.append(action);
    }
    addToolBar(Qt::TopToolBarArea, tlbrTop);
}

void frmMain::BuildGridToolbar() {
    tlbrGrid = new QToolBar(QStringLiteral("CallList"), this);
    tlbrGrid->setObjectName(QStringLiteral("tlbrGrid"));
    tlbrGrid->setIconSize(QSize(16, 16));
    tlbrGrid->setToolButtonStyle(Qt::ToolButtonIconOnly);
    struct Button {
        int image; // -1: separator
        int tipLine;
        const char* tip;
    };
    const std::array<Button, 14> buttons{{
        {0, 55, nullptr},
        {1, 56, nullptr},
        {-1, 0, nullptr},
        {5, 288, nullptr},
        {-1, 0, nullptr},
        {16, 0, "Audio Converter"},
        {14, 0, "MP3 Tags Editor"},
        {-1, 0, nullptr},
        {12, 0, "Notes"},
        {-1, 0, nullptr},
        {18, 0, "Print List"},
        {-1, 0, nullptr},
        {19, 0, "Save Tracks List"},
        {20, 0, "Open Tracks List"},
    }};
    for (int index = 0; index < static_cast<int>(buttons.size()); ++index) {
        const Button& button = buttons.at(static_cast<std::size_t>(index));
        if (button.image < 0) {
            m_gridButtons.append(tlbrGrid->addSeparator());
            continue;
        }
        QAction* action = tlbrGrid->addAction(gridImage(button.image), QString());
        action->setObjectName(QStringLiteral("tlbrGrid%1").arg(index));
        action->setToolTip(button.tip ? QString::fromLatin1(button.tip)
                                      : tracks::TransLine(button.tipLine));
        action->setEnabled(gridCommandAvailable(index));
        connect(action, &QAction::triggered, this, [this, index] { GridToolbarCommand(index); });
        m_gridButtons.append(action);
    }
}

QAction* frmMain::TopButton(int index) const {
    return m_topButtons.value(index, nullptr);
}

QAction* frmMain::GridButton(int index) const {
    return m_gridButtons.value(index, nullptr);
}

QAction* frmMain::MenuItem(const QString& key) const {
    return m_menuItems.value(key, nullptr);
}

QMenu* frmMain::Menu(const QString& key) const {
    return m_menus.value(key, nullptr);
}

void frmMain::TopToolbarCommand(int index) {
    QAction* button = TopButton(index);
    if (!button || !button->isEnabled() || IsBusy()) {
        return;
    }
    QCoreApplication::processEvents();
    switch (index) {
    case 0:
        SetOnTopMode(!OnTopMode());
        break;
    case 2:
        SetOnTopMode(false);
        if (settings::ProgramOptions.UseProgramBrowser) {
            OpenBrowser();
        } else {
            AddThroughDialog();
        }
        break;
    case 3:
        SetOnTopMode(false);
        OpenTrackProperties();
        break;
    case 4:
        SetOnTopMode(false);
        m_tracks->RemoveSelectedTracks();
        break;
    case 6:
        SetOnTopMode(false);
        OpenOptions(QStringLiteral("Events"));
        break;
    case 9:
        SetOnTopMode(false);
        OpenOptions(QStringLiteral("General"));
        break;
    case 7:
        SetOnTopMode(false);
        OpenBurner();
        break;
    case 11:
        if (QMenu* tools = Menu(QStringLiteral("mnuTools"))) {
            const QWidget* host = tlbrTop->widgetForAction(button);
            tools->popup(host ? host->mapToGlobal(QPoint(0, host->height())) : QCursor::pos());
        }
        break;
    default:
        break;
    }
    AutoSaveTracksList();
}

void frmMain::OpenTrackProperties() {
    if (m_taskProps) {
        m_taskProps->OpenForSelectedRow();
    }
}

void frmMain::OpenOptions(const QString& page) {
    if (options::frmOptions* window = Options()) {
        window->ShowPage(page);
    }
}

void frmMain::OpenBurner() {
    if (m_tracks->Rows() == 0) {
        tracks::ShowInfoMessage(QStringLiteral("Empty list, add audio files to the tracks list.") +
                                    QString(9, QLatin1Char(' ')),
                                false, this);
        TopToolbarCommand(2);
        return;
    }
    burn::BurnerHost host;
    host.volumeId = [this] {
        return VolumeID();
    };
    host.setVolumeId = [this](const QString& volumeId) {
        SetVolumeID(volumeId);
    };
    host.closeProgram = [this] {
        close();
    };
    host.drivePosition = cboDrv ? cboDrv->currentIndex() : -1;
    host.speedPosition = cboSpeed ? cboSpeed->currentIndex() : -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    burn::frmBurner burner(*m_tracks, std::move(host), this);
    NotifyWhenBurnEnds(
        burner, [this] { return VolumeID(); }, [this] { return m_tracks->Rows(); });
    QApplication::restoreOverrideCursor();
    burner.exec();
}

void frmMain::OpenBrowser() {
    if (!m_browser) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_browser = new browser::frmDirectories(*m_tracks, m_player, this);
        QApplication::restoreOverrideCursor();
    }
    m_browser->ShowModal();
}

void frmMain::OpenConverter(bool fromSelectedTrack) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tools::g_frmConverter converter(this);
    NotifyWhenConversionEnds(converter);
    const int selected = m_tracks->SelectedRow();
    if (fromSelectedTrack && m_tracks->Rows() > 0 && selected >= 1) {
        const QString source = m_tracks->CellText(selected, tracks::TrackColumn::Location);
        converter.SetSource(source);
        converter.SetTarget(source + QLatin1Char('.') + converter.TargetFormat());
    }
    QApplication::restoreOverrideCursor();
    converter.exec();
}

void frmMain::OpenTagsEditor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tools::g_frmMP3TagsEditor editor(this);
    QApplication::restoreOverrideCursor();
    editor.exec();
}

void frmMain::GridToolbarCommand(int index) {
    QAction* button = GridButton(index);
    if (!button || !button->isEnabled()) {
        return;
    }
    const int selected = m_tracks->SelectedRow();
    switch (index) {
    case 0:
        if (m_tracks->Rows() > 0 && selected >= 2) {
            m_tracks->MoveTrack(-1);
            m_tracks->SetSelectedRow(selected - 1);
        }
        break;
    case 1:
        if (m_tracks->Rows() > 0 && selected >= 1 && selected < m_tracks->Rows()) {
            m_tracks->MoveTrack(+1);
            m_tracks->SetSelectedRow(selected + 1);
        }
        break;
    case 3:
        if (m_tracks->Rows() > 0) {
            frmFileRename::Run(*m_tracks, this);
        }
        break;
    case 5:
        OpenConverter(true);
        break;
    case 6:
        OpenTagsEditor();
        break;
    case 8:
        OpenNotes();
        break;
    case 10:
        OpenPrintList();
        break;
    case 12:
        SaveListCommand();
        break;
    case 13:
        OpenListCommand();
        break;
    default:
        break;
    }
}

void frmMain::MenuClick(const QString& key) {
    QAction* item = MenuItem(key);
    if (!item || !item->isEnabled()) {
        return;
    }
    SetOnTopMode(false);
    if (key == QLatin1String("AddAudio") || key == QLatin1String("RCAdd") ||
        key == QLatin1String("RCEAdd")) {
        TopToolbarCommand(2);
    } else if (key == QLatin1String("Edit") || key == QLatin1String("RCEdit")) {
        TopToolbarCommand(3);
    } else if (key == QLatin1String("General") || key == QLatin1String("Events") ||
               key == QLatin1String("MP3Format") || key == QLatin1String("View")) {
        OpenOptions(key == QLatin1String("MP3Format") ? QStringLiteral("MP3")
                    : key == QLatin1String("View")    ? QStringLiteral("VIEW")
                                                      : key);
    } else if (key == QLatin1String("Remove") || key == QLatin1String("RCRemove")) {
        TopToolbarCommand(4);
    } else if (key == QLatin1String("Exit")) {
        close();
    } else if (key == QLatin1String("MoveUp")) {
        GridToolbarCommand(0);
    } else if (key == QLatin1String("MoveDown")) {
        GridToolbarCommand(1);
    } else if (key == QLatin1String("RenameFile")) {
        GridToolbarCommand(3);
    } else if (key == QLatin1String("RCRenameFile")) {
        frmFileRename::Run(*m_tracks, this);
    } else if (key == QLatin1String("Savetrackslist")) {
        GridToolbarCommand(12);
    } else if (key == QLatin1String("Opentrackslist")) {
        GridToolbarCommand(13);
    } else if (key == QLatin1String("mnuToolsConverter")) {
        OpenConverter(false);
    } else if (key == QLatin1String("mnuToolsMP3")) {
        GridToolbarCommand(6);
    } else if (key == QLatin1String("mnuToolsNotes")) {
        OpenNotes();
    } else if (key == QLatin1String("mnuToolsPrinter")) {
        GridToolbarCommand(10);
    } else if (key == QLatin1String("SetVolumeID")) {
        OpenVolumeIDDialog();
    } else if (key == QLatin1String("DiscNames")) {
        burn::frmDiscNames names(*m_tracks, burn::DiscVolumeId(VolumeID()), this);
        names.exec();
    } else if (key == QLatin1String("HelpTopic")) {
        platform::shellOpen(platform::kHelpUrl);
    } else if (key == QLatin1String("Support")) {
        platform::shellOpen(platform::kSupportUrl);
    } else if (key == QLatin1String("About")) {
        frmAbout about(this);
        about.exec();
    }
}

void frmMain::EventKeyBoardHook(const QString& key) {
    if (key == QLatin1String("Delete")) {
        TopToolbarCommand(4);
    }
}

void frmMain::ShowGridMenu(const QPoint& at) {
    QMenu* menu = Menu(m_tracks->Rows() == 0 ? QStringLiteral("mnuERightClick")
                                             : QStringLiteral("mnuRightClick"));
    if (menu) {
        menu->popup(at);
    }
}

} // namespace vantrel::app
