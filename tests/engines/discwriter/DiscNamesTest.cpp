// The names worked out before a disc is written: readable cuts and numbering,
// the ISO label, and each tree's names against what isoinfo and xorriso read.
#include "DiscWriterFixture.h"
#include "IsoReader.h"

#include "engines/discwriter/DiscNames.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace vantrel::test {
namespace {

using engines::DiscFormat;
using engines::discwriter::cutName;
using engines::discwriter::isoVolumeLabel;
using engines::discwriter::NamePlan;
using engines::discwriter::numberedName;
using engines::discwriter::planDiscNames;

// The second value is the name limit the cuts below keep to: 64 units for car and 103 for
// computer.
constexpr DiscFormat kCarFormat{2, 64};
constexpr DiscFormat kComputerFormat{3, 103};

// Two 122-character names that share their first 110 characters.
QString sharedHead() {
    // left(110) keeps the first 110 characters of the phrase. Adding "Part One.mp3" or "Part
    // Two.mp3", 12 each, gives two 122-character names.
    return QStringLiteral("An Extremely Long Track Title Written Especially For Car Stereo "
                          "Listening On Long Drives Across The Countryside ")
        .left(110);
}

// Every file of the tree isoinfo reads with `treeOption` ("" for ISO 9660,
// "-J" for Joliet), sorted, without ";1" and the leading "/".
QStringList isoinfoFiles(const QString& image, const QString& treeOption) {
    // -i names the image and -f prints every path from the root, one per line.
    QStringList arguments{QStringLiteral("-i"), image, QStringLiteral("-f")};
    if (!treeOption.isEmpty()) {
        // isoinfo writes no UTF-8: Latin-1, with "_" for what it cannot hold.
        arguments << treeOption << QStringLiteral("-j") << QStringLiteral("iso8859-1");
    }
    QByteArray out;
    runProgram(QStringLiteral("isoinfo"), arguments, &out);
    QStringList names;
    // A line such as "/01___SPEAK_TO_ME.MP3;1" becomes "01___SPEAK_TO_ME.MP3"; a line without ";1"
    // only loses its "/".
    for (QString line : QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.endsWith(QStringLiteral(";1"))) {
            line.chop(2);
        }
        names.append(line.mid(1));
    }
    // Sorted, so the comparison does not depend on the order in which isoinfo walks the tree.
    std::sort(names.begin(), names.end());
    return names;
}

