#pragma once

#include "engines/common/AudioTags.h"
#include "engines/common/PcmFormat.h"

#include <QString>

#include <utility>
#include <vector>

namespace vantrel::engines {

// Why a writer gave up; the conversion turns it into an error number.
enum class WriterFailure {
    None,
    Settings, // the chosen settings cannot be written (bad index, unsupported rate...)
    Create,   // the file cannot be created
    Write,    // writing failed part-way (disk full, device gone)
    Encoder,  // the encoder itself failed
};

// Encodes a stream of interleaved PCM, with tags, into one output file.
// Every output format (WAV, MP3, WMA, OGG, APE) is one implementation; the
// caller decodes the source, picks the temporary path and renames the result.
class AudioOutputWriter {
public:
    virtual ~AudioOutputWriter() = default;

    // The PCM this writer wants to be fed, given the source's own format.
    virtual PcmFormat inputFormat(const PcmFormat& source) const = 0;
    // Free-form texts (description, value) to tag the file with, given
    // before open(); a format without a place for them leaves them out.
    virtual void setUserTexts(std::vector<std::pair<QString, QString>> texts) {
        static_cast<void>(texts);
    }
    // Creates the file; `format` is what inputFormat() returned.
    virtual bool open(const QString& path, const PcmFormat& format, const AudioTags& tags) = 0;
    // Whole frames of PCM in the format given to open().
    virtual bool write(const char* data, qint64 bytes) = 0;
    // Flushes the encoder and completes and closes the file.
    virtual bool finish() = 0;
    // Closes the file without completing it (the caller deletes it).
    virtual void abort() = 0;
    // The source's picture, for a format that carries one into its tags;
    // given before open(). Others leave it.
    virtual void setCoverArt(const CoverArt& cover) { (void)cover; }

    WriterFailure failure() const { return m_failure; }
    QString errorString() const { return m_error; }

protected:
    bool fail(WriterFailure failure, const QString& text) {
        m_failure = failure;
        m_error = text;
        return false;
    }

private:
    WriterFailure m_failure = WriterFailure::None;
    QString m_error;
};

} // namespace vantrel::engines
