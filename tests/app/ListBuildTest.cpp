/*
 * Tests building, saving and opening the tracks list from end to end, using real audio files made
 * by ffmpeg (and once by lame). Files go in through frmStat::AddToDataBurnList, tracks::AddTracks
 * or the main window's own commands, and the resulting TracksModel rows are read back one column
 * at a time. Each case gets a private program home and scratch folder from the ListBuild fixture,
 * which also puts settings::ProgramOptions back afterwards, so a case may change options freely.
 * Message boxes and file dialogs never appear: Messages and ScopedFileDialogScript record each
 * request and answer it, so a case can check both the question asked and what each answer does.
 * Audio is generated once per process and copied for each use, so cases may rename, replace or
 * delete their copies.
 */
#include "FakeDiscWriters.h"
#include "TestEnvironment.h"
#include "app/frmFileRename.h"
#include "app/frmMain.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "platform/FileDialogs.h"
#include "platform/Identity.h"
#include "platform/MessageBoxes.h"
#include "platform/ProgramHome.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "tracks/DefaultFormat.h"
#include "tracks/Functions.h"
#include "tracks/NewTrack.h"
#include "tracks/TrackAdding.h"
#include "tracks/TrackSettingsFile.h"
#include "tracks/TracksListFile.h"
#include "ui/TracksListWindow.h"
#include "ui/frmStat.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <utility>

#include <sys/stat.h>

using namespace vantrel;
using platform::MessageAnswer;
using platform::MessageRequest;
using test::readFile;
using test::writeFile;
using tracks::TrackColumn;

namespace {

// Audio made once per test process by the ffmpeg program and copied for
// each use.
enum class Audio { Wav2s, Mp3Tagged2s, Mp3Of61s, Wav70s, WavShort };

// Generates the file for kind the first time it is asked for and caches its path by enum value;
// later calls return the same file without running ffmpeg. The store directory and the cache are
// function statics, so the files last for the whole process.
QString makeTemplate(Audio kind) {
    static QTemporaryDir store;
    static QHash<int, QString> made;
    const int key = static_cast<int>(kind);
    if (made.contains(key)) {
        return made.value(key);
    }
    // Common to all kinds: no reading from stdin, errors only, and lavfi, so the input is a
    // generated signal rather than a file.
    QStringList args{"-nostdin", "-v", "error", "-f", "lavfi"};
    QString out;
    switch (kind) {
    // A mono 440 Hz sine lasting 2 s; cases expect a TimeLength of 0:00:02 and 4 s in total for
    // two such tracks.
    case Audio::Wav2s:
        out = store.filePath("2s.wav");
        args << "-i"
             << "sine=frequency=440:sample_rate=22050:duration=2"
             << "-ac"
             << "1";
        break;
    // The same tone as a 64 kb/s MP3 with title, artist and album tags, which the rows read back
    // as Song, Band and Record.
    case Audio::Mp3Tagged2s:
        out = store.filePath("2s.mp3");
        args << "-i"
             << "sine=frequency=440:sample_rate=22050:duration=2"
             << "-ac"
             << "1"
             << "-c:a"
             << "libmp3lame"
             << "-b:a"
             << "64k"
             << "-metadata"
             << "title=Song"
             << "-metadata"
             << "artist=Band"
             << "-metadata"
             << "album=Record";
        break;
    // 61 s of silence at 32 kb/s; when it replaces the 2 s MP3 next to the 70 s WAV, the list
    // totals 70 + 61 = 131 s.
    case Audio::Mp3Of61s:
        out = store.filePath("61s.mp3");
        args << "-i"
             << "anullsrc=r=22050:cl=mono"
             << "-t"
             << "61"
             << "-c:a"
             << "libmp3lame"
             << "-b:a"
             << "32k";
        break;
    // 70 s of unsigned 8-bit mono at 8 kHz: 8000 × 1 byte × 70 s = 560000 bytes of samples, the
    // largest file in MoveAndHeaderSorting.
    case Audio::Wav70s:
        out = store.filePath("70s.wav");
        args << "-i"
             << "anullsrc=r=8000:cl=mono"
             << "-t"
             << "70"
             << "-c:a"
             << "pcm_u8";
        break;
    // 0.4 s, under a second: it must still be added and not skipped as a zero-second file.
    case Audio::WavShort:
        out = store.filePath("short.wav");
        args << "-i"
             << "sine=frequency=440:sample_rate=8000:duration=0.4";
        break;
    }
    // -y overwrites. On failure the path is still cached and returned, so the copy in audio()
    // fails visibly too.
    args << "-y" << out;
    EXPECT_EQ(test::runProgram("ffmpeg", args), 0) << "ffmpeg failed for " << out;
    made.insert(key, out);
    return out;
}

QString audio(Audio kind, const QString& path) {
    // Creates the target folder and removes any old file first, because QFile::copy does not
    // overwrite; returns path so it can be used inline in lists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(makeTemplate(kind), path)) << path;
    return path;
}

QStringList column(const tracks::TracksModel& tracks, TrackColumn c) {
    QStringList out;
    // TracksModel rows run from 1 to Rows(), so the loop is inclusive; the result has one entry
    // per row, in display order.
    for (int row = 1; row <= tracks.Rows(); ++row) {
        out << tracks.CellText(row, c);
    }
    return out;
}

// Runs the event loop until `done` holds or a generous limit passes.
template <typename Condition> bool waitFor(Condition done, int limitMs = 60000) {
    QElapsedTimer clock;
    clock.start();
    // Processes events in slices of up to 50 ms; done is checked once more after the loop, so a
    // condition that turns true at the deadline still counts.
    while (!done() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

// Every message box is recorded and answered with `answer`.
struct Messages {
    // In call order; cases check how many there were and each one's title, text, buttons or icon.
    QList<MessageRequest> asked;
    MessageAnswer answer = MessageAnswer::Ok;
    // answer is read at each call, so setting it after construction takes effect; the script stays
    // active only while this object lives, so a Messages made in a scope covers only the boxes
    // raised in that scope.
    platform::ScopedMessageScript script{[this](const MessageRequest& request) {
        asked << request;
        return answer;
    }};
};

// A private program home and settings store per case; the options are put
// back afterwards.
class ListBuild : public ::testing::Test {
protected:
    // A path inside the case's own scratch folder from ScopedProgramHome.
    QString file(const QString& name) const { return home.scratch() + "/" + name; }
    // Puts back the options copied when the fixture was built, before the test body changed any of
    // them.
    void TearDown() override { settings::ProgramOptions = m_saved; }

    test::ScopedProgramHome home;

private:
    settings::Options m_saved = settings::ProgramOptions;
};

} // namespace

TEST_F(ListBuild, NewRowsCarryTheTrackDefaults) {
    // Tag copying for MP3 on and MP3 conversion off, so only the MP3 row takes its tags from its
    // source (COL_TAG_FROM_SOURCE true on row 1, false on row 2).
    settings::ProgramOptions.DefaultMp3CopyTags = true;
    settings::ProgramOptions.ConvertMp3AsWell = false;
    const QString mp3 = audio(Audio::Mp3Tagged2s, file("song.mp3"));
    const QString wav = audio(Audio::Wav2s, file("tone.wav"));
    tracks::TracksModel tracks;
    tracks::frmStat adding;
    // Returns only after the whole run and closes the window, so the rows can be checked straight
    // away and isVisible() is false.
    adding.AddToDataBurnList({mp3, wav}, tracks, nullptr);
    ASSERT_EQ(tracks.Rows(), 2);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::FileName), "song.mp3");
    EXPECT_EQ(tracks.Cell(1, TrackColumn::COL_LEN_BYTES).toLongLong(), QFileInfo(mp3).size());
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Size), tracks::SizeText(QFileInfo(mp3).size()));
    EXPECT_EQ(tracks.CellText(1, TrackColumn::TimeLength), "0:00:02");
    EXPECT_EQ(tracks.Cell(1, TrackColumn::COL_PERCENT).toInt(), 2);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_TAG_TITLE), "Song");
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_TAG_ARTIST), "Band");
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_TAG_ALBUM), "Record");
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Location), mp3);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_FILE_AS_SOURCE), mp3);
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_DESTINATION_AS_SOURCE), "Flase");
    EXPECT_EQ(tracks.Cell(1, TrackColumn::COL_FILE_AS_TRACK), QVariant(false));
    EXPECT_EQ(tracks.Cell(1, TrackColumn::COL_FILE_AS_SELECTED), QVariant(false));
    EXPECT_EQ(tracks.CellText(1, TrackColumn::COL_FORMAT), tracks::DefaultFormatText());
    EXPECT_EQ(tracks.Cell(1, TrackColumn::COL_TAG_FROM_SOURCE), QVariant(true));
    EXPECT_EQ(tracks.Cell(2, TrackColumn::COL_TAG_FROM_SOURCE), QVariant(false));
    // The first added row ends up selected.
    EXPECT_EQ(tracks.SelectedRow(), 1);
    EXPECT_EQ(tracks.TotalSeconds(), 4);
    EXPECT_FALSE(adding.isVisible());
    // The label still shows the last path handled, the second file.
    EXPECT_EQ(adding.StatusLabel()->text(), "Adding " + wav);
}

