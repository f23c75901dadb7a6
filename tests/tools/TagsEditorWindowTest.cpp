// The MP3 tag editor window on real MP3 files (made by the ffmpeg program),
// with mutagen as the independent reader of what Apply wrote.
#include "tools/g_frmMP3TagsEditor.h"

#include "id3/GenreTable.h"
#include "id3/cMP3ID3v1.h"
#include "id3/cMP3ID3v2.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using vantrel::id3::cMP3ID3v1;
using vantrel::id3::cMP3ID3v2;
using vantrel::platform::MessageAnswer;
using vantrel::platform::MessageRequest;
using vantrel::platform::ScopedMessageScript;
using vantrel::tools::g_frmMP3TagsEditor;
using namespace vantrel::test;

namespace {

// What mutagen reads: the ID3v2 frames (null without a tag) and the ID3v1
// block (null without one), each as key -> list of texts.
const char* const kDumpScript = R"PY(
import sys, json
from mutagen.id3 import ID3, ParseID3v1, ID3NoHeaderError
def values(f):
    if hasattr(f, "url"):
        return [f.url]
    t = getattr(f, "text", "")
    return [str(x) for x in t] if isinstance(t, list) else [str(t)]
path = sys.argv[1]
out = {"v2": None, "v1": None}
try:
    out["v2"] = {k: values(f) for k, f in ID3(path, load_v1=False).items()}
except ID3NoHeaderError:
    pass
data = open(path, "rb").read()
if len(data) >= 128 and data[-128:-125] == b"TAG":
    out["v1"] = {k: values(f) for k, f in ParseID3v1(data[-128:]).items()}
print(json.dumps(out))
)PY";

// Runs the dump script with the test's Python and parses the JSON it prints; a nonzero exit fails
// the test, and output that is not a JSON object yields an empty object, so every later lookup
// reads as missing.
QJsonObject mutagen(const QString& path) {
    QByteArray out;
    EXPECT_EQ(runProgram(debianPython(),
                         {QStringLiteral("-c"), QString::fromLatin1(kDumpScript), path}, &out),
              0);
    return QJsonDocument::fromJson(out).object();
}

// Mutagen gives each frame a list of texts; the tests compare only the first one.
QString first(const QJsonObject& frames, const char* key) {
    return frames[QLatin1String(key)].toArray().first().toString();
}

// Looks a widget up by object name; a missing one is reported with its name, but the null pointer
// is still handed back to the caller.
template <typename T> T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Setting the index alone does not emit activated, the signal Qt sends for a user's pick, so it is
// emitted by hand to make the window react as to a choice in the list. A failed ASSERT here ends
// only this helper, not the calling test.
void choose(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    ASSERT_GE(index, 0);
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// Reads the tab captions in order, so tests can see which tabs the chosen ID3 version offers.
QStringList tabs(g_frmMP3TagsEditor& window) {
    auto* strip = child<QTabBar>(window, "TabStrip");
    QStringList names;
    for (int i = 0; i < strip->count(); ++i) {
        names << strip->tabText(i);
    }
    return names;
}

class TagsEditorTest : public ::testing::Test {
protected:
    // Every message box is answered Ok by the script and recorded in shown, so tests can count and
    // inspect them and nothing waits for a user.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        messages = std::make_unique<ScopedMessageScript>([this](const MessageRequest& r) {
            shown << r;
            return MessageAnswer::Ok;
        });
    }

    // An MP3 file without any tag.
    QString mp3(const char* name) {
        // A one-second sine tone encoded as MP3; -map_metadata -1 and -id3v2_version 0 keep ffmpeg
        // from adding tags, and -y lets a loop make the same name again.
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(runProgram(QStringLiteral("ffmpeg"),
                             {"-y", "-v", "error", "-f", "lavfi", "-i", "sine=duration=1", "-c:a",
                              "libmp3lame", "-map_metadata", "-1", "-id3v2_version", "0", path}),
                  0);
        return path;
    }

    void type(g_frmMP3TagsEditor& window, const char* field, const QString& text) {
        // Cleared first so the typed keys replace the loaded value instead of being added to it.
        auto* edit = child<QLineEdit>(window, field);
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    void apply(g_frmMP3TagsEditor& window) {
        QTest::mouseClick(child<QPushButton>(window, "cmdApply"), Qt::LeftButton);
    }

    // Members are built in this order, so home is set up before the temporary folder and the
    // message script, and is torn down after them.
    ScopedProgramHome home;
    QTemporaryDir dir;
    // Every message request seen during the test, in the order shown.
    QList<MessageRequest> shown;
    // Lives as long as the fixture, keeping the scripted answers in place for the whole test.
    std::unique_ptr<ScopedMessageScript> messages;
};

} // namespace

