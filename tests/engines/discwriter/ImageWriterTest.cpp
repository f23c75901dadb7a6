// The image-file writer end to end: what lands in the image, read back by
// xorriso; the names the images get; the drive answers of the image writer.
#include "DiscWriterFixture.h"
#include "IsoReader.h"

#include "engines/discwriter/ImageWriterSettings.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "settings/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace vantrel::test {
namespace {

using engines::DiscWriterEngine;

// The Joliet descriptor's volume ID, read from the image's bytes (isoinfo
// and xorriso show only the primary one): 16 big-endian UTF-16 units at
// byte 40 of the supplementary descriptor, padded with blanks.
QString jolietVolumeId(const QString& image) {
    const QByteArray bytes = readFile(image);
    // Volume descriptors start at block 16 of 2048 bytes; the loop stops when no whole block is
    // left.
    for (qsizetype block = 16; (block + 1) * 2048 <= bytes.size(); ++block) {
        const QByteArray descriptor = bytes.mid(block * 2048, 2048);
        // Every descriptor carries "CD001" at bytes 1 to 5, and type 255 ends the set, so scanning
        // stops at either.
        if (descriptor.mid(1, 5) != "CD001" || static_cast<quint8>(descriptor[0]) == 255) {
            break;
        }
        // Type 2 is a supplementary descriptor, and the escape sequence starting "%/" at byte 88
        // marks it as Joliet; only two bytes are compared, so any Joliet level matches.
        if (descriptor[0] == 2 && descriptor.mid(88, 2) == "%/") {
            QString label;
            for (int at = 40; at < 72; at += 2) {
                // High byte first: the bytes 0x00 0x4D give 'M'.
                label += QChar(static_cast<char16_t>(static_cast<quint8>(descriptor[at]) << 8 |
                                                     static_cast<quint8>(descriptor[at + 1])));
            }
            // trimmed drops the blank padding after a short label.
            return label.trimmed();
        }
    }
    // A readable marker makes a missing Joliet descriptor show plainly in a failed comparison.
    return QStringLiteral("(none)");
}

TEST_F(DiscWriterTest, WritesTheFilesAndIdsAsTheyWereGiven) {
    // 150 letters plus ".mp3" make 154 characters, longer than Joliet keeps.
    const QString longName = QString(QLatin1Char('L')).repeated(150) + QStringLiteral(".mp3");
    const QString accented = QStringLiteral("Ünïcödé – Ελληνικά 日本.mp3");
    // None of these sizes is a multiple of 2048, and one file is a single byte, so each file ends
    // in a partly filled block.
    const QByteArray first = randomBytes(300000, 1);
    const QByteArray second = randomBytes(70001, 2);
    const QByteArray third = randomBytes(1, 3);
    const QStringList files = {source(accented, first), source(longName, second),
                               source(QStringLiteral("plain.mp3"), third)};
    BurnRecorder recorder(*m_engine);
    m_engine->SelectDrive(QStringLiteral("Z: image"));
    burn(files, QStringLiteral("My Mp3 Disc"), recorder);
    ASSERT_TRUE(recorder.succeededInOrder()) << recorder.errorText.toStdString();

    // The image is named from the volume ID plus ".iso", and it is the only file in the folder.
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("My Mp3 Disc.iso")});
    const IsoReader iso{QDir(m_images).filePath(QStringLiteral("My Mp3 Disc.iso"))};
    // The map holds xorriso's pvd_info labels as keys.
    const auto descriptor = iso.primaryDescriptor();
    // The primary tree's label in its own characters; Joliet's as typed.
    EXPECT_EQ(descriptor.value(QStringLiteral("Volume Id")), QStringLiteral("MY_MP3_DISC"));
    EXPECT_EQ(jolietVolumeId(iso.image), QStringLiteral("My Mp3 Disc"));
    EXPECT_EQ(descriptor.value(QStringLiteral("System Id")), QStringLiteral("CDFS"));
    EXPECT_EQ(descriptor.value(QStringLiteral("Publisher Id")), QStringLiteral("Vantrel"));
    EXPECT_EQ(descriptor.value(QStringLiteral("App Id")), QStringLiteral("Vantrel"));

    QStringList expected = {accented, longName, QStringLiteral("plain.mp3")};
    // rockRidgeNames returns a sorted list, so the expected names are sorted too.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(iso.rockRidgeNames(), expected);
    // Joliet cuts a long name near 103 characters (64 without the long-names
    // option) and keeps its extension; the non-ASCII name stays whole.
    const QStringList joliet = iso.jolietNames();
    ASSERT_EQ(joliet.size(), 3);
    EXPECT_TRUE(joliet.contains(accented));
    EXPECT_TRUE(joliet.contains(QStringLiteral("plain.mp3")));
    EXPECT_TRUE(std::any_of(joliet.begin(), joliet.end(), [&](const QString& name) {
        // The Joliet copy of the long name must be at least 100 characters but under 154, still
        // start with 90 L's and keep ".mp3".
        return name.size() >= 100 && name.size() < longName.size() &&
               name.startsWith(QString(QLatin1Char('L')).repeated(90)) &&
               name.endsWith(QStringLiteral(".mp3"));
    })) << joliet.join(u'|').toStdString();

    const QString out = m_home.scratch(QStringLiteral("extracted"));
    for (const auto& [name, bytes] :
         {std::pair{accented, first}, {longName, second}, {QStringLiteral("plain.mp3"), third}}) {
        // Each target is named by its byte count; 300000, 70001 and 1 differ, so no extraction
        // overwrites another.
        const QString target = QDir(out).filePath(QString::number(bytes.size()));
        ASSERT_TRUE(iso.extract(name, target)) << name.toStdString();
        EXPECT_EQ(readFile(target), bytes) << name.toStdString();
    }
}

