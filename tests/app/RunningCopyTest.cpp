// The program's command line (files, folders, lists, "-st"), what a later
// start hands to the running copy, and who may hand it anything.
#include "app/RunningCopy.h"
#include "TestEnvironment.h"
#include "app/ProgramArguments.h"
#include "app/frmMain.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "settings/ProgramOptions.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <grp.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;
using app::HandOver;
using app::ParseProgramArguments;
using app::ProgramArguments;
using test::writeFile;

namespace {

// A short real audio file made by the ffmpeg program.
QString makeAudio(const QString& path, const QString& codecArgs = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList args{"-nostdin",
                     "-v",
                     "error",
                     "-f",
                     "lavfi",
                     "-i",
                     "sine=frequency=440:sample_rate=22050:duration=1",
                     "-ac",
                     "1"};
    if (!codecArgs.isEmpty()) {
        args << codecArgs.split(' ');
    }
    args << "-y" << path;
    EXPECT_EQ(test::runProgram("ffmpeg", args), 0) << path;
    return path;
}

// Every cell of every row, for comparing two lists row by row.
QList<QStringList> allRows(tracks::TracksModel& model) {
    QList<QStringList> rows;
    for (int row = 1; row <= model.Rows(); ++row) {
        QStringList cells;
        for (int c = 0; c < tracks::kTrackColumnCount; ++c) {
            cells << model.CellText(row, static_cast<tracks::TrackColumn>(c));
        }
        rows << cells;
    }
    return rows;
}

// Runs `child` in a forked process under user nobody (65534) and returns its
// exit code, running the event loop meanwhile; -1 when it could not fork.
// The child may only use plain system calls.
template <typename Child> int asAnotherUser(Child child) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(99);
        }
        ::_exit(child());
    }
    int status = 0;
    pid_t ended = 0;
    (void)QTest::qWaitFor([&] { return (ended = ::waitpid(pid, &status, WNOHANG)) != 0; }, 30000);
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Connects to a local socket, sends `bytes` and reads the answer: 0 when the
// connection was refused, 1 when it was taken but nothing was confirmed, 2
// when the request was confirmed.
int connectAndSend(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min<std::size_t>(path.size(), sizeof(address.sun_path) - 1));
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return 0;
    }
    // MSG_NOSIGNAL: a peer that hangs up must not end the test with SIGPIPE.
    const bool sent = ::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
    char answer = 0;
    const int outcome = sent && ::read(fd, &answer, 1) == 1 ? 2 : 1;
    ::close(fd);
    return outcome;
}

} // namespace

