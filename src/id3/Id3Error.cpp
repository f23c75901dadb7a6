/*
 * Builds the ID3 exception whose text is "source: description", where the source names the running
 * executable and a class.
 */
#include "id3/Id3Error.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstring>

namespace vantrel::id3 {

Id3Error::Id3Error(qint32 number, const QString& description, const QString& source)
    : std::runtime_error((source + QStringLiteral(": ") + description).toStdString()),
      m_number(number), m_description(description), m_source(source) {}

QString errorSource(const char* className) {
    // Without an application object (fuzz targets) the kernel still knows
    // which executable runs.
    const QString executable = QCoreApplication::instance()
                                   ? QCoreApplication::applicationFilePath()
                                   : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // The source reads "<executable base name>.<class>": for /usr/bin/vantrel and "TagFile" it is
    // "vantrel.TagFile".
    return QFileInfo(executable).completeBaseName() + QLatin1Char('.') +
           QLatin1String(className);
}

void throwErrno(int errorNumber, const QString& path, const char* className) {
    // The description is the path followed by the system's text for the errno.
    const QString text = QString::fromLocal8Bit(std::strerror(errorNumber));
    throw Id3Error(errorNumber, path + QStringLiteral(": ") + text, errorSource(className));
}

} // namespace vantrel::id3
