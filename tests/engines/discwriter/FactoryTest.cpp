// Windows create their engines through the factory; tests install their own.
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/discwriter/LibburnDiscWriter.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using engines::DiscWriterEngine;

class RecordingWriter : public DiscWriterEngine {
public:
    void GetDrives(QStringList& drives) override { drives.append(QStringLiteral("D: fake")); }
    void GetSpeeds(QChar, QList<int>& speeds) override { speeds = {1764, 7056}; }
    void SelectDrive(const QString&) override {}
    void AddFile(const QString&) override {}
    void RemoveFile(const QString&) override {}
    bool IsMediaBlank(QChar) override { return true; }
    bool IsMediaWritable(QChar) override { return true; }
    qint64 GetCapacity(QChar) override { return 1; }
    qint64 GetUsedSpace(QChar) override { return 0; }
    void Burn(QChar, int) override {}
    void Cancel() override {}
    void Eject(QChar) override {}
};

TEST(DiscWriterFactoryTest, AnInstalledFactoryIsUsedUntilItIsRemoved) {
    EXPECT_NE(dynamic_cast<engines::discwriter::LibburnDiscWriter*>(
                  engines::createDiscWriterEngine().get()),
              nullptr);
    const auto previous =
        engines::setDiscWriterEngineFactory([] { return std::make_unique<RecordingWriter>(); });
    EXPECT_FALSE(previous);
    const auto fake = engines::createDiscWriterEngine();
    ASSERT_NE(dynamic_cast<RecordingWriter*>(fake.get()), nullptr);
    // The identification texts are kept by the base class for every engine.
    fake->VolumeID(QStringLiteral("Mixed Case"));
    fake->BurnFlag(true);
    EXPECT_EQ(fake->VolumeID(), QStringLiteral("Mixed Case"));
    EXPECT_TRUE(fake->BurnFlag());
    engines::setDiscWriterEngineFactory({});
    EXPECT_NE(dynamic_cast<engines::discwriter::LibburnDiscWriter*>(
                  engines::createDiscWriterEngine().get()),
              nullptr);
}

} // namespace
} // namespace vantrel::test
