#include "engines/discwriter/ImageWriterSettings.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

#include <QDir>

namespace vantrel::engines::discwriter {

namespace {

const QString kFolderValue = QStringLiteral("ImageFolder");
const QString kCapacityValue = QStringLiteral("ImageCapacity");
constexpr qint32 kRegSz = 1;

settings::RegistryRoutines engineKey() {
    settings::RegistryRoutines key;
    key.KeyRoot = settings::applicationKeyRoot();
    key.Subkey = QStringLiteral("DiscWriter");
    return key;
}

QString defaultFolder() {
    return QDir::homePath();
}

} // namespace

ImageWriterSettings loadImageWriterSettings() {
    const settings::RegistryRoutines key = engineKey();
    if (!key.KeyExists() && key.CreateKey()) {
        key.SetRegistryValue(kFolderValue, defaultFolder(), kRegSz);
        key.SetRegistryValue(kCapacityValue, QString::number(kDefaultImageCapacity), kRegSz);
    }
    ImageWriterSettings settings;
    const QString folder = key.GetRegistryValue(kFolderValue).toString().trimmed();
    settings.folder = QDir::cleanPath(folder.isEmpty() ? defaultFolder() : folder);
    bool ok = false;
    const qint64 capacity =
        key.GetRegistryValue(kCapacityValue).toString().trimmed().toLongLong(&ok);
    settings.capacity = ok && capacity > 0 ? capacity : kDefaultImageCapacity;
    return settings;
}

bool saveImageWriterSettings(const ImageWriterSettings& settings) {
    const settings::RegistryRoutines key = engineKey();
    if (!key.KeyExists() && !key.CreateKey()) {
        return false;
    }
    return key.SetRegistryValue(kFolderValue, settings.folder, kRegSz) &&
           key.SetRegistryValue(kCapacityValue, QString::number(settings.capacity), kRegSz);
}

} // namespace vantrel::engines::discwriter
