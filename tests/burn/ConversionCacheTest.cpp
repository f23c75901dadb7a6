// The conversion cache: a burn of a list made before takes its MP3s from the
// temp folder instead of decoding, and decodes again whatever no longer
// matches (source touched, format or tags changed, cached file damaged);
// the cache keeps to its size limit, least recently used first.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "burnjob/BurnJob.h"
#include "burnjob/ConversionCache.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/transcode/TranscodeEngine.h"
#include "settings/ConversionCacheConfig.h"
#include "settings/ProgramOptions.h"
#include "tracks/TrackColumn.h"
#include "tracks/TracksModel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using vantrel::burn::BurnChoices;
using vantrel::burn::BurnJob;
using vantrel::burn::ConversionCache;
using vantrel::burn::Phase;
using vantrel::burn::PhaseReport;
using vantrel::tracks::TrackColumn;

constexpr const char* kFormat = "False\r\nFalse\r\n320\r\n4\r\n128\r\n";

// Writes new bytes into a file and puts its size and time back as they were.
void damageKeepingSizeAndTime(const QString& path) {
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(file.size() / 2);
    file.write(QByteArray(64, '\x55'));
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The cached MP3 of a track's file name that was used last, as the cache's
// index records it (each burn decodes into a folder of its own).
QString lastCachedFile(const QString& temp, const QString& name) {
    const QJsonArray entries =
        QJsonDocument::fromJson(
            vantrel::test::readFile(temp + QStringLiteral("/.vantrel-cache/conversions.json")))
            .array();
    QString file;
    qint64 used = -1;
    for (const QJsonValue& value : entries) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("file")).toString().endsWith(QLatin1Char('/') + name) &&
            entry.value(QStringLiteral("used")).toInteger() > used) {
            used = entry.value(QStringLiteral("used")).toInteger();
            file = temp + QLatin1Char('/') + entry.value(QStringLiteral("file")).toString();
        }
    }
    return file;
}

// What one burn of a list did.
struct BurnResult {
    bool finished = false;
    QStringList decoded; // names of the tracks decoded
    int fromCache = -1;
    QString image;
};

// A list of `sources` as a fresh burn makes it (as the terminal's burn
// does: no MP3 recorded from before), `edit` changing rows first, burnt to
// an image named `volumeId` with the real engines.
BurnResult burnList(const QStringList& sources, const QString& images, const QString& volumeId,
                    const std::function<void(vantrel::tracks::TracksModel&)>& edit = {}) {
    vantrel::tracks::TracksModel tracks;
    for (const QString& source : sources) {
        const int row = vantrel::test::addTrack(tracks, source, true, QString::fromLatin1(kFormat));
        tracks.SetCell(row, TrackColumn::COL_TAG_TITLE, QFileInfo(source).baseName());
    }
    if (edit) {
        edit(tracks);
    }
    const auto transcoder = vantrel::engines::createTranscodeEngine();
    const auto writer = vantrel::engines::createDiscWriterEngine();
    QStringList drives;
    writer->GetDrives(drives);
    BurnResult result;
    if (drives.isEmpty()) {
        return result;
    }
    vantrel::test::ScriptedQuestions questions;
    {
        BurnJob job(tracks, *transcoder, *writer, questions,
                    BurnChoices{[&drives] { return drives.last(); }, [] { return 7056; },
                                [volumeId] {
                                    return volumeId;
                                }});
        job.SetParallelJobs(2);
        QObject::connect(&job, &BurnJob::phaseChanged, &job, [&result](const PhaseReport& report) {
            if (report.phase == Phase::Decoding && !result.decoded.contains(report.trackName)) {
                result.decoded << report.trackName;
            }
        });
        QObject::connect(&job, &BurnJob::cacheCounted, &job,
                         [&result](int fromCache, int) { result.fromCache = fromCache; });
        QSignalSpy finished(&job, &BurnJob::finished);
        job.Start();
        result.finished = vantrel::test::waitUntil([&] { return finished.count() == 1; }, 180000);
        if (!result.finished) {
            ADD_FAILURE() << job.StatusText().toStdString();
        }
        // A fresh list has no MP3 of an earlier burn: a track to decode
        // that did not come from the cache was decoded (two run at once,
        // and the phases name only the lowest).
        for (const auto& track : job.Plan().tracks) {
            if (!track.fromCache && !result.decoded.contains(track.name) && track.decode) {
                result.decoded << track.name;
            }
        }
    }
    transcoder->Shutdown();
    result.image = images + QLatin1Char('/') + volumeId + QStringLiteral(".iso");
    return result;
}

