// Every genre name of the tag editor's list reaches a converted file and a
// burnt disc as the same ID3v1 genre byte and ID3v2 TCON, read back by mutagen.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "id3/GenreTable.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>

namespace {

using vantrel::id3::genreName;
using vantrel::id3::kGenreCount;

// Path of the program's command-line tool, fixed at build time through VANTREL_CLI. Both round
// trips run it as a separate process.
const QString kCli = QStringLiteral(VANTREL_CLI);

// Writes one setting under the application's key root; a failed write fails the test and names the
// value.
void storeValue(const QString& subkey, const QString& name, const QString& value) {
    vantrel::settings::RegistryRoutines key;
    key.KeyRoot = vantrel::settings::applicationKeyRoot();
    key.Subkey = subkey;
    ASSERT_TRUE(key.SetRegistryValue(name, value, 1)) << name;
}

// A RIFF chunk: a 4-byte id, the body length as a little-endian 32-bit number, the body, then one
// zero pad byte when the length is odd, which the length does not count. A body of "Rock" plus its
// terminator, 5 bytes, becomes 8 + 5 + 1 = 14 bytes.
QByteArray chunk(const QByteArray& id, const QByteArray& body) {
    char size[4];
    qToLittleEndian(quint32(body.size()), size);
    QByteArray bytes = id + QByteArray(size, 4) + body;
    if (body.size() % 2) {
        bytes += '\0';
    }
    return bytes;
}

// 1.2 seconds of 16-bit stereo silence (a track needs a play time of at least
// a second) whose LIST INFO chunk holds a title and the genre, as a ripper or
// tagger writes them.
QByteArray wavWithGenre(const QString& genre) {
    QByteArray info = chunk("INAM", "Tone\0");
    // An empty genre leaves the IGNR chunk out altogether, for a source with no genre.
    if (!genre.isEmpty()) {
        info += chunk("IGNR", genre.toUtf8() + '\0');
    }
    QByteArray format;
    char field[4];
    format += QByteArray("\x01\x00\x02\x00", 4);
    qToLittleEndian(quint32(44100), field);
    format += QByteArray(field, 4);
    // Byte rate 44100 × 4 = 176400, since one 16-bit stereo frame takes 4 bytes.
    qToLittleEndian(quint32(44100 * 4), field);
    format += QByteArray(field, 4);
    format += QByteArray("\x04\x00\x10\x00", 4);
    // 52920 frames of 4 bytes each make 52920 ÷ 44100 = 1.2 s. The whole body then goes into one
    // RIFF chunk, so the RIFF length covers "WAVE" and every chunk after it.
    const QByteArray body = "WAVE" + chunk("fmt ", format) + chunk("LIST", "INFO" + info) +
                            chunk("data", QByteArray(52920 * 4, '\0'));
    return chunk("RIFF", body);
}

// file name -> (ID3v1 genre byte or -1 without a block, TCON text or "<none>")
std::map<QString, std::pair<int, QString>> readGenres(const QString& folder) {
    // A TAG block with no genre is reported as 255. The script writes one UTF-8 line per file in
    // sorted name order, with the name, the byte and the TCON text separated by tabs.
    const QString script = QStringLiteral(R"(
import os, sys
from mutagen.id3 import ID3, ParseID3v1, ID3NoHeaderError
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    with open(path, 'rb') as f:
        data = f.read()
    byte = -1
    if data[-128:-125] == b'TAG':
        v1 = ParseID3v1(data[-128:])
        byte = int(v1['TCON'].text[0]) if v1 and 'TCON' in v1 else 255
    try:
        tcon = ID3(path).get('TCON')
        text = tcon.text[0] if tcon else '<none>'
    except ID3NoHeaderError:
        text = '<none>'
    sys.stdout.buffer.write(('%s\t%d\t%s\n' % (name, byte, text)).encode('utf-8'))
)");
    QByteArray out;
    const int code = vantrel::test::runProgram(vantrel::test::debianPython(),
                                               {QStringLiteral("-c"), script, folder}, &out);
    std::map<QString, std::pair<int, QString>> genres;
    // A failed run leaves the map empty, so the callers' size checks fail as well.
    if (code != 0) {
        ADD_FAILURE() << "mutagen could not read " << folder;
        return genres;
    }
    for (const QString& line :
         QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        // Lines that do not split into exactly three fields are dropped.
        if (parts.size() == 3) {
            genres[parts[0]] = {parts[1].toInt(), parts[2]};
        }
    }
    return genres;
}

class GenreRoundTripTest : public ::testing::Test {
protected:
    void SetUp() override {
        VANTREL_REQUIRE(vantrel::test::runProgram(
                            vantrel::test::debianPython(),
                            {QStringLiteral("-c"), QStringLiteral("import mutagen")}) == 0,
                        "python3-mutagen is not installed");
        VANTREL_REQUIRE(
            vantrel::test::runProgram(QStringLiteral("xorriso"), {QStringLiteral("-version")}) == 0,
            "xorriso is not installed");
        // Keys are created before the two values are stored: the MP3 flag chkCopyTagsSourceMP3 set
        // to "1", and the temp folder, with a trailing slash, inside the scratch home.
        vantrel::settings::ensureApplicationKeys();
        storeValue(QStringLiteral("Formats\\MP3"), QStringLiteral("chkCopyTagsSourceMP3"),
                   QStringLiteral("1"));
        storeValue(QStringLiteral("General"), QStringLiteral("txtTempDIr"),
                   home.scratch(QStringLiteral("temp")) + QLatin1Char('/'));
    }