TEST_F(TagsEditorTest, OpensOnBothVersionsWithTheGenreList) {
    g_frmMP3TagsEditor window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MP3 Tags Editor"));
    // The window starts on both versions, with the General frame shown and Apply disabled until a
    // file is loaded.
    EXPECT_EQ(child<QComboBox>(window, "cboID3")->currentText(), QStringLiteral("ID3 v1+v2"));
    EXPECT_EQ(tabs(window), (QStringList{"General", "Advanced", "Lyrics"}));
    EXPECT_TRUE(child<QWidget>(window, "fraGeneral")->isVisible());
    EXPECT_FALSE(child<QWidget>(window, "fraAdvanced")->isVisible());
    EXPECT_FALSE(child<QPushButton>(window, "cmdApply")->isEnabled());
    auto* genres = child<QComboBox>(window, "cboGenre");
    // 148 entries: an empty first entry whose code 255 stands for no genre, then names whose item
    // data is the genre code. The code is not always the index less one: Blues at 1 has code 0,
    // yet Euro - House at 124 has 124.
    ASSERT_EQ(genres->count(), 148);
    EXPECT_EQ(genres->itemText(0), QString());
    EXPECT_EQ(genres->itemData(0).toInt(), 255);
    EXPECT_EQ(genres->itemText(1), QStringLiteral("Blues"));
    EXPECT_EQ(genres->itemData(1).toInt(), 0);
    EXPECT_EQ(genres->itemText(124), QStringLiteral("Euro - House"));
    EXPECT_EQ(genres->itemData(124).toInt(), 124);
    EXPECT_EQ(genres->itemText(147), QStringLiteral("Synth Pop"));
    EXPECT_EQ(genres->itemData(147).toInt(), 147);

    auto* strip = child<QTabBar>(window, "TabStrip");
    // Picking the Lyrics tab shows its frame and hides General.
    strip->setCurrentIndex(2);
    EXPECT_TRUE(child<QWidget>(window, "fraLyrics")->isVisible());
    EXPECT_FALSE(child<QWidget>(window, "fraGeneral")->isVisible());
    // Choosing ID3v1 alone leaves only the General tab and shows General again, although Lyrics
    // was the current tab.
    choose(child<QComboBox>(window, "cboID3"), QStringLiteral("ID3 v1"));
    EXPECT_EQ(tabs(window), QStringList{"General"});
    EXPECT_TRUE(child<QWidget>(window, "fraGeneral")->isVisible());
    // ID3v1On and ID3v2On follow the version box in each of its three settings.
    EXPECT_TRUE(window.ID3v1On());
    EXPECT_FALSE(window.ID3v2On());
    choose(child<QComboBox>(window, "cboID3"), QStringLiteral("ID3 v2"));
    EXPECT_EQ(tabs(window), (QStringList{"General", "Advanced", "Lyrics"}));
    EXPECT_FALSE(window.ID3v1On());
    EXPECT_TRUE(window.ID3v2On());
}

TEST_F(TagsEditorTest, TheFileDialogLoadsTheFileAndCancelChangesNothing) {
    const QString path = mp3("a.mp3");
    g_frmMP3TagsEditor window;
    window.show();
    vantrel::platform::FileDialogRequest seen;
    {
        // An empty list is the scripted cancel; the inner block removes this script before the
        // pick script below is installed.
        vantrel::platform::ScopedFileDialogScript cancel(
            [&](const vantrel::platform::FileDialogRequest& r) {
                seen = r;
                return QStringList();
            });
        QTest::mouseClick(child<QPushButton>(window, "cmdSelectFile"), Qt::LeftButton);
    }
    EXPECT_EQ(seen.title, QStringLiteral("Open MP3 audio file"));
    ASSERT_EQ(seen.filters.size(), 1);
    EXPECT_EQ(seen.filters[0].description, QStringLiteral("MP3 Files (*.mp3)"));
    EXPECT_EQ(seen.filters[0].pattern, QStringLiteral("*.mp3"));
    // Still disabled after the cancel, since no file was loaded.
    EXPECT_FALSE(child<QPushButton>(window, "cmdApply")->isEnabled());
    vantrel::platform::ScopedFileDialogScript pick(
        [&](const vantrel::platform::FileDialogRequest&) { return QStringList{path}; });
    QTest::mouseClick(child<QPushButton>(window, "cmdSelectFile"), Qt::LeftButton);
    // Loading the picked file puts its full path in the source box and enables Apply.
    EXPECT_EQ(child<QPlainTextEdit>(window, "sSourceFile")->toPlainText(), path);
    EXPECT_TRUE(child<QPushButton>(window, "cmdApply")->isEnabled());
}