TEST_F(ListBuild, DecodeFlagFollowsTheTypeAndConvertMp3AsWell) {
    const QString mp3 = audio(Audio::Mp3Tagged2s, file("a.mp3"));
    const QString upper = audio(Audio::Mp3Tagged2s, file("B.MP3"));
    const QString wav = audio(Audio::Wav2s, file("c.wav"));
    // A WAV named ".mp3" cannot go to an MP3 CD as it is: its content decides.
    const QString wavNamedMp3 = audio(Audio::Wav2s, file("d.mp3"));
    // One pass with each setting, each with its own model and adding window.
    for (const bool convertMp3 : {false, true}) {
        settings::ProgramOptions.ConvertMp3AsWell = convertMp3;
        tracks::TracksModel tracks;
        tracks::frmStat adding;
        adding.AddToDataBurnList({mp3, upper, wav, wavNamedMp3}, tracks, nullptr);
        ASSERT_EQ(tracks.Rows(), 4);
        const QString mp3Flag = convertMp3 ? "1" : "0";
        // The Info column holds the decode flag as text: MP3s, whatever the case of the extension,
        // get 0 unless ConvertMp3AsWell is on, while the WAV and the WAV named d.mp3 always get 1;
        // DecodeMark agrees each time.
        EXPECT_EQ(column(tracks, TrackColumn::Info), (QStringList{mp3Flag, mp3Flag, "1", "1"}));
        EXPECT_EQ(tracks.DecodeMark(1), convertMp3 ? 1 : 0);
        EXPECT_EQ(tracks.DecodeMark(2), convertMp3 ? 1 : 0);
        EXPECT_EQ(tracks.DecodeMark(3), 1);
        EXPECT_EQ(tracks.DecodeMark(4), 1);
    }
}

TEST_F(ListBuild, UnreadableEmptyAndZeroSecondFilesAreSkippedSilently) {
    Messages messages;
    // writeFile and audio return their paths, so the files are made as the list is built;
    // missing.mp3 is never created, and pipe.wav is only a name until mkfifo runs below.
    const QStringList paths{
        writeFile(file("garbage.ogg"), QByteArray(4096, 'x')),
        writeFile(file("empty.wav"), QByteArray()),
        audio(Audio::WavShort, file("short.wav")), // 0.4 s: a short sound is audio too
        file("missing.mp3"),
        file("pipe.wav"), // a FIFO: opening it would wait for a writer for ever
        audio(Audio::Wav2s, file("ok.wav")),
    };
    // The FIFO must exist before adding starts, or the case would test only a missing file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe.wav")).constData(), 0644), 0);
    tracks::TracksModel tracks;
    tracks::frmStat adding;
    adding.AddToDataBurnList(paths, tracks, nullptr);
    EXPECT_EQ(column(tracks, TrackColumn::FileName), (QStringList{"short.wav", "ok.wav"}));
    // Files left out raise no message box of any kind.
    EXPECT_TRUE(messages.asked.isEmpty());
    // Adding with nobody to ask (the terminal's way) leaves the pipe out too.
    struct NobodyToAsk : tracks::AddingQuestions {
        // Answers KeepBoth and never cancels, so AddTracks can run without any window.
        SameName AskSameName(const QString&) override { return SameName::KeepBoth; }
        bool Cancelled() override { return false; }
    } nobody;
    tracks::TracksModel quiet;
    const auto engine = engines::createTranscodeEngine();
    // The returned 0 matches the empty model: the FIFO is left out here too.
    EXPECT_EQ(tracks::AddTracks({file("pipe.wav")}, quiet, *engine, nobody), 0);
    EXPECT_EQ(quiet.Rows(), 0);
    // Shut down explicitly before the engine is destroyed, as frmStat does with its own engine
    // when it closes.
    engine->Shutdown();
}

TEST_F(ListBuild, DroppingAMixAddsTheSupportedFilesOnly) {
    app::frmMain window;
    window.show();
    // A folder whose name ends in .mp3 must not be taken for audio.
    QDir().mkpath(file("folder.mp3"));
    const QList<QUrl> dropped{
        QUrl::fromLocalFile(file("folder.mp3")),
        QUrl::fromLocalFile(audio(Audio::Mp3Tagged2s, file("one.mp3"))),
        QUrl::fromLocalFile(writeFile(file("notes.txt"), "not audio")),
        QUrl::fromLocalFile(audio(Audio::Mp3Tagged2s, file("two.mp3"))),
    };
    auto* panel = window.findChild<QFrame*>("picEmptyMsg");
    auto* hint = window.findChild<QLabel*>("lblEmptyListHint");
    ASSERT_TRUE(panel && hint);
    // The same drop goes to the list's viewport, the empty-list panel and its hint label; each
    // must accept it.
    for (QWidget* target :
         {window.Grid()->viewport(), static_cast<QWidget*>(panel), static_cast<QWidget*>(hint)}) {
        // Cleared first, so each drop is checked on its own.
        window.Tracks().Clear();
        QMimeData mime;
        mime.setUrls(dropped);
        // As from the desktop: the drag enters first, which makes the
        // widget the drop's target.
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        // The rows appear while the event loop runs after the drop event returns, so the test
        // waits for both of them.
        ASSERT_TRUE(waitFor([&] { return window.Tracks().Rows() == 2; }))
            << target->objectName().toStdString();
        EXPECT_EQ(column(window.Tracks(), TrackColumn::FileName),
                  (QStringList{"one.mp3", "two.mp3"}));
        // Waits until the main window is visible before the next drop.
        EXPECT_TRUE(waitFor([&] { return window.isVisible(); }));
    }
    // The first status panel counts the tracks: two after the last drop.
    EXPECT_EQ(window.StatusPanelText(1), "2 Tracks");
}

