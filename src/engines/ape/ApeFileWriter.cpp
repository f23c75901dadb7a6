#include "engines/ape/ApeFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vantrel::ape {

ApeFileWriter::ApeFileWriter(const QString& path, const AudioFormat& format, CompressionLevel level,
                             std::int64_t expectedBlocks)
    : m_path(path), m_format(format), m_level(level), m_expectedBlocks(expectedBlocks) {}

ApeFileWriter::~ApeFileWriter() {
    discard();
}

void ApeFileWriter::discard() {
    m_encoder.reset();
    if (m_file.isOpen()) {
        m_file.close();
        m_file.remove();
    }
}

ApeResult ApeFileWriter::check(ApeResult result) {
    if (result && m_stop.load()) {
        result = apeFailure(ApeError::Aborted);
    }
    if (!result) {
        discard();
    }
    return result;
}

ApeResult ApeFileWriter::open() {
    if (m_file.isOpen() || m_encoder) {
        return apeFailure(ApeError::NotOpen, QStringLiteral("already open"));
    }
    const QFileInfo target(m_path);
    if (target.fileName().isEmpty() || target.isDir()) {
        return apeFailure(ApeError::NotWritable, m_path);
    }
    // A hidden name beside the target keeps the final rename on one file system.
    for (int attempt = 0; attempt < 16 && !m_file.isOpen(); ++attempt) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
        m_file.setFileName(target.absoluteDir().filePath(name));
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
            if (m_file.error() != QFileDevice::OpenError || !target.absoluteDir().exists()) {
                break;
            }
        }
    }
    if (!m_file.isOpen()) {
        return apeFailure(ApeError::NotWritable,
                          QStringLiteral("%1 (%2)").arg(m_path, m_file.errorString()));
    }
    m_encoder = std::make_unique<ApeEncoder>(m_file, m_format, m_level, m_expectedBlocks);
    return check(m_encoder->start());
}

ApeResult ApeFileWriter::write(const std::int32_t* interleaved, std::int64_t blocks) {
    if (!m_encoder) {
        return apeFailure(m_stop.load() ? ApeError::Aborted : ApeError::NotOpen);
    }
    if (m_stop.load()) {
        return check(apeFailure(ApeError::Aborted));
    }
    return check(m_encoder->write(interleaved, blocks));
}

ApeResult ApeFileWriter::writePcm(const char* data, std::int64_t bytes) {
    if (!m_encoder) {
        return apeFailure(m_stop.load() ? ApeError::Aborted : ApeError::NotOpen);
    }
    if (m_stop.load()) {
        return check(apeFailure(ApeError::Aborted));
    }
    return check(m_encoder->writePcm(data, bytes));
}

ApeResult ApeFileWriter::finish(const ApeTags& tags) {
    if (!m_encoder) {
        return apeFailure(m_stop.load() ? ApeError::Aborted : ApeError::NotOpen);
    }
    if (m_stop.load()) {
        return check(apeFailure(ApeError::Aborted));
    }
    if (ApeResult r = check(m_encoder->finish(tags)); !r) {
        return r;
    }
    if (!m_file.flush() || ::fsync(m_file.handle()) != 0) {
        return check(apeFailure(ApeError::WriteFailed, m_file.errorString()));
    }
    m_file.close();
    m_encoder.reset();
    // rename() replaces an existing file in one step.
    const QByteArray from = QFile::encodeName(m_file.fileName());
    const QByteArray to = QFile::encodeName(m_path);
    if (std::rename(from.constData(), to.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        m_file.remove();
        return apeFailure(ApeError::WriteFailed, QStringLiteral("%1 (%2)").arg(m_path, reason));
    }
    return ApeResult::success();
}

void ApeFileWriter::abort() {
    m_stop.store(true);
}

} // namespace vantrel::ape
