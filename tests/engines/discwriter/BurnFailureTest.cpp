// Writes that must not end in BurnDone: cancelled, too large, a file gone or
// changed, a folder that cannot take the image. None leaves a file behind.
#include "DiscWriterFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace vantrel::test {
namespace {

namespace Error = engines::DiscWriterError;

// Large enough that the write is still running when the first report arrives.
constexpr qint64 kLargeFile = 256LL * 1024 * 1024;

TEST_F(DiscWriterTest, CancelStopsTheWriteAndReleasesTheDrive) {
    m_engine->AddFile(largeSource(QStringLiteral("big.mp3"), kLargeFile));
    m_engine->VolumeID(QStringLiteral("Cancelled"));
    BurnRecorder recorder(*m_engine);
    // Cancel is called from the BurnStarted callback, so it reaches a write that is already under
    // way instead of one that has not begun; the recorder's wrongThread flag is checked below with
    // this callback in place.
    recorder.onStarted = [this] {
        m_engine->Cancel();
    };
    m_engine->Burn(kImageDrive, engines::kMaximumWriteSpeed);
    ASSERT_TRUE(recorder.waitForEnd());
    // The streamed errorText is added to the failure message, so a wrong code also shows the
    // engine's own explanation.
    EXPECT_EQ(recorder.errorNumber, Error::kCancelled) << recorder.errorText.toStdString();
    EXPECT_FALSE(recorder.events.contains(QStringLiteral("done")));
    EXPECT_FALSE(recorder.wrongThread);
    // folderEntries lists the image folder. Empty means nothing from the cancelled write, named
    // Cancelled, is left, and the join prints any stray name when the check fails.
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(u',').toStdString();

    // Idle again: the next write goes through on the same engine.
    m_engine->RemoveFile(QDir(m_sources).filePath(QStringLiteral("big.mp3")));
    // RemoveFile takes the same full path that largeSource made under m_sources, so the second
    // image holds only small.mp3. A fresh recorder keeps the cancelled write's events out of this
    // check.
    BurnRecorder again(*m_engine);
    burn({source(QStringLiteral("small.mp3"), randomBytes(1000, 9))}, QStringLiteral("Again"),
         again);
    EXPECT_TRUE(again.succeededInOrder()) << again.errorText.toStdString();
    // Exactly one entry, Again.iso, shows the engine accepted a new Burn after the cancel and
    // wrote it through.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Again.iso")});
}

TEST_F(DiscWriterTest, AnImageLargerThanTheDiscIsRefused) {
    // GetCapacity must read back the value just set, so the 1200000-byte source below is 200000
    // over the limit before Burn runs.
    setCapacity(1000000);
    EXPECT_EQ(m_engine->GetCapacity(kImageDrive), 1000000);
    BurnRecorder recorder(*m_engine);
    burn({source(QStringLiteral("a.mp3"), randomBytes(1200000, 10))}, QStringLiteral("Full"),
         recorder);
    EXPECT_EQ(recorder.errorNumber, Error::kDiscTooSmall) << recorder.errorText.toStdString();
    // The refusal comes before any write: the event list holds the one error and nothing before or
    // after it, no "done" among them.
    EXPECT_EQ(recorder.events, QStringList{QStringLiteral("error 5")});
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(DiscWriterTest, ASourceFileDeletedBeforeTheWriteIsReported) {
    // gone.mp3 is created, added to the engine, then deleted, so the engine holds a path with no
    // file behind it when Burn runs. burn gets an empty list because both files are already added.
    const QString gone = source(QStringLiteral("gone.mp3"), randomBytes(1000, 11));
    m_engine->AddFile(source(QStringLiteral("here.mp3"), randomBytes(1000, 12)));
    m_engine->AddFile(gone);
    // Deleting after AddFile means whatever AddFile checks has already passed; the missing file
    // must be caught by the write itself.
    QFile::remove(gone);
    BurnRecorder recorder(*m_engine);
    burn({}, QStringLiteral("Gone"), recorder);
    EXPECT_EQ(recorder.errorNumber, Error::kSourceFile);
    // The text must contain the missing file's full path, so the user can tell which of the two
    // added files failed.
    EXPECT_TRUE(recorder.errorText.contains(gone)) << recorder.errorText.toStdString();
    EXPECT_TRUE(folderEntries().isEmpty());
}

TEST_F(DiscWriterTest, AFolderGivenAsAFileIsReported) {
    // The scratch folder is handed over where a file is expected and must fail with the same
    // kSourceFile code as a missing file, with the folder's path in the text.
    const QString folder = m_home.scratch(QStringLiteral("album"));
    BurnRecorder recorder(*m_engine);
    burn({folder}, QStringLiteral("Folder"), recorder);
    EXPECT_EQ(recorder.errorNumber, Error::kSourceFile);
    EXPECT_TRUE(recorder.errorText.contains(folder)) << recorder.errorText.toStdString();
    EXPECT_TRUE(folderEntries().isEmpty());
}

// What happens to the small file while the large one ahead of it is written.
enum class Change { Shrink, Grow, Delete };

// Parameterised by Change, so one test body covers a source that shrinks, grows or disappears
// while the big file ahead of it is written.
class SourceChangeTest : public DiscWriterTest, public ::testing::WithParamInterface<Change> {};

TEST_P(SourceChangeTest, AFileChangedDuringTheWriteFailsIt) {
    // libisofs writes file contents in name order: "a" before "z".
    const QString big = largeSource(QStringLiteral("a_big.mp3"), kLargeFile);
    // 100000 bytes. The change in onStarted happens while a_big.mp3 is still being written, before
    // z_small.mp3's turn comes.
    const QString small = source(QStringLiteral("z_small.mp3"), randomBytes(100000, 13));
    BurnRecorder recorder(*m_engine);
    // Only the path is captured. GetParam can still be called inside the lambda because
    // WithParamInterface declares it static.
    recorder.onStarted = [small] {
        QFile file(small);
        switch (GetParam()) {
        case Change::Shrink:
            // 100000 bytes become 10, so the size no longer matches what the file had when burn
            // added it.
            file.resize(10);
            break;
        case Change::Grow:
            // Append mode adds 5000 bytes at the end: 100000 becomes 105000.
            file.open(QIODevice::Append);
            file.write(randomBytes(5000, 14));
            break;
        case Change::Delete:
            // remove on the unopened QFile deletes the file by the name it was built with.
            file.remove();
            break;
        }
    };
    burn({big, small}, QStringLiteral("Changed"), recorder);
    // All three changes, the deletion included, must give kSourceChanged and not the kSourceFile
    // that a file missing before the write gives.
    EXPECT_EQ(recorder.errorNumber, Error::kSourceChanged) << recorder.errorText.toStdString();
    // Whichever way the write noticed it, the file is named.
    EXPECT_TRUE(recorder.errorText.contains(small)) << recorder.errorText.toStdString();
    EXPECT_FALSE(recorder.events.contains(QStringLiteral("done")));
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(u',').toStdString();
}

// Each of the three Change values runs the test once.
INSTANTIATE_TEST_SUITE_P(Changes, SourceChangeTest,
                         ::testing::Values(Change::Shrink, Change::Grow, Change::Delete));

TEST_F(DiscWriterTest, AFolderThatCannotHoldTheImageIsReported) {
    // writeFile puts a regular file at x/file, so "file/sub" below asks for a folder inside a
    // file.
    const QString file =
        writeFile(m_home.scratch(QStringLiteral("x")) + QStringLiteral("/file"), "not a folder");
    // Two folders that cannot take an image: one under a regular file, one that does not exist
    // under the home root.
    for (const QString& folder :
         {file + QStringLiteral("/sub"), m_home.root() + QStringLiteral("/missing")}) {
        // setFolder moves where the image drive writes. A new recorder on each pass keeps the two
        // results apart.
        setFolder(folder);
        BurnRecorder recorder(*m_engine);
        burn({source(QStringLiteral("a.mp3"), "abc")}, QStringLiteral("Nowhere"), recorder);
        EXPECT_EQ(recorder.errorNumber, Error::kImageFile) << folder.toStdString();
        // Only the code is pinned for both folders; the text just has to say something.
        EXPECT_FALSE(recorder.errorText.isEmpty());
    }
}

TEST_F(DiscWriterTest, BurnWithoutDriveFilesOrWhileBusyReportsAnError) {
    // No file has been added yet, so this first Burn has nothing to write.
    BurnRecorder noFiles(*m_engine);
    m_engine->Burn(kImageDrive, engines::kMaximumWriteSpeed);
    ASSERT_TRUE(noFiles.waitForEnd());
    EXPECT_EQ(noFiles.errorNumber, Error::kNothingToWrite);

    // 32 MiB is added before the 'Q' attempt, so that Burn fails on the drive and not on an empty
    // list. The same file then keeps the Busy write running while the second Burn is called.
    m_engine->AddFile(largeSource(QStringLiteral("big.mp3"), 32 * 1024 * 1024));
    BurnRecorder noDrive(*m_engine);
    m_engine->Burn(u'Q', engines::kMaximumWriteSpeed);
    ASSERT_TRUE(noDrive.waitForEnd());
    EXPECT_EQ(noDrive.errorNumber, Error::kNoDrive);

    // A second Burn while one runs is refused; the first one still finishes.
    BurnRecorder both(*m_engine);
    m_engine->VolumeID(QStringLiteral("Busy"));
    // The two calls come back to back: the first starts the write, the second finds the engine
    // busy, and one recorder collects both.
    m_engine->Burn(kImageDrive, engines::kMaximumWriteSpeed);
    m_engine->Burn(kImageDrive, engines::kMaximumWriteSpeed);
    // The wait is on "done" itself, with up to 120000 ms, because this recorder also receives the
    // busy refusal as an error event.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return both.events.contains(QStringLiteral("done")); }, 120000))
        << both.events.join(u',').toStdString();
    EXPECT_TRUE(both.events.contains(QStringLiteral("error 10")));
    // Busy.iso is the only image: the refused second Burn left nothing.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Busy.iso")});
}

TEST_F(DiscWriterTest, AnEngineDestroyedMidWriteLeavesNothingBehind) {
    m_engine->AddFile(largeSource(QStringLiteral("big.mp3"), kLargeFile));
    m_engine->VolumeID(QStringLiteral("Gone"));
    bool started = false;
    // A plain flag set by BurnStarted; qWaitFor runs the event loop while it waits, so the signal
    // can be delivered.
    QObject::connect(m_engine.get(), &engines::DiscWriterEngine::BurnStarted,
                     [&started] { started = true; });
    m_engine->Burn(kImageDrive, engines::kMaximumWriteSpeed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, 120000));
    // The engine is destroyed while writing. The folder is checked at once with no wait, so
    // destruction itself must stop the write and leave no image behind.
    m_engine.reset();
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(u',').toStdString();
}

TEST_F(DiscWriterTest, TwoEnginesWriteAtTheSameTime) {
    // The main window and the burn window each hold an engine.
    const auto second = engines::createDiscWriterEngine();
    BurnRecorder firstRecorder(*m_engine);
    BurnRecorder secondRecorder(*second);
    // source writes the same two names for both engines; the two images differ only by volume ID,
    // One and Two.
    for (auto* engine : {m_engine.get(), second.get()}) {
        engine->AddFile(source(QStringLiteral("a.mp3"), randomBytes(200000, 15)));
        engine->AddFile(largeSource(QStringLiteral("b.mp3"), 16 * 1024 * 1024));
    }
    m_engine->VolumeID(QStringLiteral("One"));
    second->VolumeID(QStringLiteral("Two"));
    // Both writes are started before either is awaited, so they run at the same time.
    m_engine->Burn(kImageDrive, engines::kMaximumWriteSpeed);
    second->Burn(kImageDrive, engines::kMaximumWriteSpeed);
    ASSERT_TRUE(firstRecorder.waitForEnd());
    ASSERT_TRUE(secondRecorder.waitForEnd());
    EXPECT_TRUE(firstRecorder.succeededInOrder()) << firstRecorder.errorText.toStdString();
    EXPECT_TRUE(secondRecorder.succeededInOrder()) << secondRecorder.errorText.toStdString();
    // The comparison is ordered, so folderEntries must list the two images as One.iso, then
    // Two.iso.
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("One.iso"), QStringLiteral("Two.iso")}));
}

TEST_F(DiscWriterTest, DrivesCanBeListedWhileAnotherEngineWrites) {
    // A second engine that only lists drives while m_engine writes.
    const auto window = engines::createDiscWriterEngine();
    m_engine->AddFile(largeSource(QStringLiteral("big.mp3"), 64 * 1024 * 1024));
    m_engine->VolumeID(QStringLiteral("Listed"));
    BurnRecorder recorder(*m_engine);
    QStringList listed;
    // GetDrives is called 20 times from the start callback, while the first engine's write is
    // running, and the last entry of each list is kept.
    recorder.onStarted = [&] {
        for (int i = 0; i < 20; ++i) {
            QStringList drives;
            window->GetDrives(drives);
            listed.append(drives.back());
        }
    };
    m_engine->Burn(kImageDrive, engines::kMaximumWriteSpeed);
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_TRUE(recorder.succeededInOrder()) << recorder.errorText.toStdString();
    ASSERT_EQ(listed.size(), 20);
    // The last entry is the image writer, listed as "Z: …" even while the other engine writes to
    // that drive.
    EXPECT_TRUE(listed.front().startsWith(QStringLiteral("Z: ")));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Listed.iso")});
}

} // namespace
} // namespace vantrel::test