TEST_F(ListBuild, DuplicateNameAnswers) {
    const QString first = audio(Audio::Mp3Tagged2s, file("one/a.mp3"));
    const QString x = audio(Audio::Wav2s, file("x.wav"));
    const QString second = audio(Audio::Mp3Tagged2s, file("two/a.mp3"));
    const QString y = audio(Audio::Wav2s, file("y.wav"));
    struct Case {
        MessageAnswer answer;
        QStringList locations;
    };
    // Each pass first adds one/a.mp3 and x.wav, then two/a.mp3 and y.wav under a fresh Messages,
    // so only the question about a.mp3 is recorded. Yes drops the old a.mp3 and appends the new
    // one, No keeps the old one and skips the new, and Cancel stops before y.
    for (const Case& c :
         {Case{MessageAnswer::Yes, {x, second, y}}, Case{MessageAnswer::No, {first, x, y}},
          Case{MessageAnswer::Cancel, {first, x}}}) {
        tracks::TracksModel tracks;
        {
            tracks::frmStat adding;
            adding.AddToDataBurnList({first, x}, tracks, nullptr);
        }
        Messages messages;
        messages.answer = c.answer;
        tracks::frmStat adding;
        adding.AddToDataBurnList({second, y}, tracks, nullptr);
        EXPECT_EQ(column(tracks, TrackColumn::Location), c.locations);
        ASSERT_EQ(messages.asked.size(), 1);
        EXPECT_EQ(messages.asked[0].title, platform::kProductTitle);
        EXPECT_EQ(messages.asked[0].buttons, platform::MessageButtons::YesNoCancel);
        EXPECT_TRUE(messages.asked[0].text.startsWith(
            "The file a.mp3 is already existing in the tracks list."));
    }
}

// Yes to the same-name question must not cost the old track when the new
// file turns out to be unreadable: the list stays exactly as it was.
TEST_F(ListBuild, ReplacingWithAnUnreadableFileKeepsTheOldTrack) {
    const QString good = audio(Audio::Mp3Tagged2s, file("a/morning.mp3"));
    const QString other = audio(Audio::Wav2s, file("a/evening.wav"));
    // Same name as good but in another folder, with content that is no audio.
    const QString corrupt = writeFile(file("c/morning.mp3"), QByteArray(8192, '\x5a'));
    app::frmMain window;
    window.AddDroppedFiles({good, other});
    const QStringList before = column(window.Tracks(), TrackColumn::TimeLength);
    // The second panel shows the total time, which must not change.
    const QString totals = window.StatusPanelText(2);
    Messages messages;
    messages.answer = MessageAnswer::Yes;
    window.AddDroppedFiles({corrupt});
    ASSERT_EQ(messages.asked.size(), 1);
    EXPECT_TRUE(messages.asked[0].text.startsWith("The file morning.mp3 is already existing"));
    // Order, times and tags are all as before, although Yes was answered.
    EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), (QStringList{good, other}));
    EXPECT_EQ(column(window.Tracks(), TrackColumn::TimeLength), before);
    EXPECT_EQ(column(window.Tracks(), TrackColumn::COL_TAG_TITLE), (QStringList{"Song", ""}));
    EXPECT_EQ(window.StatusPanelText(2), totals);
}

TEST_F(ListBuild, TotalsAfterReplacingATrack) {
    app::frmMain window;
    const QString longWav = audio(Audio::Wav70s, file("b.wav"));
    window.AddDroppedFiles({longWav, audio(Audio::Mp3Tagged2s, file("one/a.mp3"))});
    // The panel begins with whole minutes: 70 + 2 = 72 s gives 1, and 70 + 61 = 131 s after the
    // replacement gives 2.
    EXPECT_TRUE(window.StatusPanelText(2).startsWith("1 ")); // 72 s
    Messages messages;
    messages.answer = MessageAnswer::Yes;
    const QString longer = audio(Audio::Mp3Of61s, file("two/a.mp3"));
    window.AddDroppedFiles({longer});
    EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), (QStringList{longWav, longer}));
    EXPECT_EQ(window.Tracks().TotalSeconds(), 131);
    EXPECT_TRUE(window.StatusPanelText(2).startsWith("2 "));
    EXPECT_EQ(window.StatusPanelText(1), "2 Tracks");
}

