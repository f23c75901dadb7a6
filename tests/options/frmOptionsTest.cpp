// The options dialog over a real settings store: what OK writes and loads,
// what Cancel puts back, the temp folder and sound pickers, the notice command's
// test and the colour swatches.
#include "TestEnvironment.h"

#include "options/frmOptions.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "player/SoundPlayer.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "settings/TempFolder.h"
#include "tracks/ProgramState.h"
#include "ui/OptionColor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using vantrel::options::frmOptions;
using vantrel::options::OptionsHost;
using vantrel::settings::ProgramOptions;

namespace {

// Fixture for the options dialog tests. It clears the global options and flags, and it connects
// the host callbacks to counters so the tests can see when the dialog asks for the display to be
// reapplied or the title repainted.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgramOptions = vantrel::settings::Options{};
        vantrel::tracks::programFlags() = vantrel::tracks::ProgramFlags{};
        // Counts how often the dialog asks the host to apply the display options.
        host.applyDisplayOptions = [this] {
            ++displayApplied;
        };
        // Records each title repaint as a pair of app colour and font colour, in the order the
        // requests arrive.
        host.paintTitle = [this](quint32 app, quint32 font) {
            painted.append({app, font});
        };
    }

    // Reads one value from the store. The tests use an invalid QVariant as proof that nothing was
    // written under that name.
    static QVariant stored(const char* subkey, const char* name) {
        vantrel::settings::RegistryRoutines key;
        key.KeyRoot = vantrel::settings::applicationKeyRoot();
        key.Subkey = QString::fromLatin1(subkey);
        return key.GetRegistryValue(QString::fromLatin1(name));
    }
    // ASSERT_TRUE inside a void helper only leaves this helper; the test that called it carries
    // on.
    static void store(const char* subkey, const char* name, const QString& value) {
        vantrel::settings::RegistryRoutines key;
        key.KeyRoot = vantrel::settings::applicationKeyRoot();
        key.Subkey = QString::fromLatin1(subkey);
        ASSERT_TRUE(key.SetRegistryValue(QString::fromLatin1(name), value, 1));
    }

    // Finds a control by its object name. When none is found it records a non-fatal failure that
    // names the control.
    template <typename T> static T* child(QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Shows the window at `page` and runs `work` in it; `work` closes it.
    static void showAndWork(frmOptions& window, const QString& page,
                            const std::function<void()>& work) {
        // The handler must be registered before ShowPage, because ShowPage runs the dialog modally
        // until `work` closes it.
        vantrel::test::whenModal([&](QWidget*) { work(); });
        window.ShowPage(page);
    }

    vantrel::test::ScopedProgramHome home;
    OptionsHost host;
    int displayApplied = 0;
    QList<std::pair<quint32, quint32>> painted;
};