TEST(ProgramArgumentsTest, SortsFilesFoldersAndListsAndReportsTheRest) {
    QTemporaryDir dir;
    const QString d = dir.path();
    writeFile(d + "/a.mp3", "x");
    writeFile(d + "/Road Trip.abp", "");
    writeFile(d + "/CAPS.ABP", "");
    writeFile(d + "/-st", "x");
    QDir().mkpath(d + "/folder");
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/pipe.mp3").constData(), 0600), 0);
    // Made from its bytes: as text it would be another name.
    const QByteArray latin1Name = "caf\xe9.mp3";
    const int made =
        ::open((QFile::encodeName(d) + "/" + latin1Name).constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(made, 0);
    ::close(made);
    const QByteArray cwd = QFile::encodeName(d);

    const struct {
        const char* name;
        QList<QByteArray> arguments;
        bool hidden;
        QStringList lists;
        QStringList tracks;
        QStringList ignoredContains;
    } cases[] = {
        {"nothing", {}, false, {}, {}, {}},
        {"-st alone hides", {"-st"}, true, {}, {}, {}},
        {"-ST is no option", {"-ST"}, false, {}, {}, {"-ST: no such file"}},
        {"-st with more is a name", {"-st", "a.mp3"}, false, {}, {d + "/-st", d + "/a.mp3"}, {}},
        {"relative and absolute, in order",
         {"folder", QFile::encodeName(d + "/a.mp3"), "./a.mp3"},
         false,
         {},
         {d + "/folder", d + "/a.mp3", d + "/a.mp3"},
         {}},
        {"lists by their ending, any case",
         {"Road Trip.abp", "CAPS.ABP", "a.mp3"},
         false,
         {d + "/Road Trip.abp", d + "/CAPS.ABP"},
         {d + "/a.mp3"},
         {}},
        {"-- ends the options", {"--", "-st"}, false, {}, {d + "/-st"}, {}},
        {"missing, fifo, empty and control characters are reported",
         {"gone.mp3", "pipe.mp3", "", "bad\x1b[2J.mp3"},
         false,
         {},
         {},
         {"gone.mp3: no such file or folder; ignored", "pipe.mp3: not a file or folder",
          "empty argument", "bad\\x1b[2J.mp3: no such file"}},
        {"a name that is not UTF-8 is reported, not changed",
         {latin1Name},
         false,
         {},
         {},
         {"caf\\xe9.mp3: the name is not valid UTF-8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramArguments parsed = ParseProgramArguments(c.arguments, cwd);
        EXPECT_EQ(parsed.hidden, c.hidden);
        EXPECT_EQ(parsed.listFiles, c.lists);
        EXPECT_EQ(parsed.tracks, c.tracks);
        ASSERT_EQ(parsed.ignored.size(), c.ignoredContains.size()) << parsed.ignored.join('\n');
        for (int i = 0; i < c.ignoredContains.size(); ++i) {
            EXPECT_TRUE(parsed.ignored[i].contains(c.ignoredContains[i])) << parsed.ignored[i];
            EXPECT_FALSE(parsed.ignored[i].contains(QChar(0x1b))) << parsed.ignored[i];
        }
    }
    // QTemporaryDir cannot remove a name it cannot decode.
    ::unlink((QFile::encodeName(d) + "/" + latin1Name).constData());
}

TEST(ProgramArgumentsTest, FoldersGiveTheirAudioFilesInNameOrderWithoutFollowingLinks) {
    QTemporaryDir dir;
    const QString d = dir.path();
    for (const char* name : {"f/b.mp3", "f/A.WAV", "f/c.ogg", "f/notes.txt", "f/sub/x.ape",
                             "f/sub/y.wma", "f/.hidden/z.mp3", "single.txt"}) {
        writeFile(d + "/" + name, "x");
    }
    ASSERT_TRUE(QFile::link(d + "/f", d + "/f/sub/loop"));
    EXPECT_EQ(app::ExpandFolders({d + "/f", d + "/single.txt"}),
              (QStringList{d + "/f/A.WAV", d + "/f/b.mp3", d + "/f/c.ogg", d + "/f/sub/x.ape",
                           d + "/f/sub/y.wma", d + "/single.txt"}));
}

// The files and lists of a command line reach the list as the Open command
// and the Add command would bring them: the same rows, cell by cell.
TEST(CommandLineListTest, FilesFoldersAndListsFillTheListAsOpenAndAddWould) {
    test::ScopedProgramHome home;
    const settings::Options saved = settings::ProgramOptions;
    const QString d = home.scratch();
    const QString a = makeAudio(d + "/a.mp3", "-c:a libmp3lame -b:a 64k -metadata title=A");
    const QString one = makeAudio(d + "/folder/1.wav");
    const QString two = makeAudio(d + "/folder/deep/2.mp3", "-c:a libmp3lame -b:a 32k");
    const QString listed = makeAudio(d + "/listed.ogg", "-c:a libvorbis");
    const QString list = writeFile(d + "/Road Trip.abp", (listed + "\r\n").toUtf8());
    const platform::ScopedMessageScript noBoxes([](const platform::MessageRequest& request) {
        ADD_FAILURE() << "unexpected message: " << request.text;
        return platform::MessageAnswer::Ok;
    });

    QList<QStringList> fromCommandLine;
    {
        app::frmMain window;
        const ProgramArguments parsed =
            ParseProgramArguments({"a.mp3", "folder", "Road Trip.abp"}, QFile::encodeName(d));
        ASSERT_TRUE(parsed.ignored.isEmpty()) << parsed.ignored.join('\n');
        window.OpenFromOutside(parsed.listFiles, parsed.tracks);
        fromCommandLine = allRows(window.Tracks());
        window.close();
    }
    QList<QStringList> fromCommands;
    {
        app::frmMain window;
        settings::ProgramOptions.CloseAddWindowAfterAddingFiles = true;
        settings::ProgramOptions.UseProgramBrowser = false;
        QList<QStringList> answers{{list}, {a, one, two}};
        const platform::ScopedFileDialogScript script(
            [&](const platform::FileDialogRequest&) { return answers.takeFirst(); });
        window.Action(app::MainCommand::OpenList)->trigger();
        window.Action(app::MainCommand::Add)->trigger();
        fromCommands = allRows(window.Tracks());
        window.close();
    }
    settings::ProgramOptions = saved;
    ASSERT_EQ(fromCommandLine.size(), 4);
    EXPECT_EQ(fromCommandLine, fromCommands);
    EXPECT_EQ(fromCommandLine[0][static_cast<int>(tracks::TrackColumn::Location)], listed);
    EXPECT_EQ(fromCommandLine[3][static_cast<int>(tracks::TrackColumn::Location)], two);
}

// Where a folder's permissions would let another user reach the socket, the
// peer check still keeps them out; this user's request is taken.
TEST(RunningCopyServerTest, OnlyThisUsersRequestsAreTaken) {
    VANTREL_REQUIRE(::geteuid() == 0, "forking a process of another user needs root");
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString socketPath = dir.path() + "/vantrel.socket";
    app::RunningCopyServer server;
    QList<HandOver> received;
    QObject::connect(&server, &app::RunningCopyServer::received,
                     [&](const HandOver& request) { received << request; });
    ASSERT_TRUE(server.listen(socketPath)) << server.errorString();
    // The socket file is the owner's alone; opened up here on purpose.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(socketPath).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);
    ASSERT_EQ(::chmod(QFile::encodeName(socketPath).constData(), 0777), 0);

    const HandOver request{{}, {"/music/not-yours.mp3"}};
    const QByteArray bytes = app::EncodeHandOver(request);
    const QByteArray path = QFile::encodeName(socketPath);
    const int outcome = asAnotherUser([&] { return connectAndSend(path, bytes); });
    EXPECT_NE(outcome, 2) << "another user's request was confirmed";
    EXPECT_NE(outcome, -1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.refusedPeers() > 0; }, 10000));
    EXPECT_EQ(server.refusedPeers(), 1);
    EXPECT_TRUE(received.isEmpty());

    bool delivered = false;
    std::thread client([&] { delivered = app::HandOverToRunningCopy(socketPath, request, 20000); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 20000));
    client.join();
    EXPECT_TRUE(delivered);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0], request);
}