TEST_F(ListBuild, CancelOrCloseBoxKeepsTheRowsAddedSoFar) {
    QStringList paths;
    for (int i = 1; i <= 5; ++i) {
        paths << audio(Audio::Wav2s, file(QString("t%1.wav").arg(i)));
    }
    // Once with the Cancel button and once with the close box; per the window's own rules, both
    // set the adding-cancelled flag.
    for (const bool closeBox : {false, true}) {
        tracks::TracksModel tracks;
        tracks::frmStat adding;
        // pathDone(2) comes after the second file; the queued call runs when AddToDataBurnList
        // next lets the event loop run, so the third file is never added.
        QObject::connect(&adding, &tracks::frmStat::pathDone, [&](int number) {
            if (number == 2) {
                // Waits in the queue like a user's click, and acts between
                // two files.
                QMetaObject::invokeMethod(
                    &adding,
                    [&] {
                        if (closeBox) {
                            adding.close();
                        } else {
                            adding.CancelButton()->click();
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
        adding.AddToDataBurnList(paths, tracks, nullptr);
        EXPECT_EQ(tracks.Rows(), 2) << closeBox;
        // The bar still ends at 5, the number of paths, although only two were added.
        EXPECT_EQ(adding.ProgressBar()->value(), 5);
        // Two 2 s tracks: the totals are recomputed after a cancelled run too.
        EXPECT_EQ(tracks.TotalSeconds(), 4);
    }
}

// A file that is away while the list is saved (an unplugged stick, here a
// real rename) stays in the list and in the file, shown greyed with a
// tooltip; the auto-save after a toolbar command keeps it too.
TEST_F(ListBuild, SavingKeepsAnUnpluggedFileInTheListAndWritesCrLfLines) {
    app::frmMain window;
    const QString a = audio(Audio::Wav2s, file("a.wav"));
    const QString b = audio(Audio::Wav2s, file("b.wav"));
    const QString c = audio(Audio::Wav2s, file("c.wav"));
    window.AddDroppedFiles({a, b, c});
    ASSERT_EQ(window.Tracks().Rows(), 3);
    const QString away = file("stick-unplugged");
    // Moves b away, so it is missing when the list is saved.
    ASSERT_TRUE(QDir().rename(b, away));
    const QString list = file("list.abp");
    // The old content is longer than the new, so the exact check shows the file is replaced as a
    // whole, not written over the old bytes.
    writeFile(list, "old content that is longer than the new one and then some\r\n");
    window.SaveTask(list);
    // One path per line in list order, each ended by CR-LF, b included.
    EXPECT_EQ(readFile(list), (a + "\r\n" + b + "\r\n" + c + "\r\n").toUtf8());
    EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), (QStringList{a, b, c}));
    EXPECT_EQ(window.StatusPanelText(1), "3 Tracks");
    const QAbstractItemModel& model = window.Tracks();
    // Model rows and columns start at 0, so row 1 is b; its tooltip names the missing file.
    EXPECT_EQ(model.data(model.index(1, 0), Qt::ToolTipRole).toString(),
              "The file is missing: " + b);
    // A missing row's text is grey; a present row's ForegroundRole stays invalid, that is, the
    // default colour.
    EXPECT_EQ(model.data(model.index(1, 2), Qt::ForegroundRole).value<QColor>(),
              QColor(0x80, 0x80, 0x80));
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());
    // No temporary file is left beside the list and its settings.
    EXPECT_EQ(QDir(home.scratch()).entryList({"*.abp*"}, QDir::Files),
              (QStringList{"list.abp", "list.abp.tracks"}));

    // The auto-save after a toolbar command keeps it as well.
    settings::ProgramOptions.AutoSaveTracksList = true;
    // OnTop is triggered twice so it ends where it started; each trigger is a toolbar command and
    // is followed by the auto-save to tracks_tmp.
    window.Action(vantrel::app::MainCommand::OnTop)->trigger();
    window.Action(vantrel::app::MainCommand::OnTop)->trigger();
    EXPECT_EQ(readFile(platform::programFile("tracks_tmp")),
              (a + "\r\n" + b + "\r\n" + c + "\r\n").toUtf8());
    EXPECT_EQ(window.Tracks().Rows(), 3);

    // Plugged in again, it shows as any other track after the next save.
    ASSERT_TRUE(QDir().rename(away, b));
    window.SaveTask(list);
    // IsMissing counts from 1, so 2 is b; the save looked again and cleared the flag, and the
    // tooltip is back to the plain path.
    EXPECT_FALSE(window.Tracks().IsMissing(2));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::ToolTipRole).toString(), b);
    settings::ProgramOptions.AutoSaveTracksList = false;
}

// What the track properties change (decode flag, MP3 format, tags) comes
// back with the list: from a saved list and from the auto-saved one a crash
// leaves. The list file stays one path per line.
TEST_F(ListBuild, PerTrackSettingsComeBackWithTheSavedAndTheAutoSavedList) {
    const QString a = audio(Audio::Wav2s, file("a.wav"));
    const QString b = audio(Audio::Mp3Tagged2s, file("b.mp3"));
    const QString list = file("party.abp");
    // Sets values unlike the defaults on both rows, among them a comment with a line break, a
    // backslash and an equals sign, and a title with non-ASCII text, so the encoding of each is
    // tested.
    const auto change = [](tracks::TracksModel& tracks) {
        tracks.SetCell(1, TrackColumn::Info, "0");
        // The Info text and DecodeMark are changed together so that they agree.
        tracks.SetDecodeMark(1, 0);
        tracks.SetCell(1, TrackColumn::COL_TAG_COMMENT, "two\nlines \\ and=sign");
        tracks.SetCell(2, TrackColumn::Info, "1");
        tracks.SetDecodeMark(2, 1);
        tracks.SetCell(2, TrackColumn::COL_FORMAT, "256;2;0;1;1;0;4;320");
        tracks.SetCell(2, TrackColumn::COL_TAG_TITLE, QString::fromUtf8("T\xC3\xADtulo"));
        tracks.SetCell(2, TrackColumn::COL_TAG_GEN, "Hip-Hop");
        tracks.SetCell(2, TrackColumn::COL_TAG_FROM_SOURCE, false);
    };
    // Taken from the window just after the change; every later load is compared with it.
    QList<tracks::TrackSettings> expected;
    // Auto-save on in the store, as the next start reads it.
    settings::ensureApplicationKeys();
    settings::RegistryRoutines key;
    key.KeyRoot = settings::applicationKeyRoot();
    key.Subkey = "General";
    // Written to the settings store before any window exists, because a window reads the option
    // when it starts.
    ASSERT_TRUE(key.SetRegistryValue("chkAutoSaveTraksList", "1", 1));
    {
        app::frmMain window;
        ASSERT_TRUE(settings::ProgramOptions.AutoSaveTracksList);
        window.AddDroppedFiles({a, b});
        ASSERT_EQ(window.Tracks().Rows(), 2);
        change(window.Tracks());
        for (int row = 1; row <= 2; ++row) {
            expected << tracks::TrackSettingsOf(window.Tracks(), row);
        }
        // Writes the list and its .tracks companion.
        ASSERT_TRUE(window.SaveTask(list));
        window.Action(vantrel::app::MainCommand::OnTop)->trigger(); // the auto-save after a command
        window.Action(vantrel::app::MainCommand::OnTop)->trigger();
        // The list itself stays plain paths; the per-track settings go only to list + ".tracks".
        EXPECT_EQ(readFile(list), (a + "\r\n" + b + "\r\n").toUtf8());
        EXPECT_TRUE(QFileInfo::exists(list + ".tracks"));
        // A crash: the window goes without its shutdown.
        QFile::copy(platform::programFile("tracks_tmp"), file("kept_tmp"));
        QFile::copy(platform::programFile("tracks_tmp.tracks"), file("kept_tmp.tracks"));
    }
    // With the window gone, the kept copies are put back, as if the program had crashed.
    QFile::remove(platform::programFile("tracks_tmp"));
    QFile::remove(platform::programFile("tracks_tmp.tracks"));
    ASSERT_TRUE(QFile::copy(file("kept_tmp"), platform::programFile("tracks_tmp")));
    ASSERT_TRUE(QFile::copy(file("kept_tmp.tracks"), platform::programFile("tracks_tmp.tracks")));

    const auto settingsOf = [](const tracks::TracksModel& tracks) {
        QList<tracks::TrackSettings> out;
        for (int row = 1; row <= tracks.Rows(); ++row) {
            out << tracks::TrackSettingsOf(tracks, row);
        }
        return out;
    };
    {
        SCOPED_TRACE("tracks_tmp at the next start");
        // Loads tracks_tmp and its companion at start, since auto-save is on.
        app::frmMain window;
        EXPECT_EQ(settingsOf(window.Tracks()), expected);
        EXPECT_EQ(window.Tracks().DecodeMark(1), 0);
        EXPECT_EQ(window.Tracks().DecodeMark(2), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(platform::programFile("tracks_tmp.tracks")))
        << "a clean exit leaves no companion behind";
    // Auto-save off, so the windows below start empty and only OpenTask loads.
    ASSERT_TRUE(key.SetRegistryValue("chkAutoSaveTraksList", "0", 1));
    {
        SCOPED_TRACE("the saved list");
        app::frmMain window;
        ASSERT_TRUE(window.OpenTask(list));
        EXPECT_EQ(settingsOf(window.Tracks()), expected);
    }
    {
        SCOPED_TRACE("a list edited by hand: the companion disagrees and is ignored");
        // b first now: the companion, which lists a first, no longer matches and is ignored, so
        // the rows take their values from the files: b's own tag title Song, and Info 1 for the
        // WAV a.
        writeFile(list, (b + "\r\n" + a + "\r\n").toUtf8());
        app::frmMain window;
        ASSERT_TRUE(window.OpenTask(list));
        EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), (QStringList{b, a}));
        EXPECT_EQ(column(window.Tracks(), TrackColumn::COL_TAG_TITLE), (QStringList{"Song", ""}));
        EXPECT_EQ(window.Tracks().CellText(2, TrackColumn::Info), "1");
    }
    {
        SCOPED_TRACE("a list of the previous version, without companion");
        // Without a companion the list still opens from the paths alone.
        QFile::remove(list + ".tracks");
        app::frmMain window;
        ASSERT_TRUE(window.OpenTask(list));
        EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), (QStringList{b, a}));
    }
}