// Two files picked in the dialog: the first one is loaded, from the dialog's
// folder.
TEST_F(TagsEditorTest, TwoFilesPickedInTheDialogLoadTheFirst) {
    const QString a = mp3("a.mp3");
    const QString b = mp3("b.mp3");
    {
        // The tag is written by Update, and the block ends the writer before the window reads the
        // file.
        cMP3ID3v2 v2;
        v2.setMP3File(a);
        v2.setTitle(QStringLiteral("First"));
        v2.Update();
    }
    g_frmMP3TagsEditor window;
    window.show();
    vantrel::platform::ScopedFileDialogScript pick(
        [&](const vantrel::platform::FileDialogRequest&) {
            // The dialog returns both paths; the title "First" exists only in a, so it proves
            // which file was loaded.
            return QStringList{a, b};
        });
    QTest::mouseClick(child<QPushButton>(window, "cmdSelectFile"), Qt::LeftButton);
    EXPECT_EQ(child<QPlainTextEdit>(window, "sSourceFile")->toPlainText(), a);
    EXPECT_EQ(child<QLineEdit>(window, "txtTitle")->text(), "First");
}

// Every field written into both tags, the comment and the genre where other
// programs read them, the frames in the editor's order; "Rock" settles on
// "Classic Rock", the first name that contains it.
TEST_F(TagsEditorTest, ApplyWritesBothTagsThatOtherProgramsRead) {
    const QString path = mp3("a.mp3");
    {
        cMP3ID3v2 before; // a frame the editor does not touch stays first
        before.setMP3File(path);
        before.AddTag(QStringLiteral("TXXX"), QStringLiteral("mine"));
        before.Update();
    }
    g_frmMP3TagsEditor window;
    window.show();
    window.OpenFile(path);
    type(window, "txtArtist", QStringLiteral("The Artist"));
    type(window, "txtTitle", QStringLiteral("The Title"));
    type(window, "txtAlbum", QStringLiteral("The Album"));
    type(window, "txtYear", QStringLiteral("1999"));
    type(window, "txtTrackNum", QStringLiteral("3/9"));
    type(window, "txtDescription", QStringLiteral("A fine comment"));
    type(window, "txtOriginalArtist", QStringLiteral("Orig"));
    type(window, "txtURL", QStringLiteral("http://example.org/x"));
    type(window, "txtEncodedBy", QStringLiteral("Enc"));
    type(window, "txtCopyright", QStringLiteral("(c) Me"));
    child<QPlainTextEdit>(window, "txtLyric")->setPlainText(QStringLiteral("la la"));
    auto* genre = child<QComboBox>(window, "cboGenre");
    // Put into the box as text without picking an entry; Apply settles it on the first list name
    // containing it, code 1, ahead of "Rock" with code 17.
    genre->setEditText(QStringLiteral("Rock"));
    apply(window);

    // Exactly one message, the success notice, so nothing else interrupted Apply.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Done."));
    EXPECT_EQ(shown[0].title, QStringLiteral("Vantrel 2.0"));
    EXPECT_EQ(shown[0].icon, vantrel::platform::MessageIcon::Information);
    EXPECT_EQ(genre->currentText(), QStringLiteral("Classic Rock"));
    EXPECT_EQ(genre->currentData().toInt(), 1);

    const QJsonObject read = mutagen(path);
    const QJsonObject v2 = read["v2"].toObject();
    EXPECT_EQ(first(v2, "TPE1"), "The Artist");
    EXPECT_EQ(first(v2, "TIT2"), "The Title");
    EXPECT_EQ(first(v2, "TALB"), "The Album");
    EXPECT_EQ(first(v2, "TRCK"), "3/9");
    // Mutagen keys COMM and USLT frames by description and language, hence "::eng", and a WXXX
    // frame with an empty description as "WXXX:".
    EXPECT_EQ(first(v2, "COMM::eng"), "A fine comment");
    EXPECT_EQ(first(v2, "TCON"), "Classic Rock"); // mutagen reads "(1)Classic Rock" so
    EXPECT_EQ(first(v2, "TOPE"), "Orig");
    EXPECT_EQ(first(v2, "TCOP"), "(c) Me");
    EXPECT_EQ(first(v2, "TENC"), "Enc");
    EXPECT_EQ(first(v2, "WXXX:"), "http://example.org/x");
    EXPECT_EQ(first(v2, "USLT::eng"), "la la");
    const QJsonObject v1 = read["v1"].toObject();
    EXPECT_EQ(first(v1, "TPE1"), "The Artist");
    EXPECT_EQ(first(v1, "TIT2"), "The Title");
    EXPECT_EQ(first(v1, "TALB"), "The Album");
    // The year reaches ID3v1 too, which mutagen reports under TDRC.
    EXPECT_EQ(first(v1, "TDRC"), "1999");
    EXPECT_EQ(first(v1, "COMM"), "A fine comment");
    // The ID3v1 genre is a single byte; mutagen reports it as its number, here 1 for Classic Rock.
    EXPECT_EQ(first(v1, "TCON"), "1");

    cMP3ID3v2 after;
    after.setMP3File(path);
    // Frames in file order: the TXXX frame written before stays first, then the editor's frames,
    // with the year written as TYER.
    EXPECT_EQ(after.FrameIds(), (QStringList{"TXXX", "TPE1", "TIT2", "TALB", "TYER", "COMM", "TCON",
                                             "TRCK", "TOPE", "TCOP", "TENC", "WXXX", "USLT"}));
    // Encoding byte 0, the number reference "(1)", the name and a closing zero: 1 + 15 + 1 = 17
    // bytes.
    EXPECT_EQ(after.FrameContent("TCON", 1), QByteArray("\0(1)Classic Rock\0", 17));
    EXPECT_EQ(after.LinkTo(), "http://example.org/x");
    EXPECT_EQ(after.Lyrics(), "la la");

    // Opening it again shows what was written.
    g_frmMP3TagsEditor again;
    // Not shown: OpenFile alone fills the fields.
    again.OpenFile(path);
    EXPECT_EQ(child<QLineEdit>(again, "txtDescription")->text(), "A fine comment");
    EXPECT_EQ(child<QComboBox>(again, "cboGenre")->currentText(), "Classic Rock");
    EXPECT_EQ(child<QLineEdit>(again, "txtTrackNum")->text(), "3/9");
}