TEST_F(OptionsTest, OkWritesEveryValueAsTextAndLoadsItBack) {
    vantrel::settings::ensureApplicationKeys();
    frmOptions window(host);
    EXPECT_FALSE(window.isVisible());
    // Construction applies the display options once, before the dialog has been shown.
    EXPECT_EQ(displayApplied, 1);
    // The installer's values are what a fresh start shows.
    EXPECT_EQ(child<QComboBox>(window, "cboMP3Bit")->currentText(), QStringLiteral("128"));
    EXPECT_EQ(child<QComboBox>(window, "cboMP3VBRBit")->currentText(), QStringLiteral("320"));
    EXPECT_EQ(child<QComboBox>(window, "cboQualityMP3")->currentIndex(), 2);
    EXPECT_EQ(ProgramOptions.AppColor, vantrel::settings::kInitialAppColor);

    showAndWork(window, QStringLiteral("MP3"), [&] {
        EXPECT_TRUE(child<QWidget>(window, "froToMP3")->isVisible());
        // ShowPage("MP3") shows froToMP3 and hides the other pages.
        EXPECT_FALSE(child<QWidget>(window, "froGeneral")->isVisible());
        child<QComboBox>(window, "cboMP3Bit")->setCurrentIndex(10); // 192
        child<QComboBox>(window, "cboQualityMP3")->setCurrentIndex(5);
        child<QCheckBox>(window, "chkMP3VBR")->click();
        child<QCheckBox>(window, "chkConvertMP3AsWell")->click();
        child<QCheckBox>(window, "chkDisplayGridLine")->click();
        child<QCheckBox>(window, "chkPlaySound")->click();
        child<QPlainTextEdit>(window, "txtAppNotice")->setPlainText("notify-send \"done\"");
        // OK writes the store, updates ProgramOptions and hides the dialog, which ends the modal
        // run.
        child<QPushButton>(window, "cmdOK")->click();
    });
    EXPECT_FALSE(window.isVisible());

    // Every value is stored as text. Checkboxes become "0" or "1" and colours become decimal
    // numbers. Folders end in a slash, and the default sound is stored as a full path under the
    // program home.
    const std::tuple<const char*, const char*, QString> expected[] = {
        {"General", "chkDisplayGridLine", "1"},
        {"General", "chkDisplayPlayer", "0"},
        {"General", "picColor", QString::number(vantrel::settings::kInitialAppColor)},
        {"General", "picTextColor", QString::number(vantrel::settings::kInitialFontColor)},
        {"General", "txtTempDIr", home.home() + "/temp/"},
        {"General", "chkEraseTmpOnExit", "0"},
        {"Events", "chkPlaySound", "1"},
        {"Events", "txtPlayAtEnd", home.home() + "/sound/notify.wav"},
        {"Events", "txtAppNotice", "notify-send \"done\""},
        {"Formats\\MP3", "cboMP3Bit", "192"},
        {"Formats\\MP3", "cboQualityMP3", "5"},
        {"Formats\\MP3", "cboMP3VBRBit", "320"},
        {"Formats\\MP3", "chkMP3VBR", "1"},
        {"Formats\\MP3", "chkCopyTagsSourceMP3", "0"},
        {"Formats\\MP3", "chkConvertMP3AsWell", "1"}};
    for (const auto& [subkey, name, value] : expected) {
        EXPECT_EQ(stored(subkey, name), QVariant(value)) << name;
    }
    EXPECT_TRUE(ProgramOptions.ShowGridLines);
    EXPECT_TRUE(ProgramOptions.PlaySound);
    EXPECT_TRUE(ProgramOptions.DefaultMp3Vbr);
    EXPECT_TRUE(ProgramOptions.ConvertMp3AsWell);
    EXPECT_EQ(ProgramOptions.DefaultMp3Bitrate, 192);
    EXPECT_EQ(ProgramOptions.DefaultMp3Quality, 5);
    EXPECT_EQ(ProgramOptions.NoticeAppCommand, QStringLiteral("notify-send \"done\""));
    // OK applies the display options a second time, bringing the count from 1 to 2.
    EXPECT_EQ(displayApplied, 2);

    // A second window reads the same back into its controls.
    frmOptions again(host);
    EXPECT_TRUE(child<QCheckBox>(again, "chkMP3VBR")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(again, "chkDisplayGridLine")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(again, "chkDisplayPlayer")->isChecked());
    // Quality index 5 is shown with the text "less then middle".
    EXPECT_EQ(child<QComboBox>(again, "cboQualityMP3")->currentText(),
              QStringLiteral("less then middle"));
    // The sound path field is enabled because chkPlaySound was ticked and stored.
    EXPECT_TRUE(child<QLineEdit>(again, "txtPlayAtEnd")->isEnabled());
}

