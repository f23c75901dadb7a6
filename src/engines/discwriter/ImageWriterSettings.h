#pragma once

#include <QString>
#include <QtGlobal>

namespace vantrel::settings {
class SettingsBatch;
class StoredSettings;
} // namespace vantrel::settings

namespace vantrel::engines::discwriter {

// A blank 700 MB CD-R: 360,000 sectors of 2048 bytes.
inline constexpr qint64 kDefaultImageCapacity = 737280000;

// Where the image-file writer puts its discs and how large a disc it
// pretends to hold. Kept in the settings store under the application key,
// subkey "DiscWriter", values "ImageFolder" and "ImageCapacity".
struct ImageWriterSettings {
    QString folder;
    qint64 capacity = kDefaultImageCapacity;

    // A value that is missing or does not make sense gives the default.
    void read(const settings::StoredSettings& store);
    void write(settings::SettingsBatch& batch) const;
};

// Reads the settings; creates the key with the defaults (the user's home
// folder, a 700 MB disc) when it is missing, so the user finds them. A value
// that is missing or does not make sense gives the default.
ImageWriterSettings loadImageWriterSettings();
bool saveImageWriterSettings(const ImageWriterSettings& settings);

} // namespace vantrel::engines::discwriter