// Typed as a user types: with the focus in the box, then Apply clicked, so
// the box loses the focus as it does under real input.
TEST_F(TagsEditorTest, ATypedGenreSettlesAsRealTypingLeavesIt) {
    struct Case {
        const char* typed;
        const char* shown;
        int v1Byte;
    };
    // Typed keys go through the box's own matching from the start of a name: "rock" ends as "Rock"
    // (17), unlike the Classic Rock that set text gave earlier, and "zzz" matches nothing, leaving
    // no genre, byte 255.
    for (const Case c :
         {Case{"rock", "Rock", 17}, Case{"Hip", "Hip Hop", 7}, Case{"zzz", "", 255}}) {
        SCOPED_TRACE(c.typed);
        const QString path = mp3("typed.mp3");
        g_frmMP3TagsEditor window;
        window.show();
        // Focus only moves inside the active window, and the test relies on Apply taking the focus
        // from the genre box.
        QApplication::setActiveWindow(&window);
        window.OpenFile(path);
        auto* genre = child<QComboBox>(window, "cboGenre");
        genre->setFocus();
        // Selected so the typed keys replace whatever genre text the file loaded.
        genre->lineEdit()->selectAll();
        QTest::keyClicks(genre, QString::fromLatin1(c.typed));
        apply(window);
        EXPECT_EQ(genre->currentText(), QString::fromLatin1(c.shown));
        const QByteArray bytes = readFile(path);
        // The ID3v1 block is the last 128 bytes, and its final byte is the genre.
        EXPECT_EQ(static_cast<quint8>(bytes.at(bytes.size() - 1)), c.v1Byte);
        const QJsonObject read = mutagen(path);
        if (c.v1Byte == 255) {
            // No genre is no TCON frame, not one reading "(255)".
            EXPECT_FALSE(read["v2"].toObject().contains("TCON"));
            EXPECT_FALSE(read["v1"].toObject().contains("TCON"));
        } else {
            // Readers name a genre byte their own way ("Hip-Hop"); the code counts.
            EXPECT_EQ(vantrel::id3::genreNumber(first(read["v2"].toObject(), "TCON")), c.v1Byte);
        }
        // Each case then starts from a new file without tags.
        QFile::remove(path);
    }
}

