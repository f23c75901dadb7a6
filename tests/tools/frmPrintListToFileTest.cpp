// The print window on the offscreen platform: its settings in the per-user
// area, the file-name check with its balloon tip, the files it writes and
// the order it opens them in through the scripted desktop service.
#include "ReportFixture.h"
#include "TestEnvironment.h"

#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramHome.h"
#include "platform/ShellOpen.h"
#include "settings/RegistryStore.h"
#include "settings/UserSettings.h"
#include "tools/BalloonTip.h"
#include "tools/PrintReportConfig.h"
#include "tools/frmPrintListToFile.h"
#include "tracks/TracksModel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using vantrel::tools::BalloonTip;
using vantrel::tools::frmPrintListToFile;

namespace {

// Each test gets a model filled in SetUp. The shell-open hook records every target the window asks
// to open and reports success.
class PrintWindowTest : public ::testing::Test {
protected:
    void SetUp() override { vantrel::test::fillReportList(model); }

    // The host callbacks read volumeId at call time through `this`, so a test changes volumeId
    // before open() to set the proposed file name. The window is shown so visibility checks mean
    // something, and the returned pointer owns it.
    std::unique_ptr<frmPrintListToFile> open() {
        vantrel::tools::PrintListHost host;
        host.volumeId = [this] {
            return volumeId;
        };
        host.totalTimeText = [] {
            return QString::fromUtf8(vantrel::test::kTotalTime);
        };
        auto window = std::make_unique<frmPrintListToFile>(model, std::move(host), nullptr);
        window->show();
        return window;
    }

    // Looks a child up by object name. EXPECT_NE only records a failure and still returns nullptr,
    // so a missing child also crashes the caller's next dereference.
    template <typename T> static T* child(QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Sets the four boxes in a fixed order: HTML file, text file, open in browser, open text file.
    static void tick(QWidget& window, bool html, bool text, bool browser, bool editor) {
        child<QCheckBox>(window, "chkPrintToHTML")->setChecked(html);
        child<QCheckBox>(window, "chkPrintToFile")->setChecked(text);
        child<QCheckBox>(window, "chkOpenResBrowser")->setChecked(browser);
        child<QCheckBox>(window, "chkOpenResTextFile")->setChecked(editor);
    }

    // Points the window's folder at `folder` through the scripted picker.
    static void chooseFolder(QWidget& window, const QString& folder) {
        vantrel::platform::ScopedFolderScript picker(
            [folder](const vantrel::platform::FolderRequest&) { return folder; });
        QTest::mouseClick(child<QPushButton>(window, "cmdSelectPath"), Qt::LeftButton);
    }

    // Reads from the "Vantrel" area. The default "<absent>" tells a missing key apart from an
    // empty value.
    static QString setting(const QString& section, const QString& key) {
        return vantrel::settings::GetSetting(QStringLiteral("Vantrel"), section, key,
                                             QStringLiteral("<absent>"));
    }

    // Declared first, so the home exists before the model and the hook are built and is destroyed
    // after them.
    vantrel::test::ScopedProgramHome home;
    vantrel::tracks::TracksModel model;
    QString volumeId = QString::fromUtf8(vantrel::test::kVolumeId);
    QStringList opened;
    vantrel::platform::ScopedShellOpenHook hook{[this](const QString& target) {
        opened.append(target);
        return true;
    }};
};

// The volume id becomes the proposed file name. The folder defaults to Documents under the user's
// home, with a trailing slash. Of the four boxes, HTML and browser start ticked.
TEST_F(PrintWindowTest, FirstOpeningShowsTheDefaultsAndTheVolumeId) {
    volumeId = QStringLiteral("NEW_MP3_CD");
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Print"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtFileName")->text(), QStringLiteral("NEW_MP3_CD"));
    // The documents folder, not the program's own hidden home.
    EXPECT_EQ(child<QLineEdit>(*window, "txtUnderDirectory")->text(),
              QDir::homePath() + QStringLiteral("/Documents/"));
    EXPECT_TRUE(child<QLineEdit>(*window, "txtUnderDirectory")->isReadOnly());
    EXPECT_TRUE(child<QCheckBox>(*window, "chkPrintToHTML")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*window, "chkPrintToFile")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*window, "chkOpenResBrowser")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*window, "chkOpenResTextFile")->isChecked());
}