struct VolumeIdCase {
    // Each case is the volume ID passed to burn, the primary descriptor's expected label and the
    // Joliet one.
    const char* given; // UTF-8
    const char* written;
    const char* joliet; // the Joliet descriptor's 16 UTF-16 units
};

class VolumeIdTest : public DiscWriterTest, public ::testing::WithParamInterface<VolumeIdCase> {};

TEST_P(VolumeIdTest, LandsInTheDescriptorCutToItsWidth) {
    const QString given = QString::fromUtf8(GetParam().given);
    BurnRecorder recorder(*m_engine);
    // One 3-byte file is enough; only the descriptors are checked.
    burn({source(QStringLiteral("a.mp3"), "abc")}, given, recorder);
    ASSERT_EQ(recorder.errorNumber, 0) << recorder.errorText.toStdString();
    const QStringList images = folderEntries();
    // The image's name is not asserted here, since it follows the ID through imageBaseName;
    // exactly one must exist.
    ASSERT_EQ(images.size(), 1);
    const IsoReader iso{QDir(m_images).filePath(images.front())};
    EXPECT_EQ(iso.primaryDescriptor().value(QStringLiteral("Volume Id")),
              QString::fromUtf8(GetParam().written));
    EXPECT_EQ(jolietVolumeId(iso.image), QString::fromUtf8(GetParam().joliet));
}

// The 40-character ID is cut to 32 characters in the primary descriptor and to 16 units in Joliet.
// Twenty Ä become 20 A's in the primary and 16 Ä in Joliet. "x" plus 20 Ä becomes 21 uppercase
// letters, but only x and 15 Ä in Joliet.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeIdTest,
    ::testing::Values(
        VolumeIdCase{"MixedCase_disc", "MIXEDCASE_DISC", "MixedCase_disc"},
        VolumeIdCase{"NEW_MP3_CD", "NEW_MP3_CD", "NEW_MP3_CD"},
        // 40 characters: the descriptor holds 32 bytes.
        VolumeIdCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345",
                     "ABCDEFGHIJKLMNOP"},
        // Accents go in the primary tree; Joliet keeps whole characters.
        VolumeIdCase{"ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", "AAAAAAAAAAAAAAAAAAAA", "ÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ"},
        VolumeIdCase{"xÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ", "XAAAAAAAAAAAAAAAAAAAA", "xÄÄÄÄÄÄÄÄÄÄÄÄÄÄÄ"}));

TEST_F(DiscWriterTest, NeverReplacesAnImageAlreadyThere) {
    // The existing "Disc.iso" holds "mine", so any overwrite would show in its content.
    const QString existing = writeFile(QDir(m_images).filePath(QStringLiteral("Disc.iso")), "mine");
    const QString file = source(QStringLiteral("a.mp3"), randomBytes(5000, 4));
    for (int i = 0; i < 2; ++i) {
        // A new recorder per burn checks each burn's events on their own.
        BurnRecorder recorder(*m_engine);
        burn({file}, QStringLiteral("Disc"), recorder);
        ASSERT_TRUE(recorder.succeededInOrder()) << recorder.errorText.toStdString();
    }
    EXPECT_EQ(readFile(existing), QByteArray("mine"));
    // Two burns with the ID "Disc" take (2) and (3); in name order "Disc (2).iso" comes before
    // "Disc.iso" because a blank sorts before a dot.
    EXPECT_EQ(folderEntries(),
              (QStringList{QStringLiteral("Disc (2).iso"), QStringLiteral("Disc (3).iso"),
                           QStringLiteral("Disc.iso")}));
}