// A box emptied by the user removes its frame instead of writing an empty
// one; the frames of boxes that still hold text stay.
TEST_F(TagsEditorTest, EmptiedBoxesRemoveTheirFrames) {
    const QString path = mp3("full.mp3");
    {
        cMP3ID3v2 before;
        before.setMP3File(path);
        before.setTitle(QStringLiteral("Old title"));
        before.setArtist(QStringLiteral("Kept artist"));
        before.setComment(QStringLiteral("Old comment"));
        // A full date; the list of removed frames below includes TYER, TDAT and TDRC, so no frame
        // still holds any part of it.
        before.setYear(QStringLiteral("1999-06-02"));
        before.setGenre(17);
        before.setLyrics(QStringLiteral("old words"));
        before.Update();
    }
    g_frmMP3TagsEditor window;
    window.show();
    QApplication::setActiveWindow(&window);
    window.OpenFile(path);
    ASSERT_EQ(child<QLineEdit>(window, "txtTitle")->text(), "Old title");
    for (const char* field : {"txtTitle", "txtDescription", "txtYear"}) {
        auto* edit = child<QLineEdit>(window, field);
        edit->setFocus();
        edit->selectAll();
        // Backspace over a full selection empties the box as a user's keys would, through the
        // edit's own input handling.
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), QString()) << field;
    }
    child<QPlainTextEdit>(window, "txtLyric")->clear();
    auto* genre = child<QComboBox>(window, "cboGenre");
    genre->setFocus();
    genre->lineEdit()->selectAll();
    // The genre text is emptied the same way, leaving no genre to write.
    QTest::keyClick(genre, Qt::Key_Backspace);
    apply(window);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Done."));

    const QJsonObject v2 = mutagen(path)["v2"].toObject();
    EXPECT_EQ(first(v2, "TPE1"), "Kept artist");
    for (const char* gone : {"TIT2", "COMM::eng", "TYER", "TDAT", "TDRC", "TCON", "USLT::eng"}) {
        EXPECT_FALSE(v2.contains(QLatin1String(gone))) << gone;
    }
    cMP3ID3v2 after;
    after.setMP3File(path);
    // Only the artist frame is left: each emptied box's frame is gone, and none was written with
    // empty text.
    EXPECT_EQ(after.FrameIds(), QStringList{"TPE1"});
}

// A genre picked from the list or read from the file is the genre written
// back: only a typed text settles on the first name that contains it.
TEST_F(TagsEditorTest, AGenrePickedOrReadIsWrittenBackAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> prepare;
        std::function<void(g_frmMP3TagsEditor&)> act;
        int code;
        const char* named;
    };
    // The three ways a genre arrives: read from both tags, picked from the list, or read from an
    // ID3v2.4 frame holding only a lower-case word. None of them may go through the typed-text
    // rule, which would turn Rock into Classic Rock.
    const Case cases[] = {
        {"Rock in both tags, applied untouched",
         [](const QString& path) {
             cMP3ID3v1 v1;
             v1.setMP3File(path);
             v1.setGenre(17);
             v1.Update();
             cMP3ID3v2 v2;
             v2.setMP3File(path);
             v2.setGenre(17);
             v2.Update();
         },
         [](g_frmMP3TagsEditor&) {}, 17, "Rock"},
        {"Rock picked from the list", [](const QString&) {},
         [](g_frmMP3TagsEditor& w) {
             choose(child<QComboBox>(w, "cboGenre"), QStringLiteral("Rock"));
         },
         17, "Rock"},
        {"an ID3v2.4 genre in words only, another field edited",
         [](const QString& path) {
             // Mutagen saves ID3v2.4 by default, and the frame holds only the word, with no "(52)"
             // number reference.
             ASSERT_EQ(runProgram(debianPython(),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("import sys\n"
                                                  "from mutagen.id3 import ID3, TCON\n"
                                                  "t = ID3()\n"
                                                  "t.add(TCON(encoding=3, text=['electronic']))\n"
                                                  "t.save(sys.argv[1])\n"),
                                   path}),
                       0);
         },
         [this](g_frmMP3TagsEditor& w) { type(w, "txtTitle", QStringLiteral("Edited")); }, 52,
         "Electronic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = mp3("genre.mp3");
        // Tags are prepared before the window opens the file, so it loads what prepare wrote.
        c.prepare(path);
        g_frmMP3TagsEditor window;
        window.show();
        window.OpenFile(path);
        c.act(window);
        apply(window);
        EXPECT_EQ(child<QComboBox>(window, "cboGenre")->currentText(), c.named);
        cMP3ID3v1 v1;
        v1.setMP3File(path);
        // Both tags must hold the same code, and the ID3v2 name must be the list's spelling,
        // checked both by the tag class and by mutagen.
        EXPECT_EQ(v1.Genre(), c.code);
        cMP3ID3v2 v2;
        v2.setMP3File(path);
        EXPECT_EQ(v2.Genre(), c.code);
        EXPECT_EQ(v2.OtherGenreName(), c.named);
        EXPECT_EQ(first(mutagen(path)["v2"].toObject(), "TCON"), c.named);
        QFile::remove(path);
    }
}