// The companion's text: values with line breaks, backslashes and "=" come
// back whole; what is no companion is refused rather than half read.
TEST(TrackSettingsFile, ReadsBackWhatItWritesAndRefusesWhatIsNoCompanion) {
    tracks::TrackSettings one;
    one.source = "/music/a b.wav";
    one.decode = true;
    one.format = "128;1;0";
    // A real CR-LF, a literal backslash and n, and an equals sign in one value.
    one.comment = "line 1\r\nline 2 \\n not a break = still text";
    one.genre = "Rock";
    tracks::TrackSettings two;
    two.source = "/music/\xC3\xA9.mp3";
    two.tagsFromSource = true;
    const QByteArray bytes = tracks::TrackSettingsContents({one, two});
    EXPECT_TRUE(
        bytes.startsWith("VANTREL TRACK SETTINGS 1\r\n[track]\r\nsource=/music/a b.wav\r\n"));
    // One header line and twelve lines per track: the line break inside the comment is escaped,
    // not written out.
    EXPECT_EQ(bytes.count('\n'), 1 + 2 * 12);
    EXPECT_EQ(tracks::ParseTrackSettings(bytes), (QList<tracks::TrackSettings>{one, two}));
    QByteArray lf = bytes;
    // LF-only line ends read the same.
    lf.replace("\r\n", "\n");
    EXPECT_EQ(tracks::ParseTrackSettings(lf), (QList<tracks::TrackSettings>{one, two}));
    tracks::TrackSettings onlySource;
    onlySource.source = "/x";
    // A comment line is skipped, a track may give only its source, and an unknown key is ignored.
    EXPECT_EQ(tracks::ParseTrackSettings("VANTREL TRACK SETTINGS 1\r\n# note\r\n[track]\r\n"
                                         "source=/x\r\nlater=key\r\n"),
              (QList<tracks::TrackSettings>{onlySource}));
    // Refused: empty input, a list file's content, another header version, a key outside any
    // [track] section, and a track without a source.
    for (const char* bad : {"", "/music/a.wav\r\n", "VANTREL TRACK SETTINGS 2\r\n",
                            "VANTREL TRACK SETTINGS 1\r\nsource=/x\r\n",
                            "VANTREL TRACK SETTINGS 1\r\n[track]\r\ndecode=1\r\n"}) {
        // No value means refused as a whole, not read as an empty list.
        EXPECT_FALSE(tracks::ParseTrackSettings(bad).has_value()) << bad;
    }
}

// Exit with a list that was changed since it was last saved asks Save /
// Discard / Cancel; Cancel keeps the program, Save writes the list first.
TEST_F(ListBuild, ExitWithAnUnsavedListAsksSaveDiscardOrCancel) {
    const QString a = audio(Audio::Wav2s, file("a.wav"));
    const QString saved = file("exit.abp");
    struct Case {
        const char* name;
        MessageAnswer answer;
        bool closes;
    };
    // Cancel keeps the window open and writes nothing; No closes without saving; Yes saves through
    // the scripted file dialog and then closes.
    for (const Case& c :
         {Case{"Cancel", MessageAnswer::Cancel, false}, Case{"Discard", MessageAnswer::No, true},
          Case{"Save", MessageAnswer::Yes, true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(saved);
        app::frmMain window;
        window.show();
        window.AddDroppedFiles({a});
        Messages messages;
        messages.answer = c.answer;
        const platform::ScopedFileDialogScript dialog(
            [&](const platform::FileDialogRequest&) { return QStringList{saved}; });
        window.MenuItem("Exit")->trigger();
        ASSERT_EQ(messages.asked.size(), 1);
        EXPECT_EQ(messages.asked[0].text, app::frmMain::UnsavedListText());
        EXPECT_EQ(messages.asked[0].buttons, platform::MessageButtons::YesNoCancel);
        EXPECT_EQ(messages.asked[0].icon, platform::MessageIcon::Question);
        EXPECT_EQ(window.isVisible(), !c.closes);
        EXPECT_EQ(QFileInfo::exists(saved), c.answer == MessageAnswer::Yes);
    }
    // Saved, or as opened: Exit asks nothing.
    app::frmMain window;
    window.show();
    ASSERT_TRUE(window.OpenTask(saved));
    Messages messages;
    const platform::ScopedFileDialogScript dialog(
        [&](const platform::FileDialogRequest&) { return QStringList{saved}; });
    // Saving a list that was just opened clears the unsaved state.
    window.Action(vantrel::app::MainCommand::SaveList)->trigger();
    EXPECT_FALSE(window.HasUnsavedList());
    // Any cell change marks the list unsaved again; saving clears it, so Exit then asks nothing.
    window.Tracks().SetCell(1, TrackColumn::COL_TAG_ARTIST, "changed");
    EXPECT_TRUE(window.HasUnsavedList());
    window.Action(vantrel::app::MainCommand::SaveList)->trigger();
    window.MenuItem("Exit")->trigger();
    EXPECT_TRUE(messages.asked.isEmpty());
    EXPECT_FALSE(window.isVisible());
}

// lame writes its comment as a COMM frame whose empty UTF-16 description
// has no byte-order mark, which FFmpeg drops: the list reads it with the
// program's own ID3 code, and so shows it and passes it on.
TEST_F(ListBuild, ACommentWrittenByLameReachesTheList) {
    const QString wav = audio(Audio::Wav2s, file("plain.wav"));
    const QString mp3 = file("lame.mp3");
    // lame must be installed: its ID3v2 comment frame is the point of the case.
    ASSERT_EQ(
        test::runProgram("lame", {"--quiet", "--add-id3v2", "--tt", "Title", "--ta", "Band", "--tc",
                                  "from lame", "--tg", "Rock", "--tn", "7", wav, mp3}),
        0)
        << "lame is needed to make the file";
    app::frmMain window;
    window.AddDroppedFiles({mp3});
    ASSERT_EQ(window.Tracks().Rows(), 1);
    EXPECT_EQ(window.Tracks().CellText(1, TrackColumn::COL_TAG_COMMENT), "from lame");
    EXPECT_EQ(window.Tracks().CellText(1, TrackColumn::COL_TAG_TITLE), "Title");
    EXPECT_EQ(window.Tracks().CellText(1, TrackColumn::COL_TAG_ARTIST), "Band");
    EXPECT_EQ(window.Tracks().CellText(1, TrackColumn::COL_TAG_GEN), "Rock");
    // The track number comes from --tn.
    EXPECT_EQ(window.Tracks().CellText(1, TrackColumn::COL_TAG_TRACK), "7");
}

TEST_F(ListBuild, SaveCommandAppendsTheExtensionUnlessItEndsInLowerCaseAbp) {
    app::frmMain window;
    int asked = 0;
    QString chosen;
    const platform::ScopedFileDialogScript script([&](const platform::FileDialogRequest& r) {
        ++asked;
        EXPECT_EQ(r.title, "Save Tracks List");
        EXPECT_EQ(r.filters.value(0).description, " (*.abp)");
        return QStringList{chosen};
    });
    // With no rows the command opens no dialog at all.
    window.Action(vantrel::app::MainCommand::SaveList)->trigger(); // an empty list is not saved
    EXPECT_EQ(asked, 0);
    const QString wav = audio(Audio::Wav2s, file("a.wav"));
    window.AddDroppedFiles({wav});
    // Without an extension .abp is added; .abp is kept; upper-case .ABP does not count, so .abp is
    // still appended.
    for (const auto& [name, written] : {std::pair<QString, QString>{"list", "list.abp"},
                                        {"mine.abp", "mine.abp"},
                                        {"CAPS.ABP", "CAPS.ABP.abp"}}) {
        chosen = file(name);
        window.Action(vantrel::app::MainCommand::SaveList)->trigger();
        EXPECT_EQ(readFile(file(written)), (wav + "\r\n").toUtf8()) << name;
    }
    // Only CAPS.ABP.abp was written, never CAPS.ABP itself.
    EXPECT_FALSE(QFileInfo::exists(file("CAPS.ABP")));

    // A name the dialog did not ask about is not replaced without asking.
    for (const MessageAnswer answer : {MessageAnswer::No, MessageAnswer::Yes}) {
        // old is chosen without an extension, so old.abp was never confirmed in the dialog: a
        // YesNo question decides whether it is replaced.
        writeFile(file("old.abp"), "keep");
        Messages messages;
        messages.answer = answer;
        chosen = file("old");
        window.Action(vantrel::app::MainCommand::SaveList)->trigger();
        ASSERT_EQ(messages.asked.size(), 1);
        EXPECT_EQ(messages.asked[0].buttons, platform::MessageButtons::YesNo);
        EXPECT_EQ(readFile(file("old.abp")),
                  answer == MessageAnswer::Yes ? (wav + "\r\n").toUtf8() : QByteArray("keep"));
    }
}

TEST_F(ListBuild, OpeningAskAboutMissingFilesOkGoesOnCancelStops) {
    const QString a = audio(Audio::Wav2s, file("a.wav"));
    const QString c = audio(Audio::Wav2s, file("c.wav"));
    const QString missing = file("gone.wav");
    // The middle line names a file that does not exist.
    const QString list =
        writeFile(file("l.abp"), (a + "\r\n" + missing + "\r\n" + c + "\r\n").toUtf8());
    // Ok skips the missing file and goes on to c; Cancel stops reading there and keeps only a.
    for (const auto& [answer, expected] :
         {std::pair<MessageAnswer, QStringList>{MessageAnswer::Ok, {a, c}},
          {MessageAnswer::Cancel, {a}}}) {
        app::frmMain window;
        // Each window first holds before.wav; it is gone afterwards, so opening replaces the list
        // rather than adding to it.
        window.AddDroppedFiles({audio(Audio::Wav2s, file("before.wav"))});
        Messages messages;
        messages.answer = answer;
        window.OpenTask(list);
        EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), expected);
        ASSERT_EQ(messages.asked.size(), 1);
        EXPECT_EQ(messages.asked[0].title, "Vantrel - 2.0");
        EXPECT_EQ(messages.asked[0].text, "The file '" + missing + "' does not exist.");
        EXPECT_EQ(messages.asked[0].buttons, platform::MessageButtons::OkCancel);
    }
}

