/*
 * Maps each ApeError to a fixed user-facing sentence, and apeFailure() combines that sentence with
 * an optional detail into an ApeResult.
 */
#include "engines/ape/ApeTypes.h"

namespace vantrel::ape {

namespace {

QString baseText(ApeError error) {
    switch (error) {
    case ApeError::None:
        // None has no text, so apeFailure(ApeError::None) yields an empty message.
        return {};
    case ApeError::UnsupportedFormat:
        return QStringLiteral("APE output supports 8, 16 or 24 bits, mono or stereo, "
                              "and levels fast to insane");
    case ApeError::BadSamples:
        return QStringLiteral("The audio samples do not fit the declared format");
    case ApeError::NotWritable:
        return QStringLiteral("The APE file cannot be written");
    case ApeError::WriteFailed:
        return QStringLiteral("Writing the APE file failed");
    case ApeError::NoAudio:
        return QStringLiteral("The source holds no audio to encode");
    case ApeError::NotOpen:
        return QStringLiteral("The APE encoder is not open");
    case ApeError::Aborted:
        return QStringLiteral("The APE encoding was stopped");
    case ApeError::TooLarge:
        return QStringLiteral("The audio is too long for an APE file");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return {};
}

} // namespace

ApeResult apeFailure(ApeError error, const QString& detail) {
    QString text = baseText(error);
    // For example, NotWritable with detail "/music/a.ape" gives "The APE file cannot be written:
    // /music/a.ape".
    if (!detail.isEmpty()) {
        text += QStringLiteral(": ") + detail;
    }
    return {error, text};
}

} // namespace vantrel::ape