TEST_F(OptionsTest, CancelWritesNothingAndTheNextOpeningShowsTheStoredValues) {
    vantrel::settings::ensureApplicationKeys();
    frmOptions window(host);
    const vantrel::settings::Options before = ProgramOptions;
    showAndWork(window, QStringLiteral("MP3"), [&] {
        child<QCheckBox>(window, "chkMP3VBR")->click();
        child<QPushButton>(window, "cmdCancel")->click();
    });
    EXPECT_FALSE(window.isVisible());
    // ensureApplicationKeys leaves chkMP3VBR unset, so an invalid value proves that Cancel wrote
    // nothing.
    EXPECT_FALSE(stored("Formats\\MP3", "chkMP3VBR").isValid());
    EXPECT_EQ(ProgramOptions.DefaultMp3Vbr, before.DefaultMp3Vbr);
    bool tickedOnReopening = false;
    // Reopening at General still reads the MP3 page's checkbox. Its control keeps existing while
    // that page and the dialog are hidden.
    showAndWork(window, QStringLiteral("General"), [&] {
        tickedOnReopening = child<QCheckBox>(window, "chkMP3VBR")->isChecked();
        EXPECT_EQ(window.SelectedPage(), QStringLiteral("General"));
        // close() also hides the dialog and ends the modal run, and it keeps nothing, as Cancel
        // does.
        window.close(); // the close box hides it too
    });
    // A cancelled edit is gone: a later OK cannot store it by surprise.
    EXPECT_FALSE(tickedOnReopening);
    EXPECT_FALSE(stored("Formats\\MP3", "chkMP3VBR").isValid());
}

TEST_F(OptionsTest, TempFolderPickerAndOkAlwaysEndTheFolderInASlash) {
    vantrel::settings::ensureApplicationKeys();
    // A folder that does not exist is stored, to show that the dialog neither checks nor replaces
    // it.
    store("General", "txtTempDIr", "/no/longer/there/");
    frmOptions window(host);
    auto* txtTempDIr = child<QLineEdit>(window, "txtTempDIr");
    // A stored folder that is gone is shown and used as it stands.
    EXPECT_EQ(txtTempDIr->text(), QStringLiteral("/no/longer/there/"));
    EXPECT_EQ(ProgramOptions.TempDir, QStringLiteral("/no/longer/there/"));
    EXPECT_FALSE(QDir(QStringLiteral("/no/longer/there")).exists());

    // The first answer is empty, meaning cancelled. The second is home.root() without a trailing
    // slash.
    QStringList answers{QString(), home.root()};
    QList<vantrel::platform::FolderRequest> asked;
    vantrel::platform::ScopedFolderScript folders(
        [&](const vantrel::platform::FolderRequest& request) {
            asked.append(request);
            return answers.takeFirst();
        });
    QStringList told;
    vantrel::platform::ScopedMessageScript messages(
        [&told](const vantrel::platform::MessageRequest& request) {
            told.append(request.text);
            return vantrel::platform::MessageAnswer::Ok;
        });
    auto* browse = child<QPushButton>(window, "cmdBrowseTemp");
    // A cancelled pick changes neither the field nor the messages.
    browse->click(); // cancelled
    EXPECT_EQ(txtTempDIr->text(), QStringLiteral("/no/longer/there/"));
    EXPECT_TRUE(told.isEmpty());
    browse->click();
    ASSERT_EQ(asked.size(), 2);
    // A folder that already holds files is never emptied, and the user is
    // told so once, when choosing it.
    ASSERT_EQ(told.size(), 1);
    // The message must be exactly what chooseTempFolder returns for the same folder with its slash
    // added.
    EXPECT_EQ(told.front(), vantrel::settings::chooseTempFolder(home.root() + '/'));
    EXPECT_FALSE(told.front().isEmpty());
    EXPECT_EQ(asked[0].title, QStringLiteral("Select a temporary directory"));
    // The picker opens at the folder currently in the field, even though that folder no longer
    // exists.
    EXPECT_EQ(asked[0].initialFolder, QStringLiteral("/no/longer/there/"));
    // The picker adds the slash: "/x" becomes "/x/".
    EXPECT_EQ(txtTempDIr->text(), home.root() + '/');
    // cmdOK_Click is called directly, so the dialog never has to be shown.
    window.cmdOK_Click();
    EXPECT_EQ(stored("General", "txtTempDIr"), QVariant(home.root() + '/'));
    EXPECT_EQ(ProgramOptions.TempDir, home.root() + '/');

    // An empty folder becomes the program folder's temp folder.
    txtTempDIr->clear();
    window.cmdOK_Click();
    EXPECT_EQ(stored("General", "txtTempDIr"), QVariant(home.home() + "/temp/"));
    EXPECT_EQ(txtTempDIr->text(), home.home() + "/temp/");
}

