/*
 * Writes an APE file through a replacement file: open() creates it, closes the handle it got, and
 * reopens its temporary path read-write in m_file so that an ApeEncoder can write and seek there.
 * write(), writePcm() and finish() forward to that encoder, and finish() then flushes, closes and
 * commits the replacement. Every encoder result passes through check(), which turns a success into
 * Aborted once m_stop is set and tears everything down on any failure. After a teardown m_encoder
 * is null, so later calls return NotOpen, or Aborted if a stop was requested. m_stop is shared
 * with the encoder, which polls it between frames.
 */
#include "engines/ape/ApeFileWriter.h"

#include <QFileInfo>

namespace vantrel::ape {

ApeFileWriter::ApeFileWriter(const QString& path, const AudioFormat& format, CompressionLevel level,
                             std::int64_t expectedBlocks)
    : m_path(path), m_format(format), m_level(level), m_expectedBlocks(expectedBlocks) {}

ApeFileWriter::~ApeFileWriter() {
    discard();
}

// The encoder goes first because it was built over m_file. m_output is dropped without commit()
// last.
void ApeFileWriter::discard() {
    m_encoder.reset();
    m_file.close();
    m_output.reset();
}

// A call that succeeded while abort() was pending still reports Aborted, so a stop request is
// never lost by a call that finished anyway.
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
    // Both m_file and m_encoder are cleared by discard(), so open() may be retried after a failure
    // but not on a live writer.
    if (m_file.isOpen() || m_encoder) {
        return apeFailure(ApeError::NotOpen, QStringLiteral("already open"));
    }
    const QFileInfo target(m_path);
    // A path with no file name, such as one ending in a separator, or one naming a folder, is
    // refused before anything is created.
    if (target.fileName().isEmpty() || target.isDir()) {
        return apeFailure(ApeError::NotWritable, m_path);
    }
    // The encoder seeks back to complete the header, so it writes through a
    // QFile opened on the temporary file.
    m_output.emplace(m_path);
    if (!m_output->create()) {
        const QString reason = m_output->errorString();
        m_output.reset();
        return apeFailure(ApeError::NotWritable, QStringLiteral("%1 (%2)").arg(m_path, reason));
    }
    // Only the temporary path is wanted from the replacement file; its own handle is closed so
    // m_file can own the one read-write handle.
    m_output->file().close();
    m_file.setFileName(m_output->temporaryPath());
    if (!m_file.open(QIODevice::ReadWrite)) {
        const QString reason = m_file.errorString();
        discard();
        return apeFailure(ApeError::NotWritable, QStringLiteral("%1 (%2)").arg(m_path, reason));
    }
    m_encoder = std::make_unique<ApeEncoder>(m_file, m_format, m_level, m_expectedBlocks);
    // The observer is copied into the encoder here, so setting one after open() has no effect on
    // this run.
    m_encoder->setSharedAbort(&m_stop);
    m_encoder->setFrameObserver(m_frameObserver);
    return check(m_encoder->start());
}

ApeResult ApeFileWriter::write(const std::int32_t* interleaved, std::int64_t blocks) {
    if (!m_encoder) {
        // Once torn down, a pending stop is reported as Aborted rather than NotOpen.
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
    // Buffered bytes must reach the temporary file before it is renamed over the path.
    if (!m_file.flush()) {
        return check(apeFailure(ApeError::WriteFailed, m_file.errorString()));
    }
    m_file.close();
    m_encoder.reset();
    // m_file and the encoder are released first, so the committed file is no longer written
    // through them.
    if (!m_output->commit()) {
        const QString reason = m_output->errorString();
        discard();
        return apeFailure(ApeError::WriteFailed, QStringLiteral("%1 (%2)").arg(m_path, reason));
    }
    // Nothing is left for the destructor's discard() to drop.
    m_output.reset();
    return ApeResult::success();
}

void ApeFileWriter::abort() {
    // Only sets the flag; the teardown itself happens on the writing thread inside check().
    m_stop.store(true);
}

} // namespace vantrel::ape