    // What a file tagged with the genre of `code` must hold: the code's byte
    // and the name as given, or no genre at all for the code the list lacks.
    static void expectGenre(const std::map<QString, std::pair<int, QString>>& read,
                            const QString& file, int code) {
        SCOPED_TRACE(file.toStdString());
        const auto found = read.find(file);
        ASSERT_NE(found, read.end());
        const QString name = genreName(code);
        // An empty name marks a code the list lacks. Such a file must carry kNoGenre as its byte
        // and no TCON frame.
        if (name.isEmpty()) {
            EXPECT_EQ(found->second.first, vantrel::id3::kNoGenre);
            EXPECT_EQ(found->second.second, QStringLiteral("<none>"));
            return;
        }
        EXPECT_EQ(found->second.first, code) << name.toStdString();
        EXPECT_EQ(found->second.second, name);
    }

    // The scratch home of each test; every folder the tests use is taken from it.
    vantrel::test::ScopedProgramHome home;
};

TEST_F(GenreRoundTripTest, ConvertWithEveryGenreNameWritesItsByteAndName) {
    const QString folder = home.scratch(QStringLiteral("converted"));
    QDir().mkpath(folder);
    const QString source = vantrel::test::writeFile(home.scratch() + QStringLiteral("/tone.wav"),
                                                    wavWithGenre(QString()));
    // One file per code, named with three zero-padded digits (7 becomes 007.mp3). A code without a
    // name is given an empty --genre.
    for (int code = 0; code < kGenreCount; ++code) {
        QStringList arguments{QStringLiteral("convert"),
                              source,
                              folder + QStringLiteral("/%1.mp3").arg(code, 3, 10, QLatin1Char('0')),
                              QStringLiteral("--format"),
                              QStringLiteral("mp3"),
                              QStringLiteral("--title"),
                              QStringLiteral("Tone"),
                              QStringLiteral("--genre"),
                              genreName(code)};
        ASSERT_EQ(vantrel::test::runProgram(kCli, arguments), 0) << code;
    }
    const auto read = readGenres(folder);
    // Exactly one entry per code: a missing or extra file fails here, before the checks for each
    // code.
    ASSERT_EQ(read.size(), std::size_t(kGenreCount));
    for (int code = 0; code < kGenreCount; ++code) {
        expectGenre(read, QStringLiteral("%1.mp3").arg(code, 3, 10, QLatin1Char('0')), code);
    }
}

TEST_F(GenreRoundTripTest, BurnKeepsEveryGenreOfTheSourceTags) {
    const QString sources = home.scratch(QStringLiteral("sources"));
    // Computer discs keep the names the sources give; the genres are the point.
    QStringList arguments{QStringLiteral("burn"),     QStringLiteral("--drive"),
                          QStringLiteral("Z"),        QStringLiteral("--volume-id"),
                          QStringLiteral("GENRES"),   QStringLiteral("--profile"),
                          QStringLiteral("computer"), QStringLiteral("--")};
    // Each code gets its own WAV, whose LIST INFO genre is the code's name, appended to the
    // arguments after "--".
    for (int code = 0; code < kGenreCount; ++code) {
        arguments << vantrel::test::writeFile(
            sources + QStringLiteral("/%1.wav").arg(code, 3, 10, QLatin1Char('0')),
            wavWithGenre(genreName(code)));
    }
    const QString images = home.scratch(QStringLiteral("images"));
    // The image writer writes to the images folder, where the volume id GENRES gives the
    // GENRES.iso read next.
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));
    QByteArray out;
    ASSERT_EQ(vantrel::test::runProgram(kCli, arguments, &out), 0) << out.toStdString();
    const QString extracted = home.scratch(QStringLiteral("disc"));
    // xorriso extracts the whole disc tree from the image into the disc folder, where mutagen
    // reads it.
    ASSERT_EQ(
        vantrel::test::runProgram(QStringLiteral("xorriso"),
                                  {QStringLiteral("-osirrox"), QStringLiteral("on"),
                                   QStringLiteral("-indev"), images + QStringLiteral("/GENRES.iso"),
                                   QStringLiteral("-extract"), QStringLiteral("/"), extracted}),
        0);
    const auto read = readGenres(extracted);
    ASSERT_EQ(read.size(), std::size_t(kGenreCount));
    for (int code = 0; code < kGenreCount; ++code) {
        // On the disc each source keeps its file name with .mp3 appended, so 007.wav is read back
        // as 007.wav.mp3.
        expectGenre(read, QStringLiteral("%1.wav.mp3").arg(code, 3, 10, QLatin1Char('0')), code);
    }
}

// Names other taggers write for the same genres keep their code.
TEST(GenreTable, OtherSpellingsAndNumbersFindTheirCode) {
    // "Hip Hop" and "hip-hop" give the same code, surrounding spaces are trimmed, and a number
    // alone or in parentheses is taken as the code. 123, 148, the empty text and text with no
    // match all give 255.
    const std::pair<const char*, int> cases[] = {
        {"Hip Hop", 7}, {"hip-hop", 7},     {" Synthpop ", 147}, {"(17)", 17},
        {"147", 147},   {"123", 255},       {"148", 255},        {"A capella", 255},
        {"", 255},      {"Negerpunk", 133}, {"Rock & Roll", 78}, {"Unknown", 255}};
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(vantrel::id3::genreNumber(QString::fromUtf8(text)), code) << text;
    }
}

} // namespace