// A request that is not ours (a wrong magic, a length beyond any command
// line) is dropped without an answer, and the server goes on serving.
TEST(RunningCopyServerTest, MalformedRequestsAreDroppedUnanswered) {
    QTemporaryDir dir;
    const QString socketPath = dir.path() + "/vantrel.socket";
    app::RunningCopyServer server;
    int received = 0;
    QObject::connect(&server, &app::RunningCopyServer::received, [&] { ++received; });
    ASSERT_TRUE(server.listen(socketPath)) << server.errorString();
    QByteArray wrongMagic = app::EncodeHandOver({{}, {"/a.mp3"}});
    wrongMagic[5] = 'X';
    const QByteArray tooLong("\x7f\xff\xff\xff", 4);
    for (const QByteArray& bytes : {wrongMagic, tooLong}) {
        std::atomic<int> outcome = -1;
        std::thread client([&] { outcome = connectAndSend(QFile::encodeName(socketPath), bytes); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome != -1; }, 10000));
        client.join();
        EXPECT_EQ(outcome.load(), 1);
    }
    EXPECT_EQ(received, 0);
    bool delivered = false;
    std::thread client([&] {
        delivered = app::HandOverToRunningCopy(socketPath, {{"/l.abp"}, {}}, 20000);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return received == 1; }, 20000));
    client.join();
    EXPECT_TRUE(delivered);
}
