// The fuzz targets' checks on the seed corpus and on every input the fuzzers
// ever found failing. With VANTREL_FUZZ_CORPUS set, the seeds are also
// written there as files (fuzz/run-fuzzers.sh uses that).
#include "Id3FuzzChecks.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vantrel::id3::fuzz;
using vantrel::test::ScopedProgramHome;

namespace {

using Check = QString (*)(const QByteArray&, const QString&);

const std::pair<const char*, Check> kChecks[] = {
    {"readVersion1", readVersion1},
    {"updateVersion1", updateVersion1},
    {"readVersion2", readVersion2},
    {"updateVersion2", updateVersion2},
};

// Inputs the fuzzers found, as hex, with the check that failed on them.
struct Regression {
    const char* what;
    const char* hex;
};
const Regression kRegressions[] = {
    {"empty input", ""},
    // Bytes before a tag that become a plausible tag header once a new tag
    // follows them.
    {"updateVersion2: prefix pairs with the new header",
     "49443303494433030080000000135052495600000101010180000000800000ebebebebebebebebeb0013030703eb"
     "4944330300800f00001350524956310000000600b0b0b0006febebebebebebebebebebebebebebeb03eb"},
    // 127 bytes with an MPEG frame header inside: the ID3v1 block is
    // appended, every byte before it kept.
    {"updateVersion1: a file shorter than a block",
     "494433040001010101010101010101011500000000000000010101010101010101010101030101010101020202"
     "020202020201000000000000b1ffffff2020020202020202020202020202020202020202330400"
     "10ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff030000000f540000030000"},
};

} // namespace

TEST(FuzzSeeds, EverySeedPassesEveryCheck) {
    ScopedProgramHome home;
    const QString folder = home.scratch();
    const QByteArray corpus = qgetenv("VANTREL_FUZZ_CORPUS");
    for (const auto& [name, input] : seedInputs()) {
        for (const auto& [checkName, check] : kChecks) {
            EXPECT_EQ(check(input, folder), QString()) << name.toStdString() << " " << checkName;
        }
        if (!corpus.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(corpus));
            QFile file(QString::fromLocal8Bit(corpus) + QLatin1Char('/') + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(input);
        }
    }
}

TEST(FuzzRegressions, FoundInputsPassEveryCheck) {
    ScopedProgramHome home;
    const QString folder = home.scratch();
    for (const Regression& regression : kRegressions) {
        const QByteArray input = QByteArray::fromHex(regression.hex);
        for (const auto& [checkName, check] : kChecks) {
            EXPECT_EQ(check(input, folder), QString()) << regression.what << " " << checkName;
        }
    }
}