// Empty lines are no tracks: skipped without a word wherever they stand.
// Only an empty file leaves the list empty.
TEST_F(ListBuild, OpeningSkipsEmptyLinesWhereverTheyAre) {
    const QString a = audio(Audio::Wav2s, file("a.wav"));
    const QString c = audio(Audio::Wav2s, file("c.wav"));
    const QByteArray A = a.toUtf8();
    const QByteArray C = c.toUtf8();
    // Blank lines before, between and after the paths, with CR-LF or LF, give no rows and no
    // message; an empty file and a file of blank lines both leave the list empty.
    for (const auto& [content, expected] :
         {std::pair<QByteArray, QStringList>{A + "\r\n\r\n", {a}},
          {A + "\n\n", {a}},
          {"\r\n\r\n" + A + "\r\n\r\n\r\n" + C + "\r\n\r\n", {a, c}},
          {"\n" + A + "\n\n" + C, {a, c}},
          {QByteArray(), {}},
          {"\r\n\r\n", {}}}) {
        app::frmMain window;
        window.AddDroppedFiles({audio(Audio::Wav2s, file("before.wav"))});
        ASSERT_EQ(window.Tracks().Rows(), 1);
        Messages messages;
        window.OpenTask(writeFile(file("l.abp"), content));
        EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), expected)
            << content.toStdString();
        EXPECT_TRUE(messages.asked.isEmpty()) << content.toStdString();
        // One track reads "1 Track", any other count "Tracks".
        EXPECT_EQ(window.StatusPanelText(1),
                  QString::number(expected.size()) + (expected.size() == 1 ? " Track" : " Tracks"));
    }
    // A file that cannot be read leaves the list alone.
    app::frmMain window;
    window.AddDroppedFiles({a});
    // A file that does not exist leaves the existing row in place.
    window.OpenTask(file("no-such.abp"));
    EXPECT_EQ(window.Tracks().Rows(), 1);
}

// A picture, an audio file, binary or plain text opened as a list: one
// message, and the list the user had stays as it was.
TEST_F(ListBuild, OpeningAFileThatIsNoListRefusesItOnceAndKeepsTheList) {
    const QString a = audio(Audio::Wav2s, file("a.wav"));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += QByteArray(64, '\0') + "IHDR" + QByteArray(200, '\x7f');
    QByteArray words;
    // 45 lines of prose ended by CR-LF, none of them a full path.
    for (int i = 0; i < 45; ++i) {
        words += "line " + QByteArray::number(i) + " of some notes, not a path\r\n";
    }
    QByteArray noNul;
    // 2999 bytes cycling through the values 1 to 255, so it holds no NUL byte.
    for (int i = 1; i < 3000; ++i) {
        noNul += static_cast<char>(i % 255 + 1);
    }
    const QList<std::pair<const char*, QString>> files{
        {"picture", writeFile(file("cover.abp"), png)},
        {"audio", audio(Audio::Mp3Tagged2s, file("song.abp"))},
        {"notes", writeFile(file("notes.abp"), words)},
        {"binary without NUL", writeFile(file("noise.abp"), noNul)},
        // A relative name is no full path either.
        {"names", writeFile(file("names.abp"), "a.wav\r\nb.wav\r\n")},
    };
    // Each case opens into a window that holds a.wav, and that row must survive.
    for (const auto& [what, path] : files) {
        app::frmMain window;
        window.AddDroppedFiles({a});
        Messages messages;
        window.OpenTask(path);
        EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), QStringList{a}) << what;
        ASSERT_EQ(messages.asked.size(), 1) << what;
        EXPECT_EQ(messages.asked[0].text,
                  "The file '" + path + "' is not a tracks list. The list was left as it is.");
        EXPECT_EQ(messages.asked[0].buttons, platform::MessageButtons::Ok);
        EXPECT_EQ(messages.asked[0].title, "Vantrel - 2.0");
    }
    // One line that could be a path makes it a list: the rest are asked about.
    const QString mixed = writeFile(file("mixed.abp"), (a + "\r\nnot a path\r\n").toUtf8());
    app::frmMain window;
    Messages messages;
    window.OpenTask(mixed);
    EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), QStringList{a});
    ASSERT_EQ(messages.asked.size(), 1);
    EXPECT_EQ(messages.asked[0].text, "The file 'not a path' does not exist.");
}

TEST_F(ListBuild, OpenCommandReadsLfAndLatin1AndAsksForTwins) {
    const QString a = audio(Audio::Wav2s, file("caf\u00e9.wav"));
    // The same path twice, with LF line ends and Latin-1 bytes, which must read back as the path.
    QByteArray latin1 = a.toLatin1() + "\n" + a.toLatin1() + "\n";
    const QString list = writeFile(file("l.abp"), latin1);
    app::frmMain window;
    const platform::ScopedFileDialogScript script([&](const platform::FileDialogRequest& r) {
        EXPECT_EQ(r.title, "Open Tracks List");
        return QStringList{list};
    });
    Messages messages;
    // No to the same-name question keeps only the first row.
    messages.answer = MessageAnswer::No;
    window.MenuItem("Opentrackslist")->trigger();
    EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), QStringList{a});
    ASSERT_EQ(messages.asked.size(), 1);
    EXPECT_EQ(messages.asked[0].buttons, platform::MessageButtons::YesNoCancel);
}