// Another tagger names a genre in its own spelling only ("Hip-Hop", "jazz+funk"):
// the editor shows the list's name for that code and writes the code back,
// where it used to drop the genre.
TEST_F(TagsEditorTest, AnotherTaggersGenreSpellingIsShownAndKept) {
    struct Case {
        const char* stored;
        const char* shown;
        int code;
    };
    // "(17)" is a number reference with no name; the list supplies "Rock" for it.
    for (const Case c : {Case{"Hip-Hop", "Hip Hop", 7}, Case{"jazz+funk", "Jazz - Funk", 29},
                         Case{"(17)", "Rock", 17}}) {
        SCOPED_TRACE(c.stored);
        const QString path = mp3("spelling.mp3");
        // The stored spelling is passed to the script as its second argument, so each case writes
        // only that text.
        ASSERT_EQ(runProgram(debianPython(),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sys\n"
                                             "from mutagen.id3 import ID3, TCON\n"
                                             "t = ID3()\n"
                                             "t.add(TCON(encoding=3, text=[sys.argv[2]]))\n"
                                             "t.save(sys.argv[1])\n"),
                              path, QString::fromLatin1(c.stored)}),
                  0);
        g_frmMP3TagsEditor window;
        window.show();
        window.OpenFile(path);
        EXPECT_EQ(child<QComboBox>(window, "cboGenre")->currentText(), c.shown);
        // Another field is edited so Apply rewrites both tags and the genre must survive the
        // rewrite.
        type(window, "txtTitle", QStringLiteral("Edited"));
        apply(window);
        cMP3ID3v1 v1;
        v1.setMP3File(path);
        EXPECT_EQ(v1.Genre(), c.code);
        cMP3ID3v2 v2;
        v2.setMP3File(path);
        EXPECT_EQ(v2.Genre(), c.code);
        // The name written back is the list's spelling, not the one the other tagger stored.
        EXPECT_EQ(v2.OtherGenreName(), c.shown);
        QFile::remove(path);
    }
}

TEST_F(TagsEditorTest, Id3v1OnlyNeverTouchesTheTrackOrAnId3v2Tag) {
    const QString path = mp3("a.mp3");
    {
        cMP3ID3v1 v1;
        v1.setMP3File(path);
        v1.setTitle(QStringLiteral("Old"));
        v1.setTrack(7);
        v1.Update();
    }
    g_frmMP3TagsEditor window;
    window.show();
    // The version is chosen before the file is opened, so only the ID3v1 tag is read.
    choose(child<QComboBox>(window, "cboID3"), QStringLiteral("ID3 v1"));
    window.OpenFile(path);
    EXPECT_EQ(tabs(window), QStringList{"General"});
    EXPECT_EQ(child<QLineEdit>(window, "txtTitle")->text(), "Old");
    // The track box stays empty in this mode although the ID3v1 tag holds 7.
    EXPECT_EQ(child<QLineEdit>(window, "txtTrackNum")->text(), QString());
    type(window, "txtTrackNum", QStringLiteral("12"));
    type(window, "txtTitle", QStringLiteral("New"));
    apply(window);
    const QJsonObject read = mutagen(path);
    // No ID3v2 tag was created, and the typed track 12 was not written: the tag keeps 7.
    EXPECT_TRUE(read["v2"].isNull());
    EXPECT_EQ(first(read["v1"].toObject(), "TIT2"), "New");
    EXPECT_EQ(first(read["v1"].toObject(), "TRCK"), "7");
}

