// Times the disc check of a list of real MP3 files (copies of one made by
// the ffmpeg program, with long, colliding and non-Latin names): the names in
// every tree through libisofs and each profile's rules from the files'
// headers, nothing decoded. Prints the median of several rounds per profile.
//   build/bench/tracks/disc_check_bench [TRACKS] [ROUNDS]
#include "settings/DiscProfiles.h"
#include "tracks/DiscPlan.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using vantrel::settings::DiscProfile;

QString trackName(int n) {
    // A mix of what lists hold: plain names, long ones that share their
    // head (cut and numbered), and names outside Latin-1 (an .m3u8).
    switch (n % 4) {
    case 0:
        return QStringLiteral("%1 - Artist - Title.mp3").arg(n);
    case 1:
        return QStringLiteral("A Very Long Title Of A Live Recording From The Tour Of The "
                              "Summer Part %1.mp3")
            .arg(n);
    case 2:
        return QStringLiteral("Ελληνικά τραγούδια %1.mp3").arg(n);
    default:
        return QStringLiteral("Café del Mar Vol. %1.mp3").arg(n);
    }
}

double medianMs(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int tracks = arguments.size() > 1 ? arguments[1].toInt() : 1000;
    const int rounds = arguments.size() > 2 ? arguments[2].toInt() : 5;
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("source.mp3"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=44100:duration=3"),
                  QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                  QStringLiteral("128k"), source});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not make the test file\n");
        return 1;
    }
    QList<vantrel::tracks::PlanTrack> list;
    for (int n = 1; n <= tracks; ++n) {
        const QString path = folder.filePath(trackName(n));
        QFile::copy(source, path);
        list.append(vantrel::tracks::PlanTrack{path, trackName(n), false, false, 128});
    }
    std::printf("disc check of %d MP3 tracks, median of %d rounds (warm caches)\n", tracks, rounds);
    std::printf("%-24s %10s %10s %10s\n", "profile", "median ms", "findings", "exit code");
    for (const DiscProfile& profile :
         {vantrel::settings::carProfile(), vantrel::settings::computerProfile()}) {
        std::vector<double> times;
        vantrel::tracks::DiscPlan plan;
        // One round first so both profiles run on warm caches.
        plan = vantrel::tracks::planDisc(list, profile, QStringLiteral("BENCH"));
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            plan = vantrel::tracks::planDisc(list, profile, QStringLiteral("BENCH"));
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("%-24s %10.1f %10lld %10d\n",
                    qUtf8Printable(vantrel::settings::profileDisplayName(profile.id)),
                    medianMs(times), static_cast<long long>(plan.findings.size()), plan.exitCode());
    }
    return 0;
}