// A list file as the program has always written it (one full source path a
// line, UTF-8, CR-LF after every line, the list's order) opens as those
// tracks, and saving them gives the very same bytes, so lists move freely
// between this version and the ones before it, also after a burn.
TEST_F(ListBuild, AListFileOfTheOldFormatOpensAndSavesAsTheSameLines) {
    const QStringList sources{audio(Audio::Wav2s, file("b side.wav")),
                              audio(Audio::Mp3Tagged2s, file("\u00c5ngstr\u00f6m.mp3")),
                              audio(Audio::Wav2s, file("a.wav"))};
    // One UTF-8 path per line with CR-LF after each, the format described above.
    QByteArray fixture;
    for (const QString& source : sources) {
        fixture += source.toUtf8() + "\r\n";
    }
    const QString old = writeFile(file("old.abp"), fixture);
    tracks::TracksModel tracks;
    // No owner window is needed to open the list.
    tracks::OpenTracksList(tracks, old, nullptr);
    EXPECT_EQ(column(tracks, TrackColumn::Location), sources);
    EXPECT_EQ(column(tracks, TrackColumn::COL_FILE_AS_SOURCE), sources);
    const QString saved = file("saved.abp");
    ASSERT_TRUE(tracks::SaveTracksList(tracks, saved));
    EXPECT_EQ(readFile(saved), fixture);
    // A burn records decoded files beside the tracks; the list stays the sources.
    tracks.SetDecoded(tracks.IdOfRow(1), tracks::DecodedTrack{file("b side.wav.mp3"), {}, 1, {}});
    ASSERT_TRUE(tracks::SaveTracksList(tracks, saved));
    EXPECT_EQ(readFile(saved), fixture);
}

// The dialogs share one remembered path; none may offer a name its own
// filter does not list. Save starts with no name, in the remembered folder.
TEST_F(ListBuild, ListAndAddDialogsOfferOnlyTheirOwnNames) {
    const QString song = audio(Audio::Wav2s, file("music/morning.wav"));
    const QString list = writeFile(file("music/mylist.abp"), (song + "\r\n").toUtf8());
    app::frmMain window;
    // The add dialog closes after one pick, so each add command asks only once.
    settings::ProgramOptions.CloseAddWindowAfterAddingFiles = true;
    QList<platform::FileDialogRequest> seen;
    // Answers in order: add the song, cancel the save, open the list, cancel the add; an empty
    // answer stands for a cancelled dialog.
    QStringList answers{song, {}, list, {}};
    const platform::ScopedFileDialogScript script([&](const platform::FileDialogRequest& r) {
        seen << r;
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        return answer.isEmpty() ? QStringList{} : QStringList{answer};
    });
    window.MenuItem("RCEAdd")->trigger();
    window.MenuItem("Savetrackslist")->trigger();
    window.MenuItem("Opentrackslist")->trigger();
    window.MenuItem("RCEAdd")->trigger();
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[1].title, "Save Tracks List");
    // The folder of the first add is remembered and offered by Save and again by the last add.
    EXPECT_EQ(seen[1].startFolder, file("music"));
    EXPECT_EQ(seen[1].initialName, "") << "the save dialog offered an audio file";
    EXPECT_EQ(seen[2].initialName, "") << "the list dialog offered an audio file";
    EXPECT_EQ(seen[3].title, "Select files");
    EXPECT_EQ(seen[3].initialName, "") << "the add dialog offered a list file";
    EXPECT_EQ(seen[3].startFolder, file("music"));
    // Opening the list replaced the row with its single path, the same song.
    EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), QStringList{song});
}

TEST_F(ListBuild, AutoSavedListComesBackAfterACrash) {
    settings::ensureApplicationKeys();
    settings::RegistryRoutines general;
    general.KeyRoot = settings::applicationKeyRoot();
    general.Subkey = "General";
    ASSERT_TRUE(general.SetRegistryValue("chkAutoSaveTraksList", "1", 1));
    const QString a = audio(Audio::Wav2s, file("a.wav"));
    const QString b = audio(Audio::Wav2s, file("b.wav"));
    const QString saved = platform::programFile("tracks_tmp");
    // Written before the window exists, because with auto-save on the window reads tracks_tmp when
    // it starts.
    writeFile(saved, (a + "\r\n" + b + "\r\n").toUtf8());

    app::frmMain window;
    EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), (QStringList{a, b}));
    // Every top-toolbar command saves; the Delete key (in the focused list)
    // goes through it too.
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    // Delete works only in the focused list of the active window, so the test waits for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));
    window.Grid()->setFocus();
    window.Tracks().SetSelectedRow(1);
    // Removes a, the selected row, and the auto-save leaves only b in the file.
    window.EventKeyBoardHook("Delete");
    EXPECT_EQ(readFile(saved), (b + "\r\n").toUtf8());
    // Removing the last track keeps the last non-empty list.
    window.Tracks().SetSelectedRow(1);
    window.MenuItem("Remove")->trigger();
    EXPECT_EQ(window.Tracks().Rows(), 0);
    EXPECT_EQ(readFile(saved), (b + "\r\n").toUtf8());
    // A normal close removes tracks_tmp.
    window.close();
    EXPECT_FALSE(QFileInfo::exists(saved));
}

TEST_F(ListBuild, AutoSavedListIsIgnoredWithTheOptionOff) {
    const QString a = audio(Audio::Wav2s, file("a.wav"));
    // This case's fresh settings store has auto-save off, so the file is never read.
    writeFile(platform::programFile("tracks_tmp"), (a + "\r\n").toUtf8());
    app::frmMain window;
    EXPECT_EQ(window.Tracks().Rows(), 0);
}

TEST_F(ListBuild, AddCommandReopensTheDialogUntilCancelled) {
    const QString a = audio(Audio::Wav2s, file("a.wav"));
    const QString b = audio(Audio::Mp3Tagged2s, file("b.mp3"));
    app::frmMain window;
    // With CloseAddWindowAfterAddingFiles off the dialog opens again after adding and the loop
    // ends on its empty answer, two dialogs in all; with it on, only one.
    for (const bool closeAfter : {false, true}) {
        window.Tracks().Clear();
        settings::ProgramOptions.CloseAddWindowAfterAddingFiles = closeAfter;
        int asked = 0;
        const platform::ScopedFileDialogScript script([&](const platform::FileDialogRequest& r) {
            ++asked;
            EXPECT_EQ(r.title, "Select files");
            EXPECT_EQ(r.filters.value(0).description,
                      "Audio files (*.wav; *.mp3; *.wma; *.ogg; *.ape)");
            // Only the first dialog picks files; later ones come back empty.
            return asked == 1 ? QStringList{a, b} : QStringList{};
        });
        window.MenuItem("RCEAdd")->trigger();
        EXPECT_EQ(asked, closeAfter ? 1 : 2);
        EXPECT_EQ(column(window.Tracks(), TrackColumn::Location), (QStringList{a, b}));
    }
    // The hourglass turns toolbar clicks away.
    int asked = 0;
    const platform::ScopedFileDialogScript script([&](const platform::FileDialogRequest&) {
        ++asked;
        return QStringList{};
    });
    // While the wait cursor is set, the Add toolbar command opens no dialog; once it is restored,
    // the command works.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    window.Action(vantrel::app::MainCommand::Add)->trigger();
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(asked, 0);
    window.Action(vantrel::app::MainCommand::Add)->trigger();
    EXPECT_EQ(asked, 1);
}