class ConversionCacheBurn : public ::testing::Test {
protected:
    void SetUp() override {
        QByteArray out;
        VANTREL_REQUIRE(vantrel::test::runProgram(QStringLiteral("xorriso"),
                                                  {QStringLiteral("-version")}, &out) == 0,
                        "xorriso reads the images back");
        vantrel::settings::ProgramOptions = {};
        vantrel::settings::ProgramOptions.TempDir = m_home.scratch(QStringLiteral("temp"));
        m_images = m_home.scratch(QStringLiteral("images"));
        vantrel::test::setImageWriter(m_images, Q_INT64_C(737280000));
        const QString folder = m_home.scratch(QStringLiteral("sources"));
        for (const char* name : {"alpha.wav", "beta.wav", "gamma.wav"}) {
            const QString path = vantrel::test::makeTone(folder, QString::fromLatin1(name), 3);
            ASSERT_FALSE(path.isEmpty()) << name;
            m_sources << path;
        }
    }

    // A track's file as the image holds it.
    QByteArray onDisc(const QString& image, const QString& name) {
        const QString copy = vantrel::test::isoExtract(
            image, name, m_home.scratch(image.section(QLatin1Char('/'), -1)));
        return copy.isEmpty() ? QByteArray() : vantrel::test::readFile(copy);
    }

    vantrel::test::ScopedProgramHome m_home;
    QString m_images;
    QStringList m_sources;
};

// The same list burnt again decodes nothing and puts the same bytes on the disc.
TEST_F(ConversionCacheBurn, ASecondBurnOfTheListDecodesNothing) {
    const BurnResult first = burnList(m_sources, m_images, QStringLiteral("FIRST"));
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.decoded.size(), 3);
    EXPECT_EQ(first.fromCache, 0);

    const BurnResult second = burnList(m_sources, m_images, QStringLiteral("SECOND"));
    ASSERT_TRUE(second.finished);
    EXPECT_TRUE(second.decoded.isEmpty()) << second.decoded.join(QLatin1Char(','));
    EXPECT_EQ(second.fromCache, 3);
    for (const char* name : {"alpha.wav.mp3", "beta.wav.mp3", "gamma.wav.mp3"}) {
        const QByteArray before = onDisc(first.image, QString::fromLatin1(name));
        ASSERT_FALSE(before.isEmpty()) << name;
        EXPECT_EQ(onDisc(second.image, QString::fromLatin1(name)), before) << name;
    }
}

// What no longer matches is decoded again; the other tracks still come
// from the cache.
TEST_F(ConversionCacheBurn, ATrackThatChangedIsDecodedAgain) {
    ASSERT_TRUE(burnList(m_sources, m_images, QStringLiteral("FIRST")).finished);
    struct Change {
        const char* label;
        std::function<void()> before;                            // done to the files
        std::function<void(vantrel::tracks::TracksModel&)> edit; // done to the list
    };
    const QString temp = vantrel::settings::ProgramOptions.TempDir;
    const std::vector<Change> changes = {
        {"source touched",
         [this] {
             QFile file(m_sources[0]);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.setFileTime(QDateTime::currentDateTime().addSecs(-5),
                              QFileDevice::FileModificationTime);
         },
         {}},
        {"format changed",
         {},
         [](vantrel::tracks::TracksModel& tracks) {
             tracks.SetCell(1, TrackColumn::COL_FORMAT,
                            QStringLiteral("False\r\nFalse\r\n320\r\n4\r\n192\r\n"));
         }},
        {"tags changed",
         {},
         [](vantrel::tracks::TracksModel& tracks) {
             tracks.SetCell(1, TrackColumn::COL_TAG_TITLE, QStringLiteral("A new title"));
         }},
        {"cached file damaged",
         [temp] {
             const QString cached = lastCachedFile(temp, QStringLiteral("alpha.wav.mp3"));
             ASSERT_FALSE(cached.isEmpty());
             damageKeepingSizeAndTime(cached);
         },
         {}},
    };
    int round = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.label);
        if (change.before) {
            change.before();
        }
        const QString volume = QStringLiteral("ROUND%1").arg(++round);
        const BurnResult burnt = burnList(m_sources, m_images, volume, change.edit);
        ASSERT_TRUE(burnt.finished);
        EXPECT_EQ(burnt.decoded, QStringList{QStringLiteral("alpha.wav")});
        EXPECT_EQ(burnt.fromCache, 2);
        // The disc holds a sound MP3 of the track, as ffprobe reads it.
        const QString copy = vantrel::test::isoExtract(burnt.image, QStringLiteral("alpha.wav.mp3"),
                                                       m_home.scratch(volume));
        EXPECT_NEAR(vantrel::test::probeDuration(copy), 3.0, 0.1);
        // Changing back finds the MP3 made before the change still cached.
        if (change.edit) {
            const BurnResult back = burnList(m_sources, m_images, volume + QStringLiteral("B"));
            ASSERT_TRUE(back.finished);
            EXPECT_TRUE(back.decoded.isEmpty()) << back.decoded.join(QLatin1Char(','));
            EXPECT_EQ(back.fromCache, 3);
        }
    }
}