TEST_F(DiscWriterTest, AFileAddedTwiceIsWrittenOnceAndRemovedFilesStayOff) {
    const QString kept = source(QStringLiteral("kept.mp3"), randomBytes(4000, 5));
    const QString removed = source(QStringLiteral("removed.mp3"), randomBytes(4000, 6));
    // Same name in another folder: both go on the disc.
    const QString twin =
        writeFile(QDir(m_sources).filePath(QStringLiteral("sub/kept.mp3")), randomBytes(3000, 7));
    m_engine->AddFile(kept);
    m_engine->AddFile(removed);
    // The same file reached through sub/.. must not add a second entry.
    m_engine->AddFile(QDir(m_sources).filePath(QStringLiteral("sub/../kept.mp3")));
    m_engine->RemoveFile(removed);
    BurnRecorder recorder(*m_engine);
    // burn adds kept a third time, along with twin.
    burn({kept, twin}, QStringLiteral("Twice"), recorder);
    ASSERT_TRUE(recorder.succeededInOrder()) << recorder.errorText.toStdString();

    const IsoReader iso{QDir(m_images).filePath(QStringLiteral("Twice.iso"))};
    // Only the twin from another folder gets a suffix, "kept (2).mp3"; removed.mp3 is absent.
    EXPECT_EQ(iso.rockRidgeNames(),
              (QStringList{QStringLiteral("kept (2).mp3"), QStringLiteral("kept.mp3")}));
    const QString out = m_home.scratch(QStringLiteral("out"));
    ASSERT_TRUE(iso.extract(QStringLiteral("kept (2).mp3"), out + QStringLiteral("/twin")));
    EXPECT_EQ(readFile(out + QStringLiteral("/twin")), readFile(twin));
}

TEST_F(DiscWriterTest, ALinkIsWrittenAsTheFileItPointsTo) {
    const QByteArray bytes = randomBytes(20000, 16);
    const QString target = source(QStringLiteral("target.mp3"), bytes);
    const QString link = QDir(m_sources).filePath(QStringLiteral("link.mp3"));
    ASSERT_TRUE(QFile::link(target, link));
    BurnRecorder recorder(*m_engine);
    burn({link}, QStringLiteral("Linked"), recorder);
    ASSERT_TRUE(recorder.succeededInOrder()) << recorder.errorText.toStdString();
    const IsoReader iso{QDir(m_images).filePath(QStringLiteral("Linked.iso"))};
    EXPECT_EQ(iso.rockRidgeNames(), QStringList{QStringLiteral("link.mp3")});
    const QString out = m_home.scratch(QStringLiteral("out")) + QStringLiteral("/link.mp3");
    ASSERT_TRUE(iso.extract(QStringLiteral("link.mp3"), out));
    // The image holds the target's bytes under the link's name, not a link.
    EXPECT_FALSE(QFileInfo(out).isSymLink());
    EXPECT_EQ(readFile(out), bytes);
}

TEST_F(DiscWriterTest, ATestRunWritesNoImage) {
    m_engine->BurnFlag(true);
    m_engine->AddFile(source(QStringLiteral("a.mp3"), randomBytes(10000, 8)));
    m_engine->VolumeID(QStringLiteral("Test"));
    BurnRecorder recorder(*m_engine);
    // Burn is called directly: the recorder still sees a full successful sequence, yet the folder
    // stays empty.
    m_engine->Burn(kImageDrive, engines::kMaximumWriteSpeed);
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_TRUE(recorder.succeededInOrder()) << recorder.errorText.toStdString();
    EXPECT_TRUE(folderEntries().isEmpty()) << folderEntries().join(u',').toStdString();
}

