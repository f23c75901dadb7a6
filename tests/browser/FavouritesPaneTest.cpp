// The favourites pane and its dialog inside a real browser window: entries
// from the file, clicks that list folders, the context menu on editable
// entries only, and Add / Edit / Delete rewriting the file.
#include "BrowserTestSupport.h"
#include "TestEnvironment.h"

#include "browser/FavouritesFile.h"
#include "browser/FavouritesPane.h"
#include "browser/frmAddToNaviBar.h"
#include "browser/frmDirectories.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/SpecialFolders.h"
#include "player/PlayerController.h"
#include "settings/ProgramOptions.h"
#include "tracks/ProgramState.h"
#include "tracks/TracksModel.h"
#include "tracks/Translation.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantrel;
using browser::FavouritesPane;
using browser::frmAddToNaviBar;
using browser::frmDirectories;
using test::readFile;
using test::writeFile;

// Each test builds a fresh program home, recording engine, tracks model and player. The player is
// constructed from the engine, so the engine member must stay declared above it.
class Favourites : public ::testing::Test {
protected:
    // Loaded once per suite, so TransLine returns the English captions the tests compare against.
    static void SetUpTestSuite() { test::loadEnglishTexts(); }
    // The options and program flags are process-wide globals that other tests change, so both are
    // reset before every test.
    void SetUp() override {
        settings::ProgramOptions = {};
        tracks::programFlags() = {};
    }
    // The window is shown so that label positions and the context menu's visibility are real when
    // checked.
    std::unique_ptr<frmDirectories> open() {
        auto window = std::make_unique<frmDirectories>(model, &player);
        window->SetFavouritesPane(true);
        window->show();
        return window;
    }
    QLabel* entry(const frmDirectories& window, const QString& caption) {
        // mid(1) skips the first label, which is the hidden template. With duplicate captions the
        // earlier label wins, and the result is nullptr when no label matches.
        for (QLabel* label : window.favourites()->lblFavorites().mid(1)) {
            if (label->text() == caption) {
                return label;
            }
        }
        return nullptr;
    }
    static void click(QLabel* label, Qt::MouseButton button = Qt::LeftButton) {
        // The click lands at (2,2), inside the label. processEvents then lets any work queued by
        // the click, such as a folder listing, run before the checks.
        QTest::mouseClick(label, button, {}, QPoint(2, 2));
        QApplication::processEvents();
    }
    QStringList captions(const frmDirectories& window) {
        QStringList list;
        // The captions come in display order without the template, so the last one is always the
        // Add entry's caption, TransLine(304).
        for (const QLabel* label : window.favourites()->lblFavorites().mid(1)) {
            list << label->text();
        }
        return list;
    }

    test::ScopedProgramHome home;
    test::RecordingPlayback engine;
    tracks::TracksModel model;
    player::PlayerController player{engine};
};

TEST_F(Favourites, WithoutAFileThePaneShowsOnlyTheAddEntry) {
    const auto window = open();
    // Opening the pane without a favourites file creates that file empty.
    EXPECT_TRUE(QFile::exists(browser::FavouritesFile()));
    EXPECT_EQ(readFile(browser::FavouritesFile()), "");
    EXPECT_EQ(captions(*window), QStringList({tracks::TransLine(304)}));
    EXPECT_NE(window->favourites()->AddEntry(), nullptr);
    EXPECT_TRUE(window->favourites()->lblFavorites().first()->isHidden()) << "the template";
}