// The Rock Ridge paths of every file, as xorriso finds them.
QStringList xorrisoFiles(const QString& image) {
    QByteArray out;
    // -find / -type f prints regular files only, each path in single quotes.
    runProgram(QStringLiteral("xorriso"),
               {QStringLiteral("-indev"), image, QStringLiteral("-find"), QStringLiteral("/"),
                QStringLiteral("-type"), QStringLiteral("f")},
               &out);
    QStringList names;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        // Lines that are not quoted paths are skipped. mid(2, size - 3) drops "'/" at the front
        // and "'" at the end: "'/a/b.mp3'" gives "a/b.mp3".
        if (line.startsWith(QStringLiteral("'/")) && line.endsWith(QLatin1Char('\''))) {
            names.append(line.mid(2, line.size() - 3));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A name as isoinfo shows it in Latin-1.
QString asIsoinfoShows(QString name) {
    for (QChar& c : name) {
        // Each QChar is one UTF-16 unit, so a character outside Latin-1 becomes "_", and an emoji,
        // stored as a surrogate pair, becomes "__".
        if (c.unicode() >= 0x100) {
            c = QLatin1Char('_');
        }
    }
    return name;
}

QStringList sorted(QStringList names) {
    std::sort(names.begin(), names.end());
    return names;
}

// name labels the test instance; format is what the plan and the burn use.
struct FormatCase {
    const char* name;
    DiscFormat format;
};

class WrittenNamesTest : public DiscWriterTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(WrittenNamesTest, PreviewEqualsWhatTheImageHoldsInEveryTree) {
    VANTREL_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("isoinfo")).isEmpty(),
                    "isoinfo (genisoimage) is not installed");
    const DiscFormat format = GetParam().format;
    const QString differsLate = QStringLiteral("Symphony No 9 in D minor Op 125 Choral, "
                                               "the First Movement: Allegro ma non troppo");
    // Each pair tests one rule. Entries 1 and 2 share their first 110 characters and 3 and 4
    // differ only at the end. In entry 5, 59 "B"s put the emoji at units 59 and 60, so a 64-unit
    // limit less ".mp3" leaves 60 units and would split the pair. Entry 6 mixes accents, Greek and
    // an emoji, and entries 7 and 8 differ only by case.
    const QStringList wanted = {
        QStringLiteral("01 - Speak to Me.mp3"),
        sharedHead() + QStringLiteral("Part One.mp3"),
        sharedHead() + QStringLiteral("Part Two.mp3"),
        differsLate + QStringLiteral(" I.mp3"),
        differsLate + QStringLiteral(" II.mp3"),
        // A character outside the BMP where a 64-unit cut falls.
        QString(QLatin1Char('B')).repeated(59) + QStringLiteral("\U0001F3B5 tail end.mp3"),
        QStringLiteral("Ünïcödé – Ελληνικά \U0001F3B5.mp3"),
        QStringLiteral("song.mp3"),
        QStringLiteral("SONG.mp3"),
    };
    // The plan is made over all names at once, since numbering depends on the others. It has one
    // entry per wanted name in the same order, which the size check confirms.
    const NamePlan plan = planDiscNames(wanted, format);
    ASSERT_TRUE(plan.error.isEmpty()) << plan.error;
    ASSERT_EQ(plan.names.size(), wanted.size());

    QStringList chosen;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QString file =
            source(QStringLiteral("source%1.mp3").arg(i), randomBytes(1000 + i, quint32(i)));
        // Each source is added under its planned name. Its content of 1000 + i bytes with seed i
        // lets it be told apart when it is extracted later.
        m_engine->AddFileAs(file, plan.names[i].chosen);
        chosen.append(plan.names[i].chosen);
        SCOPED_TRACE(plan.names[i].chosen.toStdString());
        EXPECT_LE(plan.names[i].chosen.size(), format.jolietNameUnits);
        EXPECT_TRUE(plan.names[i].chosen.endsWith(QStringLiteral(".mp3")));
    }
    // Nothing is renamed silently: the case-only twin is numbered, the
    // shortened names say so.
    EXPECT_EQ(plan.names[8].chosen, QStringLiteral("SONG (2).mp3"));
    // song.mp3 keeps its name and the later case-only twin, SONG.mp3, gets " (2)" before its
    // extension.
    EXPECT_TRUE(plan.names[8].numbered);
    EXPECT_FALSE(plan.names[0].shortened);
    EXPECT_EQ(plan.names[0].chosen, wanted[0]);
    // In the ISO 9660 tree, letters go to upper case and the blanks and dash to "_": "01 - Speak
    // to Me.mp3" gives "01___SPEAK_TO_ME.MP3".
    EXPECT_EQ(plan.names[0].written.iso9660, QStringLiteral("01___SPEAK_TO_ME.MP3"));
    EXPECT_TRUE(plan.names[1].shortened);
    // removeDuplicates returns how many it dropped, so 0 means every chosen name is distinct.
    EXPECT_EQ(chosen.removeDuplicates(), 0);

    // The image is written with the same format the plan was made for; otherwise the trees would
    // not match the plan.
    m_engine->Format(format);
    BurnRecorder recorder(*m_engine);
    burn({}, QStringLiteral("Names"), recorder);
    ASSERT_TRUE(recorder.succeededInOrder()) << recorder.errorText;
    const QString image = QDir(m_images).filePath(QStringLiteral("Names.iso"));

    QStringList iso, joliet, jolietShown, rockRidge;
    for (const auto& name : plan.names) {
        iso.append(name.written.iso9660);
        joliet.append(name.written.joliet);
        jolietShown.append(asIsoinfoShows(name.written.joliet));
        rockRidge.append(name.written.rockRidge);
    }
    EXPECT_EQ(sorted(iso), isoinfoFiles(image, QString()));
    // isoinfo shows Joliet in Latin-1, so it is compared with the names after asIsoinfoShows.
    // IsoReader then reads the same tree with the full Unicode names.
    EXPECT_EQ(sorted(jolietShown), isoinfoFiles(image, QStringLiteral("-J")));
    EXPECT_EQ(sorted(joliet), IsoReader{image}.jolietNames());
    EXPECT_EQ(sorted(rockRidge), xorrisoFiles(image));
    // The Rock Ridge tree holds the chosen names unchanged.
    EXPECT_EQ(sorted(rockRidge), sorted(chosen));
    // Each file keeps its own data under its names.
    const IsoReader reader{image};
    const QString out = m_home.scratch(QStringLiteral("out"));
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QString target = QDir(out).filePath(QString::number(i));
        // Each file is extracted by its Rock Ridge path to a target named by its index, and must
        // hold the bytes made for that index.
        ASSERT_TRUE(reader.extract(plan.names[i].written.rockRidge, target));
        EXPECT_EQ(readFile(target), randomBytes(1000 + i, quint32(i)));
    }
}