// Only a choice that is kept makes an empty folder the program's own: one
// picked and then cancelled stays an ordinary folder, so whatever the user
// later keeps in it is never taken for decoded files and emptied.
TEST_F(OptionsTest, AnEmptyFolderBecomesTheProgramsOwnOnlyWhenOkKeepsIt) {
    vantrel::settings::ensureApplicationKeys();
    // A fresh empty scratch folder. The mark file path inside it shows whether the program has
    // claimed the folder.
    const QString picked = home.scratch(QStringLiteral("picked"));
    const QString mark = picked + '/' + vantrel::settings::kTempFolderMark;
    vantrel::platform::ScopedFolderScript folders(
        [&picked](const vantrel::platform::FolderRequest&) { return picked; });
    QStringList told;
    vantrel::platform::ScopedMessageScript messages(
        [&told](const vantrel::platform::MessageRequest& request) {
            told.append(request.text);
            return vantrel::platform::MessageAnswer::Ok;
        });
    {
        frmOptions window(host);
        child<QPushButton>(window, "cmdBrowseTemp")->click();
        EXPECT_EQ(child<QLineEdit>(window, "txtTempDIr")->text(), picked + '/');
        // Cancel after the pick must leave the folder without a mark.
        child<QPushButton>(window, "cmdCancel")->click();
    }
    EXPECT_FALSE(QFileInfo::exists(mark));
    EXPECT_FALSE(vantrel::settings::isOwnTempFolder(picked));
    {
        frmOptions window(host);
        child<QPushButton>(window, "cmdBrowseTemp")->click();
        // The second dialog picks the same folder and keeps it with OK. Only then is the mark
        // written.
        window.cmdOK_Click();
    }
    // An empty folder raises no message, either when it is picked or when it is kept.
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    EXPECT_EQ(ProgramOptions.TempDir, picked + '/');
    EXPECT_TRUE(QFileInfo(mark).isFile());
    EXPECT_TRUE(vantrel::settings::isOwnTempFolder(picked));
}

TEST_F(OptionsTest, ABitrateOutsideTheListShowsNoneAndOkStoresAnEmptyText) {
    vantrel::settings::ensureApplicationKeys();
    // "100" is not one of the bitrate entries.
    store("Formats\\MP3", "cboMP3Bit", "100");
    frmOptions window(host);
    // The combo box therefore shows no selection (index -1) rather than falling back to a default.
    EXPECT_EQ(child<QComboBox>(window, "cboMP3Bit")->currentIndex(), -1);
    window.cmdOK_Click();
    // With no selection, OK stores an empty text. The VBR bitrate next to it keeps "320".
    EXPECT_EQ(stored("Formats\\MP3", "cboMP3Bit"), QVariant(QString()));
    EXPECT_EQ(child<QComboBox>(window, "cboMP3Bit")->currentIndex(), -1);
    EXPECT_EQ(stored("Formats\\MP3", "cboMP3VBRBit"), QVariant(QStringLiteral("320")));
}