// With both versions an empty ID3v2 title shows the ID3v1 one, and Apply
// writes it into both tags; a non-empty ID3v2 value wins.
TEST_F(TagsEditorTest, BothVersionsTakeTheId3v1ValueWhereId3v2HasNone) {
    const QString path = mp3("a.mp3");
    {
        cMP3ID3v1 v1;
        v1.setMP3File(path);
        v1.setTitle(QStringLiteral("V1 Title"));
        v1.setArtist(QStringLiteral("V1 Artist"));
        v1.setGenre(8);
        v1.Update();
        cMP3ID3v2 v2;
        v2.setMP3File(path);
        v2.setArtist(QStringLiteral("V2 Artist"));
        // An empty title is written, so the ID3v2 tag exists and holds the artist but no title
        // text.
        v2.setTitle(QString());
        v2.Update();
    }
    g_frmMP3TagsEditor window;
    window.OpenFile(path);
    EXPECT_EQ(child<QLineEdit>(window, "txtTitle")->text(), "V1 Title");
    EXPECT_EQ(child<QLineEdit>(window, "txtArtist")->text(), "V2 Artist");
    // Genre 8 comes from ID3v1, named Jazz in the list, since the ID3v2 tag holds no genre.
    EXPECT_EQ(child<QComboBox>(window, "cboGenre")->currentText(), "Jazz");
    apply(window);
    const QJsonObject read = mutagen(path);
    EXPECT_EQ(first(read["v2"].toObject(), "TIT2"), "V1 Title");
    EXPECT_EQ(first(read["v1"].toObject(), "TIT2"), "V1 Title");
    EXPECT_EQ(first(read["v1"].toObject(), "TPE1"), "V2 Artist");
    // Apply copies the ID3v1 title and genre into ID3v2 and the ID3v2 artist into ID3v1.
    EXPECT_EQ(first(read["v2"].toObject(), "TCON"), "Jazz");
}

// A file of a tag's size holds no audio: it is left alone, and the window
// says so instead of "Done.".
TEST_F(TagsEditorTest, AFileOf128BytesIsLeftAloneAndSaysWhy) {
    // Exactly one ID3v1 block's worth of bytes, opened by "TAG" and nothing else.
    QByteArray bytes(128, '\0');
    bytes.replace(0, 3, "TAG");
    const QString path = writeFile(dir.filePath(QStringLiteral("tiny.mp3")), bytes);
    g_frmMP3TagsEditor window;
    choose(child<QComboBox>(window, "cboID3"), QStringLiteral("ID3 v1"));
    window.OpenFile(path);
    type(window, "txtTitle", QStringLiteral("Title"));
    apply(window);
    EXPECT_EQ(readFile(path), bytes);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Nothing was written.")))
        << shown[0].text.toStdString();
}

// A file whose tags cannot be read opens with empty fields, as before, and
// the reason is in the log instead of being lost.
TEST_F(TagsEditorTest, ATagThatCannotBeReadLeavesTheFieldsEmptyAndIsLogged) {
    // Static because the handler must be a plain function pointer, and a lambda that captures
    // cannot become one.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    // Never created, so both tag readers fail on opening.
    const QString path = dir.filePath(QStringLiteral("gone.mp3"));
    g_frmMP3TagsEditor window;
    window.OpenFile(path);
    // The previous handler is restored right after the call under test, before any expectation
    // prints.
    qInstallMessageHandler(before);
    EXPECT_TRUE(child<QLineEdit>(window, "txtTitle")->text().isEmpty());
    for (const char* tag : {"ID3v1", "ID3v2"}) {
        // Only the start of each line is checked; the reason after it is not compared.
        const QString start = QStringLiteral("vantrel: the %1 tag of %2 could not be read: ")
                                  .arg(QString::fromLatin1(tag), path);
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                                [&start](const QString& line) { return line.startsWith(start); }))
            << tag << ": " << logged.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(TagsEditorTest, ChoosingAnotherVersionReloadsTheFile) {
    const QString path = mp3("a.mp3");
    {
        cMP3ID3v1 v1;
        v1.setMP3File(path);
        v1.setTitle(QStringLiteral("V1 Title"));
        v1.Update();
        cMP3ID3v2 v2;
        v2.setMP3File(path);
        v2.setTitle(QStringLiteral("V2 Title"));
        v2.setLyrics(QStringLiteral("words"));
        v2.Update();
    }
    g_frmMP3TagsEditor window;
    window.OpenFile(path);
    EXPECT_EQ(child<QLineEdit>(window, "txtTitle")->text(), "V2 Title");
    // An unsaved edit: choosing another version reloads from the file, and the edit is dropped.
    type(window, "txtTitle", QStringLiteral("Unsaved"));
    choose(child<QComboBox>(window, "cboID3"), QStringLiteral("ID3 v1"));
    EXPECT_EQ(child<QLineEdit>(window, "txtTitle")->text(), "V1 Title");
    // The ID3v1 tag has no lyrics, so the box is cleared on reload.
    EXPECT_EQ(child<QPlainTextEdit>(window, "txtLyric")->toPlainText(), QString());
    choose(child<QComboBox>(window, "cboID3"), QStringLiteral("ID3 v2"));
    EXPECT_EQ(child<QLineEdit>(window, "txtTitle")->text(), "V2 Title");
    EXPECT_EQ(child<QPlainTextEdit>(window, "txtLyric")->toPlainText(), "words");
    // Neither reload showed a message, not even about the unsaved title.
    EXPECT_TRUE(shown.isEmpty());
}

