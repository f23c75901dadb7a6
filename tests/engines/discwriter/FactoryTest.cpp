// Windows create their engines through the factory; tests install their own.
#include "FakeDiscWriters.h"
#include "engines/discwriter/DiscWriterEngine.h"
#include "engines/discwriter/LibburnDiscWriter.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

using engines::DiscWriterEngine;

TEST(DiscWriterFactoryTest, AnInstalledFactoryIsUsedUntilItIsRemoved) {
    EXPECT_NE(dynamic_cast<engines::discwriter::LibburnDiscWriter*>(
                  engines::createDiscWriterEngine().get()),
              nullptr);
    const auto previous =
        engines::setDiscWriterEngineFactory([] { return std::make_unique<FixedDrives>(); });
    EXPECT_FALSE(previous);
    const auto fake = engines::createDiscWriterEngine();
    ASSERT_NE(dynamic_cast<FixedDrives*>(fake.get()), nullptr);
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