TEST_F(DiscWriterTest, TheImageWriterIsABlankCdInTheDriveList) {
    QStringList drives;
    m_engine->GetDrives(drives);
    ASSERT_FALSE(drives.isEmpty());
    // The image writer is the last entry, starting with its letter and showing its folder.
    const QString entry = drives.back();
    EXPECT_TRUE(entry.startsWith(QStringLiteral("Z: "))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(m_images)) << entry.toStdString();
    QList<int> speeds;
    m_engine->GetSpeeds(u'Z', speeds);
    EXPECT_TRUE(speeds.isEmpty());
    EXPECT_TRUE(m_engine->IsMediaBlank(u'Z'));
    // The letter is taken in either case.
    EXPECT_TRUE(m_engine->IsMediaWritable(u'z'));
    // 737280000 is the default capacity shown in ImageWriterSettingsTest.
    EXPECT_EQ(m_engine->GetCapacity(u'Z'), 737280000);
    EXPECT_EQ(m_engine->GetUsedSpace(u'Z'), 0);
    // Eject and Cancel have nothing to act on; the test only needs them to return.
    m_engine->Eject(u'Z');
    m_engine->Cancel(); // nothing runs: harmless
}

TEST_F(DiscWriterTest, TheImageWriterHoldsNoMoreThanItsFolderCanTake) {
    // With a capacity larger than the disk, the reported capacity follows the free space instead.
    setCapacity(Q_INT64_C(1) << 52); // 4 PiB: more than any disk here
    const qint64 available = QStorageInfo(m_images).bytesAvailable();
    // Others may write to the same disk meanwhile.
    EXPECT_NEAR(double(m_engine->GetCapacity(u'Z')), double(available), 256.0 * 1024 * 1024);
    // A setting smaller than the free space is reported as set.
    setCapacity(1000);
    EXPECT_EQ(m_engine->GetCapacity(u'Z'), 1000);
}

TEST_F(DiscWriterTest, ALetterWithoutDriveIsNotReady) {
    QList<int> speeds;
    m_engine->GetSpeeds(u'Q', speeds);
    EXPECT_TRUE(speeds.isEmpty());
    EXPECT_FALSE(m_engine->IsMediaBlank(u'Q'));
    EXPECT_FALSE(m_engine->IsMediaWritable(u'Q'));
    // A letter that is not a drive reports -1 capacity and is neither blank nor writable.
    EXPECT_EQ(m_engine->GetCapacity(u'Q'), -1);
    EXPECT_EQ(m_engine->GetUsedSpace(u'Q'), 0);
}

TEST(ImageWriterSettingsTest, AMissingKeyIsCreatedWithTheDefaults) {
    // A fresh program home starts with no DiscWriter key.
    const ScopedProgramHome home;
    settings::RegistryRoutines key;
    key.KeyRoot = settings::applicationKeyRoot();
    key.Subkey = QStringLiteral("DiscWriter");
    ASSERT_FALSE(key.KeyExists());
    const auto loaded = engines::discwriter::loadImageWriterSettings();
    EXPECT_EQ(loaded.folder, QDir::homePath());
    EXPECT_EQ(loaded.capacity, 737280000);
    // Loading writes the defaults back, storing the capacity as text.
    ASSERT_TRUE(key.KeyExists());
    EXPECT_EQ(key.GetRegistryValue(QStringLiteral("ImageCapacity")).toString(),
              QStringLiteral("737280000"));
    // A value that makes no sense falls back instead of breaking the writer.
    key.SetRegistryValue(QStringLiteral("ImageCapacity"), QStringLiteral("lots"), 1);
    EXPECT_EQ(engines::discwriter::loadImageWriterSettings().capacity, 737280000);
}

// Values stored by the earlier writer (one value at a time) read through the
// config type and written back leave the store byte for byte as it was.
TEST(ImageWriterSettingsTest, StoredValuesReadAndWriteBackUnchanged) {
    const ScopedProgramHome home;
    settings::ensureApplicationKeys();
    settings::RegistryRoutines key;
    key.KeyRoot = settings::applicationKeyRoot();
    key.Subkey = QStringLiteral("DiscWriter");
    ASSERT_TRUE(key.CreateKey());
    ASSERT_TRUE(
        key.SetRegistryValue(QStringLiteral("ImageFolder"), QStringLiteral("/srv/discs"), 1));
    ASSERT_TRUE(
        key.SetRegistryValue(QStringLiteral("ImageCapacity"), QStringLiteral("650000000"), 1));
    // The store is read after the values are set, so a load and save must leave it unchanged.
    const QByteArray before = readFile(settings::RegistryStore::defaultPath());

    const auto loaded = engines::discwriter::loadImageWriterSettings();
    EXPECT_EQ(loaded.folder, QStringLiteral("/srv/discs"));
    EXPECT_EQ(loaded.capacity, 650000000);
    ASSERT_TRUE(engines::discwriter::saveImageWriterSettings(loaded));
    EXPECT_EQ(readFile(settings::RegistryStore::defaultPath()), before);
}

} // namespace
} // namespace vantrel::test
