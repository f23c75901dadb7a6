/*
 * Reads an ISO image back by running xorriso on the file named in `image` and parsing its text
 * output. It covers the primary descriptor's fields, the root names with Rock Ridge and without
 * it, single-file extraction and an MD5 check. Each method starts its own xorriso process through
 * runProgram and reads only `image`.
 */
#include "IsoReader.h"

#include "TestEnvironment.h"

#include <algorithm>

namespace vantrel::test {

namespace {

QString xorriso() {
    return QStringLiteral("xorriso");
}

// -ls prints one name a line in single quotes.
QStringList quotedNames(const QByteArray& output) {
    QStringList names;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        // Lines that are not a whole quoted name, such as xorriso's messages, are dropped; the
        // names are sorted so comparisons do not depend on listing order.
        const QString trimmed = line.trimmed();
        if (trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('\'')) &&
            trimmed.endsWith(QLatin1Char('\''))) {
            names.append(trimmed.mid(1, trimmed.size() - 2));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

QMap<QString, QString> IsoReader::primaryDescriptor() const {
    QByteArray out;
    runProgram(xorriso(), {QStringLiteral("-indev"), image, QStringLiteral("-pvd_info")}, &out);
    QMap<QString, QString> fields;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
        // The line is split at the first ": ", and the key is trimmed, so "Volume Id    :
        // MY_MP3_DISC" gives the key "Volume Id"; a line starting with ": " is skipped.
        const qsizetype colon = line.indexOf(QStringLiteral(": "));
        if (colon > 0) {
            fields.insert(line.left(colon).trimmed(), line.mid(colon + 2));
        }
    }
    return fields;
}

QStringList IsoReader::rockRidgeNames() const {
    QByteArray out;
    runProgram(xorriso(),
               {QStringLiteral("-indev"), image, QStringLiteral("-ls"), QStringLiteral("/")}, &out);
    return quotedNames(out);
}

QStringList IsoReader::jolietNames() const {
    QByteArray out;
    // norock makes xorriso ignore Rock Ridge, so the names come from the Joliet tree.
    runProgram(xorriso(),
               {QStringLiteral("-read_fs"), QStringLiteral("norock"), QStringLiteral("-indev"),
                image, QStringLiteral("-ls"), QStringLiteral("/")},
               &out);
    return quotedNames(out);
}

bool IsoReader::extract(const QString& discName, const QString& target) const {
    QByteArray out;
    // -osirrox on allows copying out of the image; success is judged only by a zero exit code.
    return runProgram(xorriso(),
                      {QStringLiteral("-osirrox"), QStringLiteral("on"), QStringLiteral("-indev"),
                       image, QStringLiteral("-extract"), QLatin1Char('/') + discName, target},
                      &out) == 0;
}

// 0 means the checksums matched, kNoChecksums means none were recorded, and any other value is
// xorriso's exit code.
int IsoReader::checkMd5() const {
    QByteArray out;
    const int exitCode =
        runProgram(xorriso(),
                   {QStringLiteral("-md5"), QStringLiteral("on"), QStringLiteral("-indev"), image,
                    QStringLiteral("-check_md5_r"), QStringLiteral("FAILURE"), QStringLiteral("/"),
                    QStringLiteral("--")},
                   &out);
    // xorriso also exits with 0 when no file has a checksum at all.
    if (exitCode == 0 && !out.contains("File contents and their MD5 checksums match.")) {
        return kNoChecksums;
    }
    return exitCode;
}

} // namespace vantrel::test