// Boxes are stored as "0" or "1" under General, and the folder under PrintToFile/FileDirectory
// with its slash. On reopening, the file name comes from the new volume id and not from storage.
TEST_F(PrintWindowTest, SettingsAreWrittenOnClosingAndReadOnReopening) {
    const QString folder = home.scratch(QStringLiteral("reports"));
    {
        auto window = open();
        tick(*window, false, true, false, true);
        chooseFolder(*window, folder); // no "/" at the end: the window adds it
        EXPECT_EQ(child<QLineEdit>(*window, "txtUnderDirectory")->text(), folder + '/');
        // Nothing is stored before the window closes.
        EXPECT_EQ(setting(QStringLiteral("General"), QStringLiteral("chkPrintToFile")),
                  QStringLiteral("<absent>"));
        // The exit button hides the window; the stored values are checked after the window is
        // gone.
        QTest::mouseClick(child<QPushButton>(*window, "cmdExit"), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_EQ(setting(QStringLiteral("PrintToFile"), QStringLiteral("FileDirectory")),
              folder + '/');
    EXPECT_EQ(setting(QStringLiteral("General"), QStringLiteral("chkPrintToHTML")), "0");
    EXPECT_EQ(setting(QStringLiteral("General"), QStringLiteral("chkPrintToFile")), "1");
    EXPECT_EQ(setting(QStringLiteral("General"), QStringLiteral("chkOpenResBrowser")), "0");
    EXPECT_EQ(setting(QStringLiteral("General"), QStringLiteral("chkOpenResTextFile")), "1");

    volumeId = QStringLiteral("SECOND");
    auto window = open();
    EXPECT_EQ(child<QLineEdit>(*window, "txtFileName")->text(), QStringLiteral("SECOND"));
    EXPECT_EQ(child<QLineEdit>(*window, "txtUnderDirectory")->text(), folder + '/');
    EXPECT_FALSE(child<QCheckBox>(*window, "chkPrintToHTML")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*window, "chkPrintToFile")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*window, "chkOpenResBrowser")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*window, "chkOpenResTextFile")->isChecked());
}

// Choices stored by the earlier window (one value at a time) read through the
// config type and written back, by the config and by the window closing,
// leave the store byte for byte as it was.
TEST_F(PrintWindowTest, StoredChoicesReadAndWriteBackUnchanged) {
    // The values are first saved one by one, and the raw bytes of the store file are captured as
    // the reference.
    const QString folder = home.scratch(QStringLiteral("kept")) + '/';
    const auto save = [](const char* section, const char* key, const QString& value) {
        ASSERT_TRUE(vantrel::settings::SaveSetting(QStringLiteral("Vantrel"),
                                                   QString::fromLatin1(section),
                                                   QString::fromLatin1(key), value));
    };
    save("PrintToFile", "FileDirectory", folder);
    save("General", "chkPrintToHTML", QStringLiteral("0"));
    save("General", "chkPrintToFile", QStringLiteral("1"));
    save("General", "chkOpenResBrowser", QStringLiteral("0"));
    save("General", "chkOpenResTextFile", QStringLiteral("1"));
    const QString store = vantrel::settings::RegistryStore::defaultPath();
    const QByteArray before = vantrel::test::readFile(store);

    // The argument is a path that must not show up, because a folder is stored and must win over
    // it.
    const auto config = vantrel::tools::PrintReportConfig::load(QStringLiteral("/unused/"));
    EXPECT_EQ(config.folder, folder);
    EXPECT_FALSE(config.toHtml);
    EXPECT_TRUE(config.toTextFile);
    EXPECT_FALSE(config.openInBrowser);
    EXPECT_TRUE(config.openTextFile);
    ASSERT_TRUE(config.save());
    EXPECT_EQ(vantrel::test::readFile(store), before);

    // Opening and exiting with no change must also leave the store's bytes as they were.
    auto window = open();
    QTest::mouseClick(child<QPushButton>(*window, "cmdExit"), Qt::LeftButton);
    EXPECT_EQ(vantrel::test::readFile(store), before);
}

// Stored without a slash, the folder is shown with one added. The save's result is not checked
// here.
TEST_F(PrintWindowTest, AStoredFolderWithoutSlashGetsOne) {
    const QString folder = home.scratch(QStringLiteral("stored"));
    vantrel::settings::SaveSetting(QStringLiteral("Vantrel"), QStringLiteral("PrintToFile"),
                                   QStringLiteral("FileDirectory"), folder);
    auto window = open();
    EXPECT_EQ(child<QLineEdit>(*window, "txtUnderDirectory")->text(), folder + '/');
}