// Runs without ensureApplicationKeys, so the dialog has to work from its built-in fallbacks.
TEST_F(OptionsTest, WithoutTheApplicationKeyOkWritesNothingAndTheFallbacksComeBack) {
    frmOptions window(host);
    // The field shows only the file name; the full fallback path is in its tooltip.
    EXPECT_EQ(child<QLineEdit>(window, "txtPlayAtEnd")->text(), QStringLiteral("notify.wav"));
    EXPECT_EQ(child<QLineEdit>(window, "txtPlayAtEnd")->toolTip(),
              home.home() + "/sound/notify.wav");
    EXPECT_EQ(child<QComboBox>(window, "cboQualityMP3")->currentText(),
              QStringLiteral("very high"));
    for (const char* name : {"chkDisplayTitle", "chkAutoSaveTraksList", "chkNoticeApp"}) {
        child<QCheckBox>(window, name)->click();
    }
    // No application key exists, so OK writes nothing, and the reload afterwards unticks the three
    // clicked boxes again.
    window.cmdOK_Click();
    EXPECT_FALSE(stored("General", "chkDisplayTitle").isValid());
    for (const char* name : {"chkDisplayTitle", "chkAutoSaveTraksList", "chkNoticeApp"}) {
        EXPECT_FALSE(child<QCheckBox>(window, name)->isChecked()) << name;
    }
    EXPECT_FALSE(ProgramOptions.ShowTitleBar);
    EXPECT_FALSE(ProgramOptions.AutoSaveTracksList);
    EXPECT_EQ(ProgramOptions.TempDir, home.home() + "/temp/");
    // The fallback temp folder is created on disk.
    EXPECT_TRUE(QDir(home.home() + "/temp").exists());
}

TEST_F(OptionsTest, NoticeCommandTestShowsTheSystemsReasonAndKeepsTheWindowOpen) {
    vantrel::settings::ensureApplicationKeys();
    frmOptions window(host);
    auto* lblAppRes = child<QLabel>(window, "lblAppRes");
    auto* txtAppNotice = child<QPlainTextEdit>(window, "txtAppNotice");
    // A program in a folder with a blank, quoted as in a shell.
    const QString spaced = home.root() + "/my bin/ok";
    ASSERT_TRUE(QDir().mkpath(home.root() + "/my bin"));
    ASSERT_TRUE(QFile::copy("/bin/true", spaced));
    // The label shows the system's error text with its number. A case whose command starts, or
    // that succeeds, leaves the label unchanged, so its expected text is the one left by the case
    // before it.
    const std::pair<QString, QString> cases[] = {
        {home.root() + "/no-such-program --flag", "No such file or directory (2)"},
        {"no-such-program-anywhere", "No such file or directory (2)"},
        {home.root(), "Permission denied (13)"},
        {"'" + spaced + "' 'an argument'", "Permission denied (13)"}, // started: label kept
        {"", "Invalid argument (22)"},
        {"true", "Invalid argument (22)"}}; // a success leaves the label as it was
    bool stayedOpen = true;
    showAndWork(window, QStringLiteral("Events"), [&] {
        for (const auto& [line, label] : cases) {
            txtAppNotice->setPlainText(line);
            child<QPushButton>(window, "cmdTestApp")->click();
            EXPECT_EQ(lblAppRes->text(), label) << line.toStdString();
            // The dialog must stay visible after each test run, not only after the last one.
            stayedOpen = stayedOpen && window.isVisible();
        }
        window.reject();
    });
    EXPECT_TRUE(stayedOpen);
}