TEST_F(ListBuild, MoveAndHeaderSorting) {
    app::frmMain window;
    const QString small = audio(Audio::Mp3Tagged2s, file("d.mp3")); // ~16 KB
    const QString mid = audio(Audio::Wav2s, file("c.wav"));         // ~86 KB
    const QString large = audio(Audio::Mp3Of61s, file("b.mp3"));    // ~240 KB
    const QString largest = audio(Audio::Wav70s, file("a.wav"));    // ~550 KB
    window.AddDroppedFiles({mid, largest, small, large});
    auto& tracks = window.Tracks();

    // Row 1 is mid; MoveUp leaves it alone, and MoveDown swaps it with largest while the selection
    // follows to row 2.
    tracks.SetSelectedRow(1);
    window.Action(vantrel::app::MainCommand::MoveUp)->trigger(); // the first row cannot go up
    EXPECT_EQ(tracks.CellText(1, TrackColumn::Location), mid);
    window.Action(vantrel::app::MainCommand::MoveDown)->trigger();
    EXPECT_EQ(column(tracks, TrackColumn::Location), (QStringList{largest, mid, small, large}));
    EXPECT_EQ(tracks.SelectedRow(), 2);
    tracks.SetSelectedRow(4);
    window.Action(vantrel::app::MainCommand::MoveDown)->trigger(); // the last row cannot go down
    EXPECT_EQ(tracks.CellText(4, TrackColumn::Location), large);

    QHeaderView* header = window.Grid()->horizontalHeader();
    // Emitting sectionClicked acts as a click on the Size header: ascending first, then descending
    // on the second click.
    emit header->sectionClicked(tracks::columnIndex(TrackColumn::Size));
    EXPECT_EQ(column(tracks, TrackColumn::Location), (QStringList{small, mid, large, largest}));
    emit header->sectionClicked(tracks::columnIndex(TrackColumn::Size));
    EXPECT_EQ(column(tracks, TrackColumn::Location), (QStringList{largest, large, mid, small}));
    // One direction flag for all columns: the next click sorts ascending.
    emit header->sectionClicked(tracks::columnIndex(TrackColumn::FileName));
    EXPECT_EQ(column(tracks, TrackColumn::FileName),
              (QStringList{"a.wav", "b.mp3", "c.wav", "d.mp3"}));
}

TEST_F(ListBuild, RenameWindowNeverReplacesAFile) {
    app::frmMain window;
    const QString a = audio(Audio::Wav2s, file("a.wav"));
    const QString taken = writeFile(file("taken.wav"), "keep me");
    window.AddDroppedFiles({a});
    window.Tracks().SetSelectedRow(1);
    const QByteArray original = readFile(a);
    struct Case {
        QString name;
        QString reason;
    };
    // A name already taken, a name with a folder in it and an empty name are each refused with a
    // reason shown after a blank line; neither file and no cell changes.
    for (const Case& c : {Case{"taken.wav", "File exists"}, Case{"sub/x.wav", "Invalid argument"},
                          Case{"", "Invalid argument"}}) {
        Messages messages;
        app::frmFileRename rename(window.Tracks(), &window);
        rename.FileNameBox()->setText(c.name);
        EXPECT_FALSE(rename.RenameSelected()) << c.name;
        ASSERT_EQ(messages.asked.size(), 1);
        EXPECT_EQ(messages.asked[0].text, "Can't rename the file " + a + "\n\n" + c.reason + ".");
        EXPECT_EQ(readFile(a), original);
        EXPECT_EQ(readFile(taken), "keep me");
        EXPECT_EQ(window.Tracks().CellText(1, TrackColumn::FileName), "a.wav");
    }
    Messages none;
    // A fresh rename window with a free name: the file moves, and the FileName, Location and
    // source columns follow it.
    app::frmFileRename rename(window.Tracks(), &window);
    rename.FileNameBox()->setText("new name.wav");
    EXPECT_TRUE(rename.RenameSelected());
    EXPECT_TRUE(none.asked.isEmpty());
    const QString renamed = file("new name.wav");
    EXPECT_EQ(readFile(renamed), original);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(window.Tracks().CellText(1, TrackColumn::FileName), "new name.wav");
    EXPECT_EQ(window.Tracks().CellText(1, TrackColumn::Location), renamed);
    EXPECT_EQ(window.Tracks().CellText(1, TrackColumn::COL_FILE_AS_SOURCE), renamed);
}

TEST_F(ListBuild, DriveBandShowsTheWindowsOwnDrivesAndSpeeds) {
    // No optical writer exists here; a writer with fixed answers stands in.
    const auto previous = engines::setDiscWriterEngineFactory([] {
        return std::make_unique<test::FixedDrives>(
            QStringList{"D: /dev/sr0 ACME WRITER", "E: Image file writer"},
            QHash<QChar, QList<int>>{{QChar('D'), {1764, 7056}}});
    });
    {
        app::frmMain window;
        auto* drives = window.findChild<QComboBox*>("cboDrv");
        auto* speeds = window.findChild<QComboBox*>("cboSpeed");
        ASSERT_TRUE(drives && speeds);
        // D's two speeds plus Max.; the multiples shown are 1764 / 176.4 = 10 and 7056 / 176.4 =
        // 40.
        ASSERT_EQ(speeds->count(), 3);
        EXPECT_EQ(speeds->itemText(0), "1764 KB/s (10x)");
        EXPECT_EQ(speeds->itemText(1), "7056 KB/s (40x)");
        EXPECT_EQ(speeds->itemText(2), "Max.");
        EXPECT_EQ(window.DrivePosition(), 0);
        // Max., the last entry, is chosen at start.
        EXPECT_EQ(window.SpeedPosition(), 2);
        speeds->setCurrentIndex(0);
        EXPECT_EQ(window.SpeedPosition(), 0);
        // Drive E has no speeds, so only Max. is left and it becomes position 0.
        drives->setCurrentIndex(1);
        EXPECT_EQ(window.DrivePosition(), 1);
        EXPECT_EQ(speeds->count(), 1);
        EXPECT_EQ(window.SpeedPosition(), 0);
    }
    engines::setDiscWriterEngineFactory(previous);
    // The real writer offers at least its image-file drive.
    app::frmMain real;
    EXPECT_GE(real.findChild<QComboBox*>("cboDrv")->count(), 1);
    EXPECT_EQ(real.findChild<QComboBox*>("cboSpeed")->currentText(), "Max.");
}

TEST_F(ListBuild, MenuEntriesOfTheListCommandsAreLive) {
    app::frmMain window;
    // Each named entry exists and is enabled.
    for (const char* key : {"AddAudio", "RCAdd", "RCEAdd", "Remove", "RenameFile", "RCRenameFile",
                            "Savetrackslist", "Opentrackslist", "MoveUp", "MoveDown", "SetVolumeID",
                            "HelpTopic", "Support", "About", "Exit"}) {
        ASSERT_TRUE(window.MenuItem(key)) << key;
        EXPECT_TRUE(window.MenuItem(key)->isEnabled()) << key;
    }
    EXPECT_EQ(window.MenuItem("Savetrackslist")->text(), "&Save tracks list");
    for (const int index : {0, 2, 4, 11}) {
        EXPECT_TRUE(window.TopButton(index)->isEnabled()) << index;
    }
    for (const int index : {0, 1, 3, 12, 13}) {
        EXPECT_TRUE(window.GridButton(index)->isEnabled()) << index;
    }

    // The right mouse button: the add-only menu on an empty list, the
    // track menu otherwise.
    window.show();
    // Emitted directly as a right click at (5, 5): with no rows the add-only menu opens; with one
    // row the track menu opens instead.
    emit window.Grid()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(window.Menu("mnuERightClick")->isVisible());
    window.Menu("mnuERightClick")->hide();
    window.AddDroppedFiles({audio(Audio::Wav2s, file("a.wav"))});
    emit window.Grid()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(window.Menu("mnuRightClick")->isVisible());
    EXPECT_FALSE(window.Menu("mnuERightClick")->isVisible());
    window.Menu("mnuRightClick")->hide();
}
