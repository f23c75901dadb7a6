// The image's file name made from a volume ID.
#include "engines/discwriter/ImageFile.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// Separators and tabs become underscores, a leading dot becomes one too, so ".." gives "_.", and a
// blank or empty ID falls back to "disc".
TEST(ImageFileTest, TheVolumeIdBecomesAFileName) {
    const struct {
        const char* volumeId;
        const char* name;
    } cases[] = {
        {"NEW_MP3_CD", "NEW_MP3_CD"},
        {"Mixed Case ÄÖ", "Mixed Case ÄÖ"},
        {"AC/DC Live", "AC_DC Live"},
        {"back\\slash", "back_slash"},
        {"tab\there", "tab_here"},
        {"  ", "disc"},
        {"", "disc"},
        {".hidden", "_hidden"},
        {"..", "_."},
    };
    for (const auto& item : cases) {
        // The volume ID is streamed with a failure so the failing case is named.
        EXPECT_EQ(engines::discwriter::imageBaseName(QString::fromUtf8(item.volumeId)),
                  QString::fromUtf8(item.name))
            << item.volumeId;
    }
}

} // namespace
} // namespace vantrel::test