// The cache itself, on plain files: least recently used go first when the
// limit is passed, the running job's files never, and an index entry whose
// file changed is not given out.
TEST(ConversionCacheLimit, EvictsTheLeastRecentlyUsedBeyondTheLimit) {
    vantrel::test::ScopedProgramHome home;
    const QString temp = home.scratch(QStringLiteral("temp"));
    const QString sources = home.scratch(QStringLiteral("sources"));
    const auto made = [&](const QString& name, int kb) {
        return vantrel::test::writeFile(temp + QLatin1Char('/') + name, QByteArray(kb * 1024, 'm'));
    };
    QStringList keys;
    for (int i = 0; i < 4; ++i) {
        const QString source = vantrel::test::writeFile(sources + QStringLiteral("/s%1.wav").arg(i),
                                                        QByteArray(1000 + i, char('a' + i)));
        keys << ConversionCache::keyOf(source, QStringLiteral("recipe"));
        ASSERT_FALSE(keys.back().isEmpty());
    }
    // Another recipe, or another file of the same bytes, is another key.
    EXPECT_NE(ConversionCache::keyOf(sources + QStringLiteral("/s0.wav"), QStringLiteral("other")),
              keys[0]);
    const QString twin =
        vantrel::test::writeFile(sources + QStringLiteral("/twin.wav"), QByteArray(1000, 'a'));
    EXPECT_NE(ConversionCache::keyOf(twin, QStringLiteral("recipe")), keys[0]);
    EXPECT_TRUE(ConversionCache::keyOf(sources + QStringLiteral("/none.wav"), QStringLiteral("r"))
                    .isEmpty());

    ConversionCache cache(temp, 1000 * 1024);
    const QString a = made(QStringLiteral("a.mp3"), 400);
    cache.store(keys[0], a, {a});
    const QString b = made(QStringLiteral("b.mp3"), 400);
    cache.store(keys[1], b, {b});
    EXPECT_EQ(cache.find(keys[0]), a); // a is now used after b
    const QString c = made(QStringLiteral("c.mp3"), 400);
    cache.store(keys[2], c, {c});
    // 1200 KB over a 1000 KB limit: b, the least recently used, went.
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(cache.find(keys[1]).isEmpty());
    EXPECT_EQ(cache.find(keys[0]), a);
    EXPECT_EQ(cache.find(keys[2]), c);
    EXPECT_LE(cache.bytes(), 1000 * 1024);

    // Files of the running job stay even beyond the limit.
    const QString d = made(QStringLiteral("d.mp3"), 900);
    cache.store(keys[3], d, {a, c, d});
    EXPECT_TRUE(QFileInfo::exists(a) && QFileInfo::exists(c) && QFileInfo::exists(d));

    // A file changed behind the cache's back is not given out, and its
    // entry goes.
    damageKeepingSizeAndTime(c);
    EXPECT_TRUE(cache.find(keys[2]).isEmpty());
    EXPECT_TRUE(cache.find(keys[2]).isEmpty());

    // A limit of 0 keeps nothing.
    ConversionCache off(temp, 0);
    EXPECT_TRUE(off.find(keys[0]).isEmpty());

    // An index that names a file outside the temp folder gives nothing.
    vantrel::test::writeFile(cache.indexPath(),
                             QStringLiteral("[{\"key\":\"%1\",\"file\":\"../sources/s0.wav\","
                                            "\"bytes\":1000,\"modified\":0,\"sha256\":\"x\"}]")
                                 .arg(keys[0])
                                 .toUtf8());
    EXPECT_TRUE(cache.find(keys[0]).isEmpty());
}

// The limit is a setting of its own, 2 GB unless stored otherwise.
TEST(ConversionCacheLimit, TheLimitIsASetting) {
    vantrel::test::ScopedProgramHome home;
    vantrel::settings::ensureApplicationKeys();
    EXPECT_EQ(vantrel::settings::ConversionCacheConfig::read().limitBytes(),
              Q_INT64_C(2048) * 1024 * 1024);
    vantrel::settings::ConversionCacheConfig config;
    config.limitMb = 5;
    ASSERT_TRUE(config.write());
    EXPECT_EQ(vantrel::settings::ConversionCacheConfig::read().limitBytes(), 5 * 1024 * 1024);
}

} // namespace
