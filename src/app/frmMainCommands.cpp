// The main window's commands: one named action per command, shared by the
// menus, the toolbars and the grid's context menus, and the keyboard hook's
// Delete key.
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

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <optional>

namespace vantrel::app {

namespace {

// Looks the icon up by its Latin-1 theme name through the platform layer, so every action below
// gets its picture the same way.
QIcon icon(const char* name) {
    return platform::themeIcon(QString::fromLatin1(name));
}

// Gives every entry of a menu (or the menu bar) its own access key: the one
// its caption asks for while no earlier entry has it, else the first letter
// of a word, else any letter, no earlier entry has. A caption without
// letters keeps its bare marker.
void giveDistinctAccessKeys(const QList<QAction*>& entries) {
    // Lower-cased keys already given to earlier entries of this one list, so "E" and "e" count as
    // the same key.
    QSet<QChar> taken;
    for (QAction* entry : entries) {
        // Separators have no caption and take no key.
        if (entry->isSeparator()) {
            continue;
        }
        QString caption = entry->text();
        // Only the first '&' counts as the caption's request. For "E&xit", marked is 1 and the
        // wanted key is 'x'.
        const qsizetype marked = caption.indexOf(QLatin1Char('&'));
        QChar wanted;
        // A '&' at the very end has no character after it, so nothing is wanted and the search
        // below decides.
        if (marked >= 0 && marked + 1 < caption.size()) {
            wanted = caption.at(marked + 1).toLower();
        }
        // With every marker removed, indexes refer to the bare caption. Because marked is the
        // first '&', the wanted character now sits exactly at marked.
        caption.remove(QLatin1Char('&'));
        qsizetype chosen = -1;
        // The requested key is kept only if it is a letter or digit that no earlier entry took. In
        // the File menu, "Edit" keeps E, so "Exit" falls through to the search.
        if (!wanted.isNull() && wanted.isLetterOrNumber() && !taken.contains(wanted)) {
            chosen = marked;
        }
        // Two passes: first only letters that start a word (wordStart 1), then any letter
        // (wordStart 0). For "Exit" with E taken, the first pass finds nothing, and the second
        // picks 'x', giving "E&xit". Digits are never chosen here.
        for (int wordStart = 1; wordStart >= 0 && chosen < 0; --wordStart) {
            for (qsizetype i = 0; i < caption.size() && chosen < 0; ++i) {
                const QChar c = caption.at(i).toLower();
                // A word starts at the first character or after any whitespace.
                const bool startsWord = i == 0 || caption.at(i - 1).isSpace();
                if (c.isLetter() && !taken.contains(c) && (startsWord || wordStart == 0)) {
                    chosen = i;
                }
            }
        }
        if (chosen < 0) {
            continue; // nothing left to mark: the caption stays as it was
        }
        // Recorded lower-cased so that later entries cannot reuse the key in either case.
        taken.insert(caption.at(chosen).toLower());
        // The marker goes back in front of the chosen character of the bare caption, and the
        // action's text changes wherever the action is shown.
        caption.insert(chosen, QLatin1Char('&'));
        entry->setText(caption);
    }
}

} // namespace

// Each action is parented to the window, which deletes it, and is filed under its command. Calling
// this again for the same command replaces the map entry. The object name is the command's name,
// not its menu key.
QAction* frmMain::makeAction(MainCommand command, const QString& name, const QString& text,
                             const QIcon& picture) {
    auto* action = new QAction(picture, text, this);
    action->setObjectName(name);
    m_actions[command] = action;
    return action;
}

void frmMain::BuildActions() {
    // Padding used to widen the On Top button and the Add menu caption.
    const QString spaces5(5, QLatin1Char(' '));
    const QString spaces7(7, QLatin1Char(' '));
    // The top toolbar's commands: the caption beside the icon is the
    // action's icon text, the menu's the action's text.
    QAction* onTop =
        makeAction(MainCommand::OnTop, QStringLiteral("tlbrTop0"),
                   spaces5 + tracks::TransLine(tracks::Line::OnTop) + spaces5, icon("view-pin"));
    onTop->setIconText(onTop->text()); // padded on purpose: a wider button
    // Checkable, so the button can show the mode as pressed.
    onTop->setCheckable(true);
    onTop->setToolTip(tracks::TransLine(tracks::Line::OnTopTip));

    QAction* add =
        makeAction(MainCommand::Add, QStringLiteral("AddAudio"),
                   tracks::MenuCaption(tracks::Line::AddAudioFiles) + spaces7, icon("list-add"));
    add->setIconText(tracks::TransLine(tracks::Line::AddTracks));
    add->setToolTip(tracks::TransLine(tracks::Line::AddTracksTip));
    add->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_I), QKeySequence(Qt::Key_Insert)});

    // Properties takes the Edit menu line as its menu caption and shows "Properties" on the
    // toolbar.
    QAction* properties =
        makeAction(MainCommand::Properties, QStringLiteral("Edit"),
                   tracks::MenuCaption(tracks::Line::EditMenu), icon("document-properties"));
    properties->setIconText(tracks::TransLine(tracks::Line::Properties));
    properties->setToolTip(tracks::TransLine(tracks::Line::PropertiesTip));
    properties->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));

    QAction* remove = makeAction(MainCommand::Remove, QStringLiteral("Remove"),
                                 tracks::MenuCaption(tracks::Line::Remove), icon("list-remove"));
    remove->setIconText(tracks::TransLine(tracks::Line::RemoveTracks));
    remove->setToolTip(tracks::TransLine(tracks::Line::RemoveTracksTip));

    QAction* events = makeAction(MainCommand::Events, QStringLiteral("Events"),
                                 tracks::MenuCaption(tracks::Line::Events),
                                 icon("preferences-desktop-notification"));
    events->setIconText(tracks::TransLine(tracks::Line::Events));
    events->setToolTip(tracks::TransLine(tracks::Line::EventsTip));

    // The name matches its toolbar position: OnTop 0, separator 1, Add 2, Properties 3, Remove 4,
    // separator 5, Events 6, Burn 7, separator 8, Options 9, separator 10, Tools 11. The same
    // holds for tlbrTop0 and tlbrTop11.
    QAction* burn = makeAction(MainCommand::Burn, QStringLiteral("tlbrTop7"),
                               tracks::TransLine(tracks::Line::Burn), icon("media-optical-burn"));
    burn->setIconText(burn->text());
    burn->setToolTip(tracks::TransLine(tracks::Line::BurnTip));
    burn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));

    QAction* general =
        makeAction(MainCommand::Options, QStringLiteral("General"),
                   tracks::MenuCaption(tracks::Line::General), icon("preferences-system"));
    general->setIconText(tracks::TransLine(tracks::Line::Options));
    general->setToolTip(tracks::TransLine(tracks::Line::OptionsTip));

    // Tools has no shortcut and no icon text of its own; triggering it pops up the Tools menu.
    QAction* tools = makeAction(MainCommand::Tools, QStringLiteral("tlbrTop11"),
                                QStringLiteral("Tools"), icon("applications-utilities"));
    tools->setToolTip(tracks::TransLine(tracks::Line::ToolsTip));

    // The grid toolbar's and the menus' commands.
    QAction* moveUp = makeAction(MainCommand::MoveUp, QStringLiteral("MoveUp"),
                                 tracks::MenuCaption(tracks::Line::MoveUp), icon("go-up"));
    moveUp->setToolTip(tracks::TransLine(tracks::Line::MoveUp));
    moveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    QAction* moveDown = makeAction(MainCommand::MoveDown, QStringLiteral("MoveDown"),
                                   tracks::MenuCaption(tracks::Line::MoveDown), icon("go-down"));
    moveDown->setToolTip(tracks::TransLine(tracks::Line::MoveDown));
    moveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    QAction* rename =
        makeAction(MainCommand::RenameFile, QStringLiteral("RenameFile"),
                   tracks::MenuCaption(tracks::Line::RenameFile), icon("edit-rename"));
    rename->setToolTip(tracks::TransLine(tracks::Line::RenameFile));
    rename->setShortcut(QKeySequence(Qt::Key_F2));
    // ConvertTrack sits at grid toolbar position 5 (MoveUp 0, MoveDown 1, separator 2, RenameFile
    // 3, separator 4). It shares its caption with Converter, but only ConvertTrack fills the
    // converter from the selected track.
    makeAction(MainCommand::ConvertTrack, QStringLiteral("tlbrGrid5"),
               QStringLiteral("Audio Converter"), icon("view-refresh"));
    makeAction(MainCommand::Converter, QStringLiteral("mnuToolsConverter"),
               QStringLiteral("Audio Converter"), icon("view-refresh"));
    makeAction(MainCommand::TagsEditor, QStringLiteral("mnuToolsMP3"),
               QStringLiteral("MP3 Tags Editor"), icon("format-justify-left"));
    makeAction(MainCommand::Notes, QStringLiteral("mnuToolsNotes"), QStringLiteral("Notes"),
               icon("accessories-text-editor"));
    QAction* print = makeAction(MainCommand::Print, QStringLiteral("mnuToolsPrinter"),
                                QStringLiteral("Print"), icon("document-print"));
    print->setToolTip(QStringLiteral("Print List"));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction* save = makeAction(MainCommand::SaveList, QStringLiteral("Savetrackslist"),
                               QStringLiteral("&Save tracks list"), icon("document-save"));
    save->setToolTip(QStringLiteral("Save Tracks List"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QAction* open = makeAction(MainCommand::OpenList, QStringLiteral("Opentrackslist"),
                               QStringLiteral("&Open tracks list"), icon("document-open"));
    open->setToolTip(QStringLiteral("Open Tracks List"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Exit has no picture, so it shows only in the File menu.
    QAction* exit = makeAction(MainCommand::Exit, QStringLiteral("Exit"),
                               tracks::MenuCaption(tracks::Line::Exit), QIcon());
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    makeAction(MainCommand::SetVolumeId, QStringLiteral("SetVolumeID"),
               tracks::MenuCaption(tracks::Line::SetVolumeId), icon("media-optical"));
    makeAction(MainCommand::DiscNames, QStringLiteral("DiscNames"),
               QStringLiteral("Names on the disc..."), QIcon());
    // The platform's standard help key sequence rather than a fixed key.
    makeAction(MainCommand::HelpTopics, QStringLiteral("HelpTopic"),
               tracks::MenuCaption(tracks::Line::HelpTopics), icon("help-browser"))
        ->setShortcut(QKeySequence::HelpContents);
    makeAction(MainCommand::Support, QStringLiteral("Support"),
               tracks::MenuCaption(tracks::Line::Support), QIcon());
    makeAction(MainCommand::About, QStringLiteral("About"),
               tracks::MenuCaption(tracks::Line::About), QIcon());
    makeAction(MainCommand::Mp3Format, QStringLiteral("MP3Format"),
               tracks::MenuCaption(tracks::Line::Mp3), icon("audio-x-generic"));
    makeAction(MainCommand::View, QStringLiteral("View"), tracks::MenuCaption(tracks::Line::View),
               icon("preferences-desktop"));

    // What each command does. The top toolbar's commands are refused while
    // the hourglass shows, end the on-top mode and auto-save the list after.
    const auto command = [this](MainCommand which, std::function<void()> run,
                                bool toolbarCommand = false) {
        // The flag belongs to the action, not to where it was triggered from. Add, Properties and
        // Remove therefore keep the busy check and the auto-save when started from a menu, a
        // shortcut or the keyboard hook's Delete.
        connect(Action(which), &QAction::triggered, this,
                [this, which, run = std::move(run), toolbarCommand] {
                    if (toolbarCommand && IsBusy()) {
                        return;
                    }
                    // OnTop is left out because it toggles the mode itself. Ending the mode first
                    // would make !OnTopMode() always true, so the button could never turn it off.
                    if (which != MainCommand::OnTop) {
                        SetOnTopMode(false);
                    }
                    run();
                    // The auto-save runs after run() returns, so it comes after a modal window
                    // such as the burner has closed.
                    if (toolbarCommand) {
                        AutoSaveTracksList();
                    }
                });
    };
    command(
        MainCommand::OnTop, [this] { SetOnTopMode(!OnTopMode()); }, true);
    command(
        MainCommand::Add,
        [this] {
            // The program option picks between the program's own browser and the file dialog.
            if (settings::ProgramOptions.UseProgramBrowser) {
                OpenBrowser();
            } else {
                AddThroughDialog();
            }
        },
        true);
    command(
        MainCommand::Properties, [this] { OpenTrackProperties(); }, true);
    command(
        MainCommand::Remove, [this] { m_tracks->RemoveSelectedTracks(); }, true);
    command(
        MainCommand::Events, [this] { OpenOptions(QStringLiteral("Events")); }, true);
    command(
        MainCommand::Burn, [this] { OpenBurner(); }, true);
    command(
        MainCommand::Options, [this] { OpenOptions(QStringLiteral("General")); }, true);
    command(MainCommand::Mp3Format, [this] { OpenOptions(QStringLiteral("MP3")); });
    command(MainCommand::View, [this] { OpenOptions(QStringLiteral("VIEW")); });
    command(
        MainCommand::Tools,
        [this] {
            // Pops the menu below the Tools button's bottom-left corner, or at the mouse position
            // when the toolbar has no widget for the action.
            if (QMenu* menu = Menu(QStringLiteral("mnuTools"))) {
                const QWidget* host = tlbrTop->widgetForAction(Action(MainCommand::Tools));
                menu->popup(host ? host->mapToGlobal(QPoint(0, host->height())) : QCursor::pos());
            }
        },
        true);
    // Rows are numbered from 1, so row 1 cannot move up. With 5 rows and row 2 selected, the track
    // moves to row 1, and the selection follows it there.
    command(MainCommand::MoveUp, [this] {
        const int selected = m_tracks->SelectedRow();
        if (m_tracks->Rows() > 0 && selected >= 2) {
            m_tracks->MoveTrack(-1);
            m_tracks->SetSelectedRow(selected - 1);
        }
    });
    // Only rows 1 to Rows()-1 can move down. With 5 rows, selecting row 5 does nothing, and
    // selecting row 4 moves the track and the selection to row 5.
    command(MainCommand::MoveDown, [this] {
        const int selected = m_tracks->SelectedRow();
        if (m_tracks->Rows() > 0 && selected >= 1 && selected < m_tracks->Rows()) {
            m_tracks->MoveTrack(+1);
            m_tracks->SetSelectedRow(selected + 1);
        }
    });
    // Renaming needs at least one track; the rename window works on the list and the window is its
    // parent.
    command(MainCommand::RenameFile, [this] {
        if (m_tracks->Rows() > 0) {
            frmFileRename::Run(*m_tracks, this);
        }
    });
    command(MainCommand::ConvertTrack, [this] { OpenConverter(true); });
    command(MainCommand::Converter, [this] { OpenConverter(false); });
    command(MainCommand::TagsEditor, [this] { OpenTagsEditor(); });
    command(MainCommand::Notes, [this] { OpenNotes(); });
    command(MainCommand::Print, [this] { OpenPrintList(); });
    command(MainCommand::SaveList, [this] { SaveListCommand(); });
    command(MainCommand::OpenList, [this] { OpenListCommand(); });
    command(MainCommand::Exit, [this] {
        // Cancel in the unsaved-list question keeps the window. Otherwise close() runs closeEvent
        // and, through it, the shutdown sequence.
        if (ConfirmCloseWithUnsavedList()) {
            close();
        }
    });
    command(MainCommand::SetVolumeId, [this] { OpenVolumeIDDialog(); });
    // A modal dialog on the stack, given the current caption wrapped as a disc volume ID. It is
    // destroyed when exec() returns.
    command(MainCommand::DiscNames, [this] {
        burn::frmDiscNames names(*m_tracks, burn::DiscVolumeId(VolumeID()), this);
        names.exec();
    });
    // Help and support open their fixed addresses through the shell.
    command(MainCommand::HelpTopics, [] { platform::shellOpen(platform::kHelpUrl); });
    command(MainCommand::Support, [] { platform::shellOpen(platform::kSupportUrl); });
    command(MainCommand::About, [this] {
        frmAbout about(this);
        about.exec();
    });
    // The shortcuts work wherever the focus is in this window.
    for (const auto& [which, action] : m_actions) {
        // Adding each action to the window makes its shortcut active even for actions that sit
        // only in menus or context menus. The map holds each command once, so no action is added
        // twice.
        addAction(action);
    }
}

// Gives nullptr for a command not yet made, for example before BuildActions has run. Callers that
// chain ->trigger() rely on the actions existing.
QAction* frmMain::Action(MainCommand command) const {
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

// One action can sit under several keys: Add is filed as "AddAudio", "RCAdd" and "RCEAdd". Reusing
// a key replaces the earlier entry.
void frmMain::addMenuItem(QMenu* menu, const QString& key, MainCommand command) {
    QAction* action = Action(command);
    menu->addAction(action);
    m_menuItems.insert(key, action);
}

void frmMain::addMenuSeparator(QMenu* menu) {
    // Every separator gets the same object name, whichever menu it is in.
    menu->addSeparator()->setObjectName(QStringLiteral("mnuFile(4)"));
}

void frmMain::BuildMenus() {
    // addMenuItem finds the actions through Action, so the actions must exist before any menu is
    // filled.
    BuildActions();
    QMenuBar* tlbrMenu = menuBar();
    tlbrMenu->setObjectName(QStringLiteral("tlbrMenu"));
    // Every menu is parented to the window and filed by key for Menu(). Only those with inBar set
    // go into the menu bar; the context menus are reached only through Menu().
    auto top = [this, tlbrMenu](const QString& key, const QString& caption, bool inBar) {
        auto* menu = new QMenu(caption, this);
        menu->setObjectName(key);
        m_menus.insert(key, menu);
        if (inBar) {
            tlbrMenu->addMenu(menu);
        }
        return menu;
    };

    QMenu* file =
        top(QStringLiteral("mnuFileTop"), tracks::MenuCaption(tracks::Line::FileMenu), true);
    addMenuItem(file, QStringLiteral("Savetrackslist"), MainCommand::SaveList);
    addMenuItem(file, QStringLiteral("Opentrackslist"), MainCommand::OpenList);
    addMenuSeparator(file);
    addMenuItem(file, QStringLiteral("AddAudio"), MainCommand::Add);
    addMenuItem(file, QStringLiteral("Edit"), MainCommand::Properties);
    addMenuItem(file, QStringLiteral("Remove"), MainCommand::Remove);
    addMenuSeparator(file);
    addMenuItem(file, QStringLiteral("Exit"), MainCommand::Exit);

    QMenu* edit =
        top(QStringLiteral("mnuEditTop"), tracks::MenuCaption(tracks::Line::EditMenu), true);
    addMenuItem(edit, QStringLiteral("MoveUp"), MainCommand::MoveUp);
    addMenuItem(edit, QStringLiteral("MoveDown"), MainCommand::MoveDown);
    addMenuSeparator(edit);
    addMenuItem(edit, QStringLiteral("RenameFile"), MainCommand::RenameFile);
    addMenuSeparator(edit);
    addMenuItem(edit, QStringLiteral("SetVolumeID"), MainCommand::SetVolumeId);
    addMenuItem(edit, QStringLiteral("DiscNames"), MainCommand::DiscNames);

    QMenu* tools = top(QStringLiteral("mnuTools"), QStringLiteral("Tools"), true);
    addMenuItem(tools, QStringLiteral("mnuToolsConverter"), MainCommand::Converter);
    addMenuItem(tools, QStringLiteral("mnuToolsMP3"), MainCommand::TagsEditor);
    addMenuSeparator(tools);
    addMenuItem(tools, QStringLiteral("mnuToolsNotes"), MainCommand::Notes);
    addMenuSeparator(tools);
    addMenuItem(tools, QStringLiteral("mnuToolsPrinter"), MainCommand::Print);

    QMenu* options =
        top(QStringLiteral("mnuOptionsTop"), tracks::MenuCaption(tracks::Line::Options), true);
    addMenuItem(options, QStringLiteral("General"), MainCommand::Options);
    addMenuItem(options, QStringLiteral("Events"), MainCommand::Events);
    addMenuItem(options, QStringLiteral("MP3Format"), MainCommand::Mp3Format);
    addMenuSeparator(options);
    addMenuItem(options, QStringLiteral("View"), MainCommand::View);

    QMenu* help =
        top(QStringLiteral("mnuHelpTop"), tracks::MenuCaption(tracks::Line::HelpMenu), true);
    addMenuItem(help, QStringLiteral("HelpTopic"), MainCommand::HelpTopics);
    addMenuItem(help, QStringLiteral("Support"), MainCommand::Support);
    addMenuSeparator(help);
    addMenuItem(help, QStringLiteral("About"), MainCommand::About);

    // The grid's context menus hold the same actions.
    QMenu* rightClick =
        top(QStringLiteral("mnuRightClick"), tracks::MenuCaption(tracks::Line::HelpMenu), false);
    addMenuItem(rightClick, QStringLiteral("RCEdit"), MainCommand::Properties);
    addMenuItem(rightClick, QStringLiteral("RCRemove"), MainCommand::Remove);
    addMenuSeparator(rightClick);
    addMenuItem(rightClick, QStringLiteral("RCRenameFile"), MainCommand::RenameFile);
    addMenuSeparator(rightClick);
    addMenuItem(rightClick, QStringLiteral("RCAdd"), MainCommand::Add);

    QMenu* emptyClick =
        top(QStringLiteral("mnuERightClick"), tracks::MenuCaption(tracks::Line::HelpMenu), false);
    addMenuItem(emptyClick, QStringLiteral("RCEAdd"), MainCommand::Add);

    // Distinct access keys in the menu bar and in each menu ("Edit" and
    // "Exit" in the File menu both asked for E).
    QList<QAction*> titles;
    // Keys are made distinct inside each bar menu separately, so the same key may appear in two
    // different menus. The context menus are not passed here, but they show the changed texts
    // because they share the actions.
    for (QMenu* menu : {file, edit, tools, options, help}) {
        titles << menu->menuAction();
        giveDistinctAccessKeys(menu->actions());
    }
    // The bar titles are handled last and on their own, so a menu title may share its key with an
    // entry inside a menu.
    giveDistinctAccessKeys(titles);
}

void frmMain::BuildTopToolbar() {
    tlbrTop = new QToolBar(QStringLiteral("Toolbar1"), this);
    tlbrTop->setObjectName(QStringLiteral("tlbrTop"));
    tlbrTop->setIconSize(QSize(24, 24));
    tlbrTop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tlbrTop->setMovable(false);
    tlbrTop->setFloatable(false);
    // Positions as the toolbar always had them, separators counted.
    const std::optional<MainCommand> buttons[] = {
        MainCommand::OnTop,  std::nullopt,         MainCommand::Add,    MainCommand::Properties,
        MainCommand::Remove, std::nullopt,         MainCommand::Events, MainCommand::Burn,
        std::nullopt,        MainCommand::Options, std::nullopt,        MainCommand::Tools,
    };
    for (const std::optional<MainCommand>& button : buttons) {
        if (!button) {
            // Separators are stored too, so that TopButton indexes count them.
            m_topButtons.append(tlbrTop->addSeparator());
            continue;
        }
        QAction* action = Action(*button);
        tlbrTop->addAction(action);
        // When the toolbar has no widget for the action, the button keeps no name but still takes
        // its position.
        if (QWidget* widget = tlbrTop->widgetForAction(action)) {
            widget->setObjectName(QStringLiteral("tlbrTop%1").arg(m_topButtons.size()));
        }
        m_topButtons.append(action);
    }
    addToolBar(Qt::TopToolBarArea, tlbrTop);
}

void frmMain::BuildGridToolbar() {
    tlbrGrid = new QToolBar(QStringLiteral("CallList"), this);
    tlbrGrid->setObjectName(QStringLiteral("tlbrGrid"));
    tlbrGrid->setIconSize(QSize(16, 16));
    tlbrGrid->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Positions are counted as in the top toolbar, separators included: ConvertTrack is
    // GridButton(5) and OpenList is GridButton(13).
    const std::optional<MainCommand> buttons[] = {
        MainCommand::MoveUp,
        MainCommand::MoveDown,
        std::nullopt,
        MainCommand::RenameFile,
        std::nullopt,
        MainCommand::ConvertTrack,
        MainCommand::TagsEditor,
        std::nullopt,
        MainCommand::Notes,
        std::nullopt,
        MainCommand::Print,
        std::nullopt,
        MainCommand::SaveList,
        MainCommand::OpenList,
    };
    for (const std::optional<MainCommand>& button : buttons) {
        if (!button) {
            m_gridButtons.append(tlbrGrid->addSeparator());
            continue;
        }
        QAction* action = Action(*button);
        tlbrGrid->addAction(action);
        if (QWidget* widget = tlbrGrid->widgetForAction(action)) {
            widget->setObjectName(QStringLiteral("tlbrGrid%1").arg(m_gridButtons.size()));
        }
        m_gridButtons.append(action);
    }
}

// QVector::value returns nullptr for an index out of range, for example TopButton(12) or
// TopButton(-1). At a separator's index it returns the separator's action.
QAction* frmMain::TopButton(int index) const {
    return m_topButtons.value(index, nullptr);
}

QAction* frmMain::GridButton(int index) const {
    return m_gridButtons.value(index, nullptr);
}

// Unknown keys give nullptr, as do unknown menu keys in Menu().
QAction* frmMain::MenuItem(const QString& key) const {
    return m_menuItems.value(key, nullptr);
}

QMenu* frmMain::Menu(const QString& key) const {
    return m_menus.value(key, nullptr);
}

// Does nothing while there are no track properties windows to open through.
void frmMain::OpenTrackProperties() {
    if (m_taskProps) {
        m_taskProps->OpenForSelectedRow();
    }
}

// Options() can give no window, in which case nothing opens. Otherwise the window is turned to the
// named page ("General", "Events", "MP3", "VIEW").
void frmMain::OpenOptions(const QString& page) {
    if (options::frmOptions* window = Options()) {
        window->ShowPage(page);
    }
}

void frmMain::OpenBurner() {
    if (m_tracks->Rows() == 0) {
        // The message is padded by nine spaces. Triggering Add afterwards runs Add's whole command
        // wrapper nested inside Burn's: the busy check, the end of on-top mode and the auto-save.
        tracks::ShowInfoMessage(QStringLiteral("Empty list, add audio files to the tracks list.") +
                                    QString(9, QLatin1Char(' ')),
                                false, this);
        Action(MainCommand::Add)->trigger();
        return;
    }
    // The burn window receives functions to read and set the volume ID and to close the program,
    // plus the drive band's current positions copied now. A missing combo box gives -1.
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
    // The hourglass covers building the burner and wiring its end notice. It is restored before
    // exec(), so the dialog itself runs with the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    burn::frmBurner burner(*m_tracks, std::move(host), this);
    // The notice gets functions rather than values, so the volume ID and row count are read
    // whenever it calls them.
    NotifyWhenBurnEnds(
        burner, [this] { return VolumeID(); }, [this] { return m_tracks->Rows(); });
    QApplication::restoreOverrideCursor();
    burner.exec();
}

// The browser is built once under the hourglass and parented to the window. Later Add commands
// only show it again.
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
    // Only with a selected row (rows start at 1). For the Location "/music/song.wav" and a target
    // format of "mp3", the target becomes "/music/song.wav.mp3". Without a selection both boxes
    // keep their defaults.
    if (fromSelectedTrack && m_tracks->Rows() > 0 && selected >= 1) {
        const QString source = m_tracks->CellText(selected, tracks::TrackColumn::Location);
        converter.SetSource(source);
        converter.SetTarget(source + QLatin1Char('.') + converter.TargetFormat());
    }
    // The cursor comes back before the modal exec(), as in the other tool windows.
    QApplication::restoreOverrideCursor();
    converter.exec();
}

void frmMain::OpenTagsEditor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tools::g_frmMP3TagsEditor editor(this);
    QApplication::restoreOverrideCursor();
    editor.exec();
}

void frmMain::EventKeyBoardHook(const QString& key) {
    // The key reaches every window of the program: only the tracks list
    // itself, focused in the window the user works in, may lose tracks to it
    // (a Delete in the browser's list or on another window's check box is
    // meant for that window).
    if (key == QLatin1String("Delete") && isVisible() && cGrid1 &&
        QApplication::focusWidget() == cGrid1) {
        // Triggering goes through Remove's command wrapper: it is refused while busy and followed
        // by an auto-save.
        Action(MainCommand::Remove)->trigger();
    }
}

void frmMain::ShowGridMenu(const QPoint& at) {
    // An empty list gets the menu that offers only Add; otherwise the full track menu appears. The
    // point is passed straight to popup, so it must be in screen coordinates.
    QMenu* menu = Menu(m_tracks->Rows() == 0 ? QStringLiteral("mnuERightClick")
                                             : QStringLiteral("mnuRightClick"));
    if (menu) {
        menu->popup(at);
    }
}

} // namespace vantrel::app
