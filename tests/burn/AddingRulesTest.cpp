// The adding rules are one function: the adding window and vantrel-cli burn
// FILES, handed the same paths, keep the same ones.
#include "BurnTestSupport.h"
#include "TestEnvironment.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "tracks/TrackColumn.h"
#include "tracks/TracksModel.h"
#include "ui/frmStat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using vantrel::tracks::TrackColumn;

// One kind of path the rules must decide on. `make` creates it in the
// sources folder and returns the path as it is handed in.
struct AddingCase {
    const char* what;
    std::function<QString(const QString& sources)> make;
    // The base name a kept file has on the disc and in the list ("" when left out).
    QString keptAs;
};

void storeValue(const QString& subkey, const QString& name, const QString& value) {
    vantrel::settings::RegistryRoutines key;
    key.KeyRoot = vantrel::settings::applicationKeyRoot();
    key.Subkey = subkey;
    ASSERT_TRUE(key.SetRegistryValue(name, value, 1)) << name.toStdString();
}

bool readable(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

TEST(AddingRulesTest, WindowAndTerminalKeepTheSameFiles) {
    vantrel::test::ScopedProgramHome home;
    vantrel::settings::ensureApplicationKeys();
    storeValue(QStringLiteral("General"), QStringLiteral("txtTempDIr"),
               home.scratch(QStringLiteral("temp")) + QLatin1Char('/'));
    const QString sources = home.scratch(QStringLiteral("sources"));
    const QString images = home.scratch(QStringLiteral("images"));
    vantrel::test::setImageWriter(images, Q_INT64_C(737280000));

    const QString locked = sources + QStringLiteral("/locked.wav");
    const std::vector<AddingCase> cases{
        {"an audio file by its full path",
         [](const QString& folder) {
             return vantrel::test::makeTone(folder, QStringLiteral("tone.wav"), 1);
         },
         QStringLiteral("tone.wav")},
        {"an audio file by a path relative to the working folder",
         [](const QString& folder) {
             const QString made = vantrel::test::makeTone(folder, QStringLiteral("near.ogg"), 1);
             return made.isEmpty() ? made : QStringLiteral("./near.ogg");
         },
         QStringLiteral("near.ogg")},
        {"a folder with an audio name",
         [](const QString& folder) {
             const QString path = folder + QStringLiteral("/folder.wav");
             return QDir().mkpath(path) ? path : QString();
         },
         {}},
        {"a file that is not there",
         [](const QString& folder) { return folder + QStringLiteral("/missing.wav"); },
         {}},
        {"an empty file",
         [](const QString& folder) {
             return vantrel::test::writeFile(folder + QStringLiteral("/empty.wav"), {});
         },
         {}},
        {"a file without audio (play time 0)",
         [](const QString& folder) {
             return vantrel::test::writeFile(folder + QStringLiteral("/noise.wav"),
                                             QByteArray(4096, 'x'));
         },
         {}},
        {"a named pipe",
         [](const QString& folder) {
             const QString path = folder + QStringLiteral("/pipe.wav");
             return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
         },
         {}},
        // Left out where the file cannot be read; a user who may read every
        // file (root) gets it added, by the window and the terminal alike.
        {"a file its user may not read",
         [](const QString& folder) {
             const QString made = vantrel::test::makeTone(folder, QStringLiteral("locked.wav"), 1);
             return !made.isEmpty() && QFile::setPermissions(made, {}) ? made : QString();
         },
         {}},
    };

    QStringList paths;
    QStringList expected;
    for (const AddingCase& adding : cases) {
        const QString path = adding.make(sources);
        ASSERT_FALSE(path.isEmpty()) << adding.what;
        paths << path;
        if (!adding.keptAs.isEmpty()) {
            expected << adding.keptAs;
        }
    }
    if (readable(locked)) {
        expected << QStringLiteral("locked.wav");
    }

    // The window, from the same working folder as the terminal.
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(sources));
    vantrel::tracks::TracksModel tracks;
    {
        vantrel::tracks::frmStat adding;
        adding.AddToDataBurnList(paths, tracks, nullptr);
    }
    QDir::setCurrent(oldCurrent);
    QStringList windowKept;
    for (int row = 1; row <= tracks.Rows(); ++row) {
        windowKept << tracks.CellText(row, TrackColumn::FileName);
        const QString source = tracks.CellText(row, TrackColumn::COL_FILE_AS_SOURCE);
        EXPECT_TRUE(QFileInfo(source).isAbsolute()) << source.toStdString();
        EXPECT_TRUE(QFileInfo::exists(source)) << source.toStdString();
    }
    EXPECT_EQ(windowKept, expected);

    // The terminal: every kept file is decoded and lands on the disc.
    QProcess process;
    process.setWorkingDirectory(sources);
    process.start(QStringLiteral(VANTREL_CLI),
                  QStringList{QStringLiteral("burn"), QStringLiteral("--drive"),
                              QStringLiteral("Z"), QStringLiteral("--volume-id"),
                              QStringLiteral("RULES"), QStringLiteral("--profile"),
                              QStringLiteral("computer"), QStringLiteral("--yes"),
                              QStringLiteral("--")} +
                      paths);
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // Some named files are no tracks: written with --yes, and the exit code says so.
    ASSERT_EQ(process.exitCode(), 3) << err.toStdString();
    QStringList terminalKept;
    for (const QString& name : vantrel::test::isoNames(images + QStringLiteral("/RULES.iso"))) {
        terminalKept << (name.endsWith(QLatin1String(".mp3")) ? name.chopped(4) : name);
    }
    // The image lists its names sorted.
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    terminalKept.sort();
    EXPECT_EQ(terminalKept, sortedExpected) << err.toStdString();
    // Each file left out is named with its reason.
    EXPECT_EQ(err.count(QStringLiteral(": left out ")), paths.size() - expected.size())
        << err.toStdString();
}

} // namespace
