#include "engines/transcode/ConversionJob.h"

#include "engines/common/AudioDecoder.h"
#include "engines/transcode/PosixFile.h"
#include "engines/transcode/TranscodeEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::engines {

namespace {

using Outcome = ConversionResult::Outcome;

constexpr qint64 kFramesPerBlock = 4096;

ConversionResult failed(int number, const QString& text) {
    return ConversionResult{Outcome::Failed, number, text};
}

int errorNumberOf(WriterFailure failure) {
    switch (failure) {
    case WriterFailure::Settings:
        return TranscodeEngine::ErrorSettings;
    case WriterFailure::Create:
        return TranscodeEngine::ErrorOutputCreate;
    case WriterFailure::Write:
        return TranscodeEngine::ErrorOutputWrite;
    case WriterFailure::Encoder:
    case WriterFailure::None:
        break;
    }
    return TranscodeEngine::ErrorEncoder;
}

// The output is written under a hidden name in its own folder and renamed
// over the real name only when complete, so a failure or a stop never leaves
// a half-written file and never harms a file that was there.
class TemporaryOutput {
public:
    ~TemporaryOutput() { discard(); }

    bool create(const QString& target, ConversionResult* error) {
        const QFileInfo info(target);
        const QString folder = info.absolutePath();
        const QFileInfo folderInfo(folder);
        if (!folderInfo.exists()) {
            *error = failed(TranscodeEngine::ErrorOutputCreate,
                            QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
            return false;
        }
        if (!folderInfo.isDir()) {
            *error = failed(TranscodeEngine::ErrorOutputCreate,
                            QStringLiteral("\"%1\" is not a folder.").arg(folder));
            return false;
        }
        if (info.isDir()) {
            *error = failed(TranscodeEngine::ErrorOutputCreate,
                            QStringLiteral("\"%1\" is a folder.").arg(info.absoluteFilePath()));
            return false;
        }
        const QString base = QStringLiteral("/.") + info.fileName().left(120);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = folder + base +
                                      QStringLiteral(".%1.part")
                                          .arg(QRandomGenerator::global()->generate() & 0xFFFFFF, 6,
                                               16, QLatin1Char('0'));
            const QByteArray name = QFile::encodeName(candidate);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                ::close(fd);
                m_path = candidate;
                m_target = info.absoluteFilePath();
                return true;
            }
            if (errno != EEXIST) {
                *error = failed(TranscodeEngine::ErrorOutputCreate,
                                QStringLiteral("Cannot write in the folder \"%1\": %2.")
                                    .arg(folder, describeWriteErrno(errno)));
                return false;
            }
        }
        *error = failed(TranscodeEngine::ErrorOutputCreate,
                        QStringLiteral("Cannot find a free temporary name in \"%1\".").arg(folder));
        return false;
    }

    QString path() const { return m_path; }

    bool commit(ConversionResult* error) {
        const QByteArray from = QFile::encodeName(m_path);
        const QByteArray to = QFile::encodeName(m_target);
        struct stat existing {};
        if (::stat(to.constData(), &existing) == 0) {
            ::chmod(from.constData(), existing.st_mode & 07777);
        }
        if (::rename(from.constData(), to.constData()) != 0) {
            *error = failed(
                TranscodeEngine::ErrorOutputCreate,
                QStringLiteral("Cannot save \"%1\": %2.").arg(m_target, describeWriteErrno(errno)));
            return false;
        }
        m_path.clear();
        // Make the rename itself durable.
        const QByteArray folder = QFile::encodeName(QFileInfo(m_target).absolutePath());
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
        return true;
    }

    void discard() {
        if (!m_path.isEmpty()) {
            QFile::remove(m_path);
            m_path.clear();
        }
    }

private:
    QString m_path;
    QString m_target;
};

} // namespace

ConversionResult runConversion(const ConversionSettings& settings, const std::atomic<bool>& stop,
                               const std::function<void(int)>& progress) {
    if (settings.inputFile.isEmpty()) {
        return failed(TranscodeEngine::ErrorInput, QStringLiteral("No input file was given."));
    }
    if (settings.outputFile.isEmpty()) {
        return failed(TranscodeEngine::ErrorOutputCreate,
                      QStringLiteral("No output file was given."));
    }
    AudioDecoder decoder;
    if (!decoder.open(settings.inputFile)) {
        return failed(TranscodeEngine::ErrorInput, decoder.errorString());
    }
    ConversionResult result;
    std::unique_ptr<AudioOutputWriter> writer = makeOutputWriter(settings, &result);
    if (!writer) {
        return result;
    }
    const PcmFormat format = writer->inputFormat(decoder.sourceFormat());
    if (!decoder.setOutputFormat(format)) {
        return failed(TranscodeEngine::ErrorSettings,
                      QStringLiteral("Cannot convert the audio to %1 Hz, %2 channels.")
                          .arg(format.sampleRate)
                          .arg(format.channels));
    }
    TemporaryOutput output;
    if (!output.create(settings.outputFile, &result)) {
        return result;
    }
    const AudioTags tags = settings.copySourceTags ? decoder.info().tags : settings.tags;
    if (!writer->open(output.path(), format, tags)) {
        writer->abort();
        return failed(errorNumberOf(writer->failure()), writer->errorString());
    }

    const qint64 duration = decoder.info().durationMs;
    std::vector<char> block(std::size_t(kFramesPerBlock * format.bytesPerFrame()));
    int lastPercent = -1;
    while (true) {
        if (stop.load(std::memory_order_relaxed)) {
            writer->abort();
            return ConversionResult{Outcome::Stopped, 0, {}};
        }
        const qint64 got = decoder.read(block.data(), qint64(block.size()));
        if (got < 0) {
            writer->abort();
            return failed(TranscodeEngine::ErrorDecode, decoder.errorString());
        }
        if (got == 0) {
            break;
        }
        if (!writer->write(block.data(), got)) {
            writer->abort();
            return failed(errorNumberOf(writer->failure()), writer->errorString());
        }
        const double done = duration > 0 ? double(decoder.positionMs()) / double(duration)
                                         : decoder.inputProgress();
        const int percent = std::clamp(int(done * 100.0), 0, 99);
        if (percent != lastPercent) {
            lastPercent = percent;
            progress(percent);
        }
    }
    if (stop.load(std::memory_order_relaxed)) {
        writer->abort();
        return ConversionResult{Outcome::Stopped, 0, {}};
    }
    if (!writer->finish()) {
        writer->abort();
        return failed(errorNumberOf(writer->failure()), writer->errorString());
    }
    if (!output.commit(&result)) {
        return result;
    }
    progress(100);
    return ConversionResult{Outcome::Done, 0, {}};
}

} // namespace vantrel::engines