// The name generator turns each FormatCase into the instance suffix "car" or "computer".
INSTANTIATE_TEST_SUITE_P(Formats, WrittenNamesTest,
                         ::testing::Values(FormatCase{"car", kCarFormat},
                                           FormatCase{"computer", kComputerFormat}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DiscNamesTest, TwoLongNamesSharingTheirHeadAreCutReadablyAndNumbered) {
    const NamePlan plan = planDiscNames({sharedHead() + QStringLiteral("Part One.mp3"),
                                         sharedHead() + QStringLiteral("Part Two.mp3")},
                                        kCarFormat);
    // With the 64-unit car limit, the first name is cut after "For Car", 56 units, plus ".mp3" for
    // 60. The numbered twin adds " (2)" for 64, and adding " Stereo" would have made 67.
    ASSERT_TRUE(plan.error.isEmpty()) << plan.error;
    // Cut after a whole word, the extension kept; the second told apart by a number.
    EXPECT_EQ(plan.names[0].chosen,
              QStringLiteral("An Extremely Long Track Title Written Especially For Car.mp3"));
    EXPECT_EQ(plan.names[1].chosen,
              QStringLiteral("An Extremely Long Track Title Written Especially For Car (2).mp3"));
    EXPECT_TRUE(plan.names[1].numbered);
    // In the Joliet tree the numbered name is written exactly as chosen.
    EXPECT_EQ(plan.names[1].written.joliet, plan.names[1].chosen);
}

TEST(DiscNamesTest, CutsKeepTheExtensionAndWholeCharacters) {
    struct Case {
        QString name;
        int units;
        QString cut;
    };
    const QString emoji = QStringLiteral("\U0001F3B5");
    // Worked cuts, with the extension's 4 units taken first. "one two three four five.mp3" at 20
    // leaves 16 units, and "one two three four" needs 18, so "one two three" is kept. At 14, 10
    // units remain: "abcdefghij". Nine letters plus the 2-unit emoji need 11, so the emoji goes,
    // while eight letters plus it fit exactly. "Artist - So…" drops the trailing " -". With no
    // extension, all 10 units are the name.
    const Case cases[] = {
        {QStringLiteral("short.mp3"), 64, QStringLiteral("short.mp3")},
        {QStringLiteral("one two three four five.mp3"), 20, QStringLiteral("one two three.mp3")},
        // No word ends in the last third: cut after a whole character.
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz.mp3"), 14, QStringLiteral("abcdefghij.mp3")},
        // A surrogate pair is never split.
        {QStringLiteral("abcdefghi") + emoji + QStringLiteral("xyz.mp3"), 14,
         QStringLiteral("abcdefghi.mp3")},
        {QStringLiteral("abcdefgh") + emoji + QStringLiteral("xyz.mp3"), 14,
         QStringLiteral("abcdefgh") + emoji + QStringLiteral(".mp3")},
        // Dashes and blanks left at the cut go.
        {QStringLiteral("Artist - Some Long Title.mp3"), 15, QStringLiteral("Artist.mp3")},
        {QStringLiteral("noextension_at_all_here"), 10, QStringLiteral("noextensio")},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name.toStdString());
        EXPECT_EQ(cutName(item.name, item.units), item.cut);
    }
    // numberedName puts " (n)" before the extension. "a (2).mp3" needs 9 units, so with 8 it
    // returns an empty string.
    EXPECT_EQ(numberedName(QStringLiteral("song.mp3"), 2, 64), QStringLiteral("song (2).mp3"));
    EXPECT_EQ(numberedName(QStringLiteral("a.mp3"), 2, 8), QString());
}

