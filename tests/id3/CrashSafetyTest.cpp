// A tag update that needs new room rebuilds the whole file. Killing the
// process at any moment must leave either the old or the new file, whole.
#include "Id3TestSupport.h"
#include "TestEnvironment.h"

#include "id3/cMP3ID3v2.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel::id3;
using namespace vantrel::id3::test;
using vantrel::test::readFile;
using vantrel::test::ScopedProgramHome;
using vantrel::test::writeFile;

namespace {

void updateNeedingRoom(const QString& path) {
    cMP3ID3v2 tag;
    tag.setMP3File(path);
    tag.setTitle(QStringLiteral("New title"));
    tag.setLyrics(QString(5000, QLatin1Char('l')));
    tag.Update();
}

} // namespace

TEST(CrashSafety, KilledUpdatesLeaveTheOldOrTheNewFile) {
    ScopedProgramHome home;
    const QString folder = home.scratch(QStringLiteral("crash"));
    const QString path = folder + QStringLiteral("/song.mp3");
    const QByteArray old =
        tag(3, frame23("TIT2", QByteArray("\0Old", 4)), 100) + fakeAudio(12000); // about 5 MB

    // The new file, made without interruption, and how long that takes.
    const QString reference = writeFile(folder + QStringLiteral("/reference.mp3"), old);
    QElapsedTimer timer;
    timer.start();
    updateNeedingRoom(reference);
    qint64 killWindow = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    const QByteArray updated = readFile(reference);
    ASSERT_NE(updated, old);
    ASSERT_EQ(updated.size(), old.size() - 110 + 6144);
    QFile::remove(reference);

    QRandomGenerator random(20261213);
    const int kRounds = 60;
    int sawOld = 0;
    int sawNew = 0;
    int leftovers = 0;
    for (int round = 0; round < kRounds; ++round) {
        writeFile(path, old);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                updateNeedingRoom(path);
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        // Anywhere from before the child starts to after it is done. The
        // window follows what the kills hit, so that on a fast or a loaded
        // machine alike most of them land while the file is rebuilt.
        usleep(static_cast<useconds_t>(random.bounded(killWindow)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "update failed";

        const QByteArray now = readFile(path);
        const bool isOld = now == old;
        const bool isNew = now == updated;
        ASSERT_TRUE(isOld || isNew) << "round " << round << ": " << now.size() << " bytes";
        sawOld += isOld ? 1 : 0;
        sawNew += isNew ? 1 : 0;
        bool midUpdate = false;
        // A kill during the rebuild leaves its hidden temporary file, which
        // tells that this round's kill landed while the update was under way.
        const QStringList others =
            QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : others) {
            if (name != QStringLiteral("song.mp3")) {
                EXPECT_TRUE(name.startsWith(QStringLiteral(".song.mp3.")) &&
                            name.endsWith(QStringLiteral(".part")))
                    << name.toStdString();
                QFile::remove(folder + QLatin1Char('/') + name);
                midUpdate = true;
            }
        }
        leftovers += midUpdate ? 1 : 0;
        if (!midUpdate) {
            // Too late shrinks the window, too early widens it.
            killWindow = isNew ? qMax<qint64>(killWindow * 4 / 5, 200) : killWindow * 5 / 4;
        }
    }
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
    RecordProperty("leftovers", leftovers);
    std::printf("kills: %d left the old file, %d the new one, %d came during the rebuild\n", sawOld,
                sawNew, leftovers);
    EXPECT_EQ(sawOld + sawNew, kRounds);
    // The test only proves something when kills landed mid-update: a good
    // share of them must have.
    EXPECT_GE(leftovers, kRounds / 4);
}