TEST_F(OptionsTest, SwatchesRepaintTheTitleBarsAtOnceButStoreOnlyOnOk) {
    vantrel::settings::ensureApplicationKeys();
    frmOptions window(host);
    // The three picks are red, then cancelled, then green. The cancelled pick asks for no repaint,
    // so only two are recorded.
    QList<std::optional<QColor>> colours{QColor(255, 0, 0), std::nullopt, QColor(0, 255, 0)};
    vantrel::platform::ScopedColorScript script([&](bool) { return colours.takeFirst(); });
    child<QPushButton>(window, "picColor")->click();
    child<QPushButton>(window, "picTextColor")->click(); // cancelled
    child<QPushButton>(window, "picTextColor")->click();
    ASSERT_EQ(painted.size(), 2);
    // Red is stored as 0x0000FF, with red in the lowest byte. The font colour is still the
    // default.
    EXPECT_EQ(painted[0], std::make_pair(quint32{0x0000FF}, vantrel::settings::kInitialFontColor));
    // Green is 0x00FF00. The app colour keeps the red from the first pick.
    EXPECT_EQ(painted[1], std::make_pair(quint32{0x0000FF}, quint32{0x00FF00}));
    auto* picTitle = child<QFrame>(window, "picTitle");
    EXPECT_EQ(picTitle->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(child<QLabel>(window, "lblTitle")->palette().color(QPalette::WindowText),
              QColor(0, 255, 0));
    // Picks only repaint the title bars; ProgramOptions and the store change only on OK.
    EXPECT_EQ(ProgramOptions.AppColor, vantrel::settings::kInitialAppColor);
    EXPECT_EQ(stored("General", "picColor"),
              QVariant(QString::number(vantrel::settings::kInitialAppColor)));
    window.cmdOK_Click();
    // OK stores red as "255", which is 0x0000FF in decimal.
    EXPECT_EQ(stored("General", "picColor"), QVariant(QStringLiteral("255")));
    EXPECT_EQ(ProgramOptions.FontColor, 0x00FF00u);
}

TEST_F(OptionsTest, AddSoundKeepsTheFullPathAndShowsTheName) {
    vantrel::settings::ensureApplicationKeys();
    frmOptions window(host);
    QList<vantrel::platform::FileDialogRequest> asked;
    // An empty answer stands for a cancelled dialog, and the script returns an empty list for it.
    QStringList answers{QString(), QStringLiteral("/sounds/ding.mp3")};
    vantrel::platform::ScopedFileDialogScript script(
        [&](const vantrel::platform::FileDialogRequest& request) {
            asked.append(request);
            const QString answer = answers.takeFirst();
            return answer.isEmpty() ? QStringList{} : QStringList{answer};
        });
    auto* txtPlayAtEnd = child<QLineEdit>(window, "txtPlayAtEnd");
    // Ticked first so the sound controls are enabled.
    child<QCheckBox>(window, "chkPlaySound")->click();
    child<QPushButton>(window, "cmdAddSound")->click(); // cancelled
    EXPECT_EQ(txtPlayAtEnd->text(), QStringLiteral("notify.wav"));
    child<QPushButton>(window, "cmdAddSound")->click();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].title, QStringLiteral("Select files"));
    ASSERT_EQ(asked[0].filters.size(), 3);
    // The first filter accepts both wav and mp3 files.
    EXPECT_EQ(asked[0].filters[0].pattern, QStringLiteral("*.wav; *.mp3"));
    EXPECT_EQ(txtPlayAtEnd->text(), QStringLiteral("ding.mp3"));
    // The field shows the name only; the tooltip keeps the full path that OK will store.
    EXPECT_EQ(txtPlayAtEnd->toolTip(), QStringLiteral("/sounds/ding.mp3"));
    // Test plays the kept path; this one is missing, so the desktop beeps.
    int beeps = 0;
    // The beep handler is replaced only around the Test click and is cleared again straight after
    // it.
    vantrel::player::setBeepHandler([&] { ++beeps; });
    child<QPushButton>(window, "cmdTestSound")->click();
    vantrel::player::setBeepHandler({});
    EXPECT_EQ(beeps, 1);
    window.cmdOK_Click();
    EXPECT_EQ(stored("Events", "txtPlayAtEnd"), QVariant(QStringLiteral("/sounds/ding.mp3")));
    EXPECT_EQ(ProgramOptions.SoundFile, QStringLiteral("/sounds/ding.mp3"));
}

// Each of the four tree entries shows its own page and puts its text in the page title.
TEST_F(OptionsTest, TreeEntriesShowTheirPageAndTitle) {
    frmOptions window(host);
    window.show();
    auto* tree = child<QTreeWidget>(window, "tvwOptions");
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    const char* pages[] = {"froGeneral", "froEvents", "froToMP3", "froView"};
    // Going from the last entry back to the first means every click after the first moves away
    // from the page just shown.
    for (int i = 3; i >= 0; --i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(item).center());
        EXPECT_EQ(child<QLabel>(window, "lblTitle")->text(), item->text(0));
        for (int p = 0; p < 4; ++p) {
            // Exactly one page is visible at a time: the one that matches the clicked entry.
            EXPECT_EQ(child<QWidget>(window, pages[p])->isVisible(), p == i) << pages[p];
        }
    }
    window.hide();
}

} // namespace