TEST_F(PrintWindowTest, ACancelledFolderPickerChangesNothing) {
    auto window = open();
    const QString before = child<QLineEdit>(*window, "txtUnderDirectory")->text();
    // An empty answer from the picker leaves the folder box as it was.
    chooseFolder(*window, QString());
    EXPECT_EQ(child<QLineEdit>(*window, "txtUnderDirectory")->text(), before);
}

TEST_F(PrintWindowTest, IllegalFileNamesShowTheBalloonAndWriteNothing) {
    const QString folder = home.scratch(QStringLiteral("refused"));
    auto window = open();
    chooseFolder(*window, folder);
    tick(*window, true, true, true, true);
    const char* refused[] = {"", "a\\b", "a/b", "a?b", "a*b", "a:b", "a>b", "a<b", "a|b", "a\"b"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        child<QLineEdit>(*window, "txtFileName")->setText(QString::fromLatin1(name));
        QTest::mouseClick(child<QPushButton>(*window, "cmdPrint"), Qt::LeftButton);
        auto* balloon = window->findChild<BalloonTip*>(QStringLiteral("balloonTip"));
        ASSERT_NE(balloon, nullptr);
        EXPECT_TRUE(balloon->isVisible());
        EXPECT_EQ(balloon->anchor(), child<QLineEdit>(*window, "txtFileName"));
        EXPECT_EQ(balloon->icon(), BalloonTip::Icon::Information);
        EXPECT_EQ(balloon->title(), QStringLiteral("Error"));
        EXPECT_EQ(balloon->text(), QStringLiteral("Enter a legal file name."));
        // Typing in the box takes the balloon away.
        QTest::keyClick(child<QLineEdit>(*window, "txtFileName"), Qt::Key_End);
        EXPECT_FALSE(balloon->isVisible());
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

// Each path is the folder, "/", the name with its space kept, and the extension. The text file is
// opened before the HTML file. The progress bar ends full at its maximum.
TEST_F(PrintWindowTest, BothFilesWrittenExactlyAndOpenedTextFirst) {
    const QString folder = home.scratch(QStringLiteral("out"));
    auto window = open();
    chooseFolder(*window, folder);
    tick(*window, true, true, true, true);
    child<QLineEdit>(*window, "txtFileName")->setText(QStringLiteral("my list 2"));
    QTest::mouseClick(child<QPushButton>(*window, "cmdPrint"), Qt::LeftButton);

    const QString text = folder + QStringLiteral("/my list 2.txt");
    const QString html = folder + QStringLiteral("/my list 2.html");
    EXPECT_EQ(vantrel::test::readFile(text), vantrel::test::expectedTextReport());
    EXPECT_EQ(vantrel::test::readFile(html), vantrel::test::expectedHtmlReport());
    EXPECT_EQ(opened, (QStringList{text, html}));
    auto* bar = child<QProgressBar>(*window, "PrgPrint");
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 3);
    // Only the two reports: no temporary file is left beside them.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// The old 5000-byte file is longer than the expected report, so an exact match shows it was
// replaced whole and no old tail remains.
TEST_F(PrintWindowTest, AnExistingReportIsReplaced) {
    const QString folder = home.scratch(QStringLiteral("again"));
    const QString html = folder + QStringLiteral("/list.html");
    vantrel::test::writeFile(html, QByteArray(5000, 'x'));
    auto window = open();
    chooseFolder(*window, folder);
    tick(*window, true, false, false, false);
    child<QLineEdit>(*window, "txtFileName")->setText(QStringLiteral("list"));
    QTest::mouseClick(child<QPushButton>(*window, "cmdPrint"), Qt::LeftButton);
    EXPECT_EQ(vantrel::test::readFile(html), vantrel::test::expectedHtmlReport());
    EXPECT_TRUE(opened.isEmpty());
}

// Written files are collected by suffix in entryList's name order, so "html" comes before "txt".
// Opens are collected in call order. Each case uses its own folder, case1 to case6, and clears
// `opened`.
TEST_F(PrintWindowTest, EachOpenBoxActsOnlyWithItsFileBox) {
    struct Case {
        const char* name;
        bool html, text, browser, editor;
        QStringList files; // written, by extension
        QStringList opens; // opened, by extension, in order
    };
    const Case cases[] = {
        {"editor without text file", true, false, false, true, {"html"}, {}},
        {"browser without html file", false, true, true, false, {"txt"}, {}},
        {"html only, opened", true, false, true, false, {"html"}, {"html"}},
        {"text only, opened", false, true, false, true, {"txt"}, {"txt"}},
        {"both written, none opened", true, true, false, false, {"html", "txt"}, {}},
        {"nothing ticked", false, false, true, true, {}, {}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        const QString folder = home.scratch(QStringLiteral("case%1").arg(++run));
        auto window = open();
        chooseFolder(*window, folder);
        tick(*window, c.html, c.text, c.browser, c.editor);
        child<QLineEdit>(*window, "txtFileName")->setText(QStringLiteral("r"));
        QTest::mouseClick(child<QPushButton>(*window, "cmdPrint"), Qt::LeftButton);
        QStringList files;
        for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            files << QFileInfo(file).suffix();
        }
        EXPECT_EQ(files, c.files);
        QStringList opens;
        for (const QString& path : opened) {
            // Every opened path must lie in the folder chosen for that case.
            EXPECT_EQ(QFileInfo(path).path(), folder);
            opens << QFileInfo(path).suffix();
        }
        EXPECT_EQ(opens, c.opens);
    }
}

// A report that cannot be written, or written but not opened, is named in
// one box with why; the window stays for another try.
TEST_F(PrintWindowTest, AReportThatCannotBeWrittenOrOpenedIsSaid) {
    // Every message is recorded and answered Ok.
    QList<vantrel::platform::MessageRequest> boxes;
    vantrel::platform::ScopedMessageScript script(
        [&](const vantrel::platform::MessageRequest& request) {
            boxes << request;
            return vantrel::platform::MessageAnswer::Ok;
        });
    {
        SCOPED_TRACE("report names taken by folders");
        // Nothing can be written where a folder of that name stands.
        auto window = open();
        chooseFolder(*window, home.scratch(QStringLiteral("taken")));
        tick(*window, true, true, true, true);
        child<QLineEdit>(*window, "txtFileName")->setText(QStringLiteral("report"));
        // Folders are made at the exact report paths, so both writes fail. One Critical box names
        // the text path first and then, after a blank line, the HTML path. The window stays open
        // and the print button stays enabled.
        ASSERT_TRUE(QDir().mkpath(window->TextFilePath()));
        ASSERT_TRUE(QDir().mkpath(window->HtmlFilePath()));
        QTest::mouseClick(child<QPushButton>(*window, "cmdPrint"), Qt::LeftButton);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(child<QPushButton>(*window, "cmdPrint")->isEnabled());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.at(0).icon, vantrel::platform::MessageIcon::Critical);
        const QString text = boxes.at(0).text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("The report could not be written to ") +
                                    window->TextFilePath() + QStringLiteral(": ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("\n\nThe report could not be written to ") +
                                  window->HtmlFilePath() + QStringLiteral(": ")))
            << text.toStdString();
    }
    boxes.clear();
    {
        SCOPED_TRACE("no program to open it");
        // While this object lives, every open is answered false, so the written HTML file brings
        // exactly one box, worded as NotOpenedText for its path.
        vantrel::platform::ScopedShellOpenHook refusing([](const QString&) { return false; });
        auto window = open();
        chooseFolder(*window, home.scratch(QStringLiteral("written")));
        tick(*window, true, false, true, false);
        child<QLineEdit>(*window, "txtFileName")->setText(QStringLiteral("report"));
        QTest::mouseClick(child<QPushButton>(*window, "cmdPrint"), Qt::LeftButton);
        EXPECT_TRUE(QFileInfo::exists(window->HtmlFilePath()));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes.at(0).text, frmPrintListToFile::NotOpenedText(window->HtmlFilePath()));
    }
    boxes.clear();
    {
        SCOPED_TRACE("the default folder is made when it is missing");
        // No folder is chosen, and the default Documents folder is asserted missing beforehand.
        // Printing creates it and shows no message.
        auto window = open();
        tick(*window, true, false, false, false);
        child<QLineEdit>(*window, "txtFileName")->setText(QStringLiteral("report"));
        ASSERT_FALSE(QFileInfo::exists(QDir::homePath() + QStringLiteral("/Documents")));
        QTest::mouseClick(child<QPushButton>(*window, "cmdPrint"), Qt::LeftButton);
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(window->HtmlFilePath()));
    }
}

} // namespace