TEST_F(Favourites, HeadingsLinksAndFixedEntries) {
    const QString rock = home.scratch("rock") + "/";
    // The file format used here: "T:" starts a heading, other lines are caption#location, and
    // lines end in CRLF. "main" names the top level, and a number in brackets names a special
    // folder.
    writeFile(browser::FavouritesFile(),
              ("T:Music\r\nRock#" + rock + "\r\nHome#main\r\nDocs#[5]\r\nNone#[17]\r\n").toUtf8());
    const auto window = open();
    EXPECT_EQ(captions(*window),
              QStringList({"Music", "Rock", "Home", "Docs", "None", tracks::TransLine(304)}));
    QLabel* heading = entry(*window, "Music");
    EXPECT_TRUE(heading->font().bold());
    EXPECT_FALSE(heading->font().underline());
    QLabel* link = entry(*window, "Rock");
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->toolTip(), rock);
    // Entries appear in the file's line order, so the heading sits above the link under it.
    EXPECT_GT(link->y(), heading->y());
    // A bracketed number shows the SpecialFolderPath of that number as its tooltip.
    EXPECT_EQ(entry(*window, "Docs")->toolTip(), platform::SpecialFolderPath(5));

    click(link);
    EXPECT_EQ(window->cboDrv()->currentText(), rock);
    click(entry(*window, "Home"));
    // The "main" entry lists the top level, which the path box shows as a backslash.
    EXPECT_EQ(window->cboDrv()->currentText(), "\\");
    // Clicking the heading and the [17] entry leaves the listing unchanged.
    click(heading);
    click(entry(*window, "None"));
    EXPECT_EQ(window->cboDrv()->currentText(), "\\") << "nothing to open";

    // Fixed entries work but offer no menu.
    click(entry(*window, "Home"), Qt::RightButton);
    // A right click on a fixed entry does not replace the remembered entry.
    EXPECT_EQ(window->favourites()->rememberedCaption(), "Rock") << "still the last link pressed";
    EXPECT_FALSE(window->favourites()->ContextMenu()->isVisible());
    // The menu opens on a press, so mousePress is used instead of a click.
    QTest::mousePress(entry(*window, "Rock"), Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(window->favourites()->rememberedCaption(), "Rock");
    EXPECT_EQ(window->favourites()->rememberedLocation(), rock);
    // The index counts the hidden template. It is 0, then Music is 1, then Rock is 2.
    EXPECT_EQ(window->favourites()->rememberedIndex(), 2);
    EXPECT_TRUE(window->favourites()->ContextMenu()->isVisible());
    // Hidden so the popup does not outlive the test.
    window->favourites()->ContextMenu()->hide();
}

TEST_F(Favourites, DeleteFromTheMenuRemovesWithoutAQuestion) {
    writeFile(browser::FavouritesFile(), "A#/a/\r\nB#/b/\r\n");
    const auto window = open();
    // Any message box fails the test, which proves that Delete removes the entry without asking
    // first.
    platform::ScopedMessageScript noBoxes([](const platform::MessageRequest& request) {
        ADD_FAILURE() << "unexpected box: " << request.text;
        return platform::MessageAnswer::Ok;
    });
    // A left press is enough to remember A as the entry that the menu's actions work on.
    QTest::mousePress(entry(*window, "A"), Qt::LeftButton, {}, QPoint(2, 2));
    QAction* remove = window->favourites()->ContextMenu()->findChild<QAction*>("Delete");
    ASSERT_NE(remove, nullptr);
    remove->trigger();
    // Only the remembered line goes, and the remaining line keeps its CRLF ending.
    EXPECT_EQ(readFile(browser::FavouritesFile()), "B#/b/\r\n");
    EXPECT_EQ(captions(*window), QStringList({"B", tracks::TransLine(304)}));
}

TEST_F(Favourites, NewFavouriteForTheCurrentFolderAndARefusedDuplicate) {
    const QString dir = home.scratch("Jazz") + "/";
    const auto window = open();
    // The current folder is what the new-favourite dialog proposes. Its name, "Jazz", is the last
    // component without the trailing slash.
    window->ListFolder(dir, true);

    // The dialog blocks in its own modal loop, so the handler must be registered before the click
    // that opens it.
    test::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmAddToNaviBar*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->txtName->text(), "Jazz");
        EXPECT_EQ(dialog->txtDir->toPlainText(), dir);
        // Delete has nothing to remove while adding a new entry.
        EXPECT_FALSE(dialog->cmdDelete->isEnabled());
        dialog->cmdOK->click();
    });
    click(window->favourites()->AddEntry());
    EXPECT_EQ(readFile(browser::FavouritesFile()), ("Jazz#" + dir + "\r\n").toUtf8());
    EXPECT_EQ(captions(*window), QStringList({"Jazz", tracks::TransLine(304)}));

    QList<platform::MessageRequest> asked;
    platform::ScopedMessageScript script([&](const platform::MessageRequest& request) {
        asked << request;
        return platform::MessageAnswer::Ok;
    });
    bool stayedOpen = false;
    test::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmAddToNaviBar*>(modal);
        ASSERT_NE(dialog, nullptr);
        // The first OK repeats the existing "Jazz" caption and is refused with message 327, while
        // the dialog stays open.
        dialog->cmdOK->click();
        stayedOpen = dialog->isVisible();
        // The lower-case caption is accepted, so the duplicate check tells case apart.
        dialog->txtName->setText("jazz");
        dialog->cmdOK->click();
    });
    // AddToFavNew opens the same dialog directly and proposes the current folder again.
    window->favourites()->AddToFavNew();
    // Exactly one box is expected, and it comes from the refused duplicate.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, tracks::TransLine(327));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(readFile(browser::FavouritesFile()),
              ("Jazz#" + dir + "\r\njazz#" + dir + "\r\n").toUtf8());
}