TEST(DiscNamesTest, NamesThatCannotBeMadeUniqueAreAnError) {
    // Room for one name of three units and the extension only.
    const NamePlan plan =
        planDiscNames({QStringLiteral("abc.mp3"), QStringLiteral("ABC.mp3")}, DiscFormat{3, 7});
    // When a name cannot be placed, the plan holds no names at all rather than a partial list, and
    // the error names the one that failed.
    EXPECT_TRUE(plan.names.isEmpty());
    EXPECT_TRUE(plan.error.contains(QStringLiteral("ABC.mp3"))) << plan.error;
}

TEST(DiscNamesTest, FoldersNineLevelsDeepGetTheirNamesInEveryTree) {
    // The path is nine folders deep, a through i, with a blank in the file name.
    const QString deep = QStringLiteral("a/b/c/d/e/f/g/h/i/deep song.mp3");
    const NamePlan plan = planDiscNames({deep, QStringLiteral("top.mp3")}, kComputerFormat);
    ASSERT_TRUE(plan.error.isEmpty()) << plan.error;
    // Rock Ridge and Joliet keep the whole path. The ISO 9660 name is only checked at its end,
    // where the blank becomes "_" and the letters go to upper case.
    EXPECT_EQ(plan.names[0].written.rockRidge, deep);
    EXPECT_EQ(plan.names[0].written.joliet, deep);
    EXPECT_TRUE(plan.names[0].written.iso9660.endsWith(QStringLiteral("DEEP_SONG.MP3")))
        << plan.names[0].written.iso9660;
}

TEST(DiscNamesTest, TheIsoLabelUsesOnlyWhatThatTreeAllows) {
    // "My Car Mix!" becomes upper case, with the blanks as "_" and "!" dropped. Accents lose their
    // marks and a double blank gives one "_". "--" leaves nothing, 40 characters are cut to 32,
    // and the Greek word and the blank before "2024" go.
    const std::pair<const char*, const char*> cases[] = {
        {"NEW_MP3_CD", "NEW_MP3_CD"},
        {"My Car Mix!", "MY_CAR_MIX"},
        {"Ünïcödé  disc", "UNICODE_DISC"},
        {"--", ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
        {"Ελληνικά 2024", "2024"},
    };
    for (const auto& [typed, label] : cases) {
        // The typed and expected texts are UTF-8 byte strings, so both go through fromUtf8 before
        // comparing.
        EXPECT_EQ(isoVolumeLabel(QString::fromUtf8(typed)), QString::fromUtf8(label)) << typed;
    }
}

} // namespace
} // namespace vantrel::test
