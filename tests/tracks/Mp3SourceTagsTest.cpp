// The tags a new track takes from an MP3 file through the program's own ID3
// classes: a file whose tags cannot be read falls back to the decoder's, and
// the log says why.
#include "tracks/Mp3SourceTags.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

TEST(Mp3SourceTagsTest, AFileWhoseTagsCannotBeReadGivesNoneAndIsLogged) {
    static QStringList logged;
    logged.clear();
    const QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gone.mp3"));
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
    const auto tags = vantrel::tracks::ReadMp3SourceTags(path);
    qInstallMessageHandler(before);
    EXPECT_FALSE(tags.has_value());
    const QString start =
        QStringLiteral("vantrel: the tags of %1 could not be read, the decoder's are used: ")
            .arg(path);
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&start](const QString& line) {
        return line.startsWith(start);
    })) << logged.join(QLatin1Char('\n')).toStdString();
}