TEST_F(Favourites, DialogChecksItsTexts) {
    writeFile(browser::FavouritesFile(), "A#/a/\r\n");
    const auto window = open();
    QList<QString> asked;
    platform::ScopedMessageScript script([&](const platform::MessageRequest& request) {
        asked << request.text;
        return platform::MessageAnswer::Ok;
    });
    const struct {
        const char* name;
        const char* dir;
        const char* message;
    } refused[] = {
        {"", "/x/", "Empty navigation name"},
        {"X", "", "Empty directory"},
        {"X#Y", "/x/", "A navigation name or location cannot contain \"#\"."},
        {"X", "/x#y/", "A navigation name or location cannot contain \"#\"."},
        {"T:Rock", "/x/", "A navigation name cannot start with \"T:\"."},
        {"  T:Rock", "/x/", "A navigation name cannot start with \"T:\"."},
    };
    // Each case gets a new dialog and calls cmdOK_Click directly, without a modal loop. The "T:"
    // check also catches a name with leading spaces.
    for (const auto& c : refused) {
        frmAddToNaviBar dialog(*window->favourites(), window.get());
        dialog.txtName->setText(QString::fromUtf8(c.name));
        dialog.txtDir->setPlainText(QString::fromUtf8(c.dir));
        // Cleared for each case, so each case must produce exactly one message.
        asked.clear();
        dialog.cmdOK_Click();
        EXPECT_EQ(asked, QList<QString>({QString::fromUtf8(c.message)})) << c.name << c.dir;
    }
    // None of the refused inputs wrote to the file.
    EXPECT_EQ(readFile(browser::FavouritesFile()), "A#/a/\r\n");

    frmAddToNaviBar spaces(*window->favourites(), window.get());
    spaces.txtName->setText("   ");
    // The directory is trimmed to "/x/" before it is saved.
    spaces.txtDir->setPlainText(" /x/ ");
    asked.clear();
    spaces.cmdOK_Click();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(readFile(browser::FavouritesFile()), "A#/a/\r\n#/x/\r\n")
        << "only spaces pass the empty test and are saved trimmed";
}

TEST_F(Favourites, EditChangesTheEntryInPlaceAndThePickerFillsTheLocation) {
    writeFile(browser::FavouritesFile(), "T:Head\r\nA#/a/\r\nB#/b/\r\n");
    const auto window = open();
    // Pressing B remembers it for EditRemembered. The picker script below checks that B's
    // location, "/b/", is offered as the start folder.
    QTest::mousePress(entry(*window, "B"), Qt::LeftButton, {}, QPoint(2, 2));
    const QString picked = home.scratch("picked");
    platform::ScopedFolderScript picker([&](const platform::FolderRequest& request) {
        EXPECT_EQ(request.title, tracks::TransLine(332));
        EXPECT_EQ(request.initialFolder, "/b/");
        // The picked folder comes back without a trailing slash, and the dialog appends one.
        return picked;
    });
    test::whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<frmAddToNaviBar*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->bEditMode);
        EXPECT_EQ(dialog->txtName->text(), "B");
        EXPECT_TRUE(dialog->cmdDelete->isEnabled());
        // Renaming to an existing caption is accepted in edit mode. The file then holds two A
        // lines, and the edited one stays in B's place.
        dialog->txtName->setText("A");
        dialog->cmdSelectPath->click();
        EXPECT_EQ(dialog->txtDir->toPlainText(), picked + "/");
        dialog->cmdOK->click();
    });
    window->favourites()->EditRemembered();
    EXPECT_EQ(readFile(browser::FavouritesFile()),
              ("T:Head\r\nA#/a/\r\nA#" + picked + "/\r\n").toUtf8());
    EXPECT_EQ(captions(*window), QStringList({"Head", "A", "A", tracks::TransLine(304)}));

    // Index 3 is the second A (template 0, Head 1, A 2, A 3). entry() would return the first A, so
    // the label is taken by index.
    QTest::mousePress(window->favourites()->lblFavorites().at(3), Qt::LeftButton, {}, QPoint(2, 2));
    window->favourites()->DeleteRemembered();
    EXPECT_EQ(readFile(browser::FavouritesFile()), "T:Head\r\n") << "both lines named A go";
}