// A failing write ends Apply with the error's description and number; the
// ID3v2 part is not written after the ID3v1 part failed.
TEST_F(TagsEditorTest, AFailingWriteShowsTheErrorAndWritesNothingMore) {
    struct Case {
        const char* name;
        std::function<QString(const QString&)> breakFile;
        QString ending;
    };
    const Case cases[] = {
        {"file gone",
         [](const QString& path) {
             // Removed after the file was opened, so Apply's write finds no file.
             QFile::remove(path);
             return path;
         },
         QStringLiteral(": No such file or directory")},
        {"empty file",
         [](const QString& path) {
             // Emptied after opening, so Apply finds no MP3 data.
             writeFile(path, QByteArray());
             return path;
         },
         QStringLiteral(" is not a valid MP3 file.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lives across loop cases, so the messages of the last case are cleared first.
        shown.clear();
        const QString path = mp3("a.mp3");
        g_frmMP3TagsEditor window;
        window.OpenFile(path);
        type(window, "txtTitle", QStringLiteral("T"));
        c.breakFile(path);
        apply(window);
        ASSERT_EQ(shown.size(), 1);
        // What failed in words, without the internal error number.
        EXPECT_TRUE(shown[0].text.endsWith(c.ending)) << shown[0].text;
        EXPECT_EQ(shown[0].title, QStringLiteral("Vantrel 2.0"));
        EXPECT_EQ(shown[0].icon, vantrel::platform::MessageIcon::Critical);
        // No ID3v2 header was put at the start of the file.
        EXPECT_FALSE(readFile(path).startsWith("ID3"));
    }
}

// Files that are not MPEG audio, whatever their name, are refused by Apply
// with the tag classes' words, and stay byte for byte as they were.
TEST_F(TagsEditorTest, ApplyRefusesFilesThatAreNotMpegAudio) {
    struct Case {
        const char* name;
        QStringList codec;
        QString what;
    };
    // The first case is a WAV stream under a .mp3 name, so the refusal rests on the content, not
    // the name.
    const Case cases[] = {
        {"wav named.mp3", {"-c:a", "pcm_s16le", "-f", "wav"}, QStringLiteral("a WAV (RIFF) file")},
        {"x.ogg", {"-c:a", "libvorbis"}, QStringLiteral("an OGG file")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // The codec arguments sit between the tone input and the output path.
        ASSERT_EQ(
            runProgram(QStringLiteral("ffmpeg"),
                       QStringList{"-y", "-v", "error", "-f", "lavfi", "-i", "sine=duration=1"} +
                           c.codec + QStringList{path}),
            0);
        const QByteArray before = readFile(path);
        g_frmMP3TagsEditor window;
        window.OpenFile(path);
        type(window, "txtTitle", QStringLiteral("T"));
        apply(window);
        ASSERT_EQ(shown.size(), 1);
        // The exact text: the path, the description the tag classes give for the file kind, and
        // the note that nothing was written.
        EXPECT_EQ(shown[0].text, path + QStringLiteral(" is not a valid MP3 file: it is ") +
                                     c.what + QStringLiteral(". Nothing was written."));
        // Byte for byte as before Apply.
        EXPECT_EQ(readFile(path), before);
    }
}
