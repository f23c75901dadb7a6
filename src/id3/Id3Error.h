#pragma once

#include <QString>

#include <stdexcept>

namespace vantrel::id3 {

// Raised by the tag classes. Carries what the tag editor shows: a number, a
// description and a source made of the executable's name and the class name
// ("vantrel.cMP3ID3v2"). File-system failures use the errno value as number
// and the system's text for it, prefixed with the path; the format errors
// below have numbers of their own.
class Id3Error : public std::runtime_error {
public:
    Id3Error(qint32 number, const QString& description, const QString& source);

    qint32 number() const { return m_number; }
    const QString& description() const { return m_description; }
    const QString& source() const { return m_source; }

private:
    qint32 m_number;
    QString m_description;
    QString m_source;
};

// The file given to cMP3ID3v1::Update is empty.
inline constexpr qint32 kErrorNotValidMp3 = -2147217407; // 0x80041001
// The tag written by cMP3ID3v2::Update would not fit the 28 bits of an
// ID3v2 tag's size field (256 MiB and more).
inline constexpr qint32 kErrorTagTooLarge = -2147217406; // 0x80041002
// A frame index outside 1..FrameCount.
inline constexpr qint32 kErrorSubscriptOutOfRange = 9;
// A frame or frame instance that the store does not hold.
inline constexpr qint32 kErrorInvalidArgument = 5;

// The executable's name without extension, a dot and the class name.
QString errorSource(const char* className);

// An Id3Error for the current errno of a failed file operation on path.
[[noreturn]] void throwErrno(int errorNumber, const QString& path, const char* className);

} // namespace vantrel::id3
