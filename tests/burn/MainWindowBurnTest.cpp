// The main window's Burn command.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "app/frmMain.h"
#include "burn/frmBurner.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MainWindowBurn, EmptyListShowsTheMessage) {
    vantrel::test::ScopedProgramHome home;
    vantrel::app::frmMain window;
    // After the message the add command opens its files dialog: cancel it.
    QStringList dialogs;
    vantrel::platform::ScopedFileDialogScript files(
        [&dialogs](const vantrel::platform::FileDialogRequest& request) {
            dialogs.append(request.title);
            return QStringList();
        });
    QStringList shown;
    vantrel::platform::ScopedMessageScript script(
        [&shown](const vantrel::platform::MessageRequest& request) {
            shown.append(request.text);
            return vantrel::platform::MessageAnswer::Ok;
        });
    window.TopToolbarCommand(7);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Empty list, add audio files to the tracks list.") +
                                 QString(9, QLatin1Char(' '))});
    EXPECT_EQ(dialogs, QStringList{QStringLiteral("Select files")});
}

TEST(MainWindowBurn, OpensTheBurnWindowOnTheListAndItsVolumeId) {
    vantrel::test::ScopedProgramHome home;
    vantrel::engines::setDiscWriterEngineFactory(
        [] { return std::make_unique<vantrel::test::RecordingWriter>(); });
    {
        vantrel::app::frmMain window;
        window.SetVolumeID(QStringLiteral("OLD"));
        const QString mp3 = home.scratch() + QStringLiteral("/a.mp3");
        vantrel::test::writeFile(mp3, "data");
        vantrel::test::addTrack(window.Tracks(), mp3, false);
        QString boxText;
        bool seen = false;
        // The burn window is modal: act on it from inside its own loop.
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, &window, [&] {
            auto* burner =
                qobject_cast<vantrel::burn::frmBurner*>(QApplication::activeModalWidget());
            if (!burner || seen) {
                return;
            }
            seen = true;
            auto* box = burner->findChild<QLineEdit*>(QStringLiteral("txtVolumeID"));
            boxText = box->text();
            QTest::keyClicks(box, QStringLiteral("NEW"));
            QTest::mouseClick(burner->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                              Qt::LeftButton);
        });
        watcher.start(20);
        window.TopToolbarCommand(7);
        EXPECT_TRUE(seen);
        EXPECT_EQ(boxText, QStringLiteral("OLD"));
        EXPECT_EQ(window.VolumeID(), QStringLiteral("NEW"));
    }
    vantrel::engines::setDiscWriterEngineFactory({});
}

} // namespace
