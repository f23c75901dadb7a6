/*
 * Reads and writes the image-file writer's folder and capacity as two text values under the
 * application key's "DiscWriter" subkey in the local-machine store. read falls back to the home
 * folder or the default capacity when a value is empty, does not parse, or is not positive. write
 * only queues the two texts in a batch that the caller must commit. loadImageWriterSettings first
 * seeds a missing key with the defaults and then reads; saveImageWriterSettings creates the key if
 * needed before committing.
 */
#include "engines/discwriter/ImageWriterSettings.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "settings/StoredSettings.h"

#include <QDir>

namespace vantrel::engines::discwriter {

namespace {

const QString kFolderValue = QStringLiteral("ImageFolder");
const QString kCapacityValue = QStringLiteral("ImageCapacity");
const QString kSubkey = QStringLiteral("DiscWriter");

// keyPath names the same place as engineKey (root, backslash, subkey), so the existence check and
// the batched values must stay in step if either changes.
QString keyPath() {
    return settings::applicationKeyRoot() + QLatin1Char('\\') + kSubkey;
}

settings::RegistryRoutines engineKey() {
    settings::RegistryRoutines key;
    key.KeyRoot = settings::applicationKeyRoot();
    key.Subkey = kSubkey;
    return key;
}

QString defaultFolder() {
    return QDir::homePath();
}

} // namespace

void ImageWriterSettings::read(const settings::StoredSettings& store) {
    const QString stored =
        store.value(settings::RootKey::LocalMachine, keyPath(), kFolderValue).toString().trimmed();
    // cleanPath drops "." and ".." parts and a trailing separator, so "/home/u/isos/" is kept as
    // "/home/u/isos".
    folder = QDir::cleanPath(stored.isEmpty() ? defaultFolder() : stored);
    bool ok = false;
    const qint64 storedCapacity =
        store.value(settings::RootKey::LocalMachine, keyPath(), kCapacityValue)
            .toString()
            .trimmed()
            .toLongLong(&ok);
    // "abc" leaves ok false and "0" or "-5" are not positive, so all three give the default;
    // "4700000000" is kept as it is.
    capacity = ok && storedCapacity > 0 ? storedCapacity : kDefaultImageCapacity;
}

void ImageWriterSettings::write(settings::SettingsBatch& batch) const {
    batch.setText(settings::RootKey::LocalMachine, keyPath(), kFolderValue, folder);
    batch.setText(settings::RootKey::LocalMachine, keyPath(), kCapacityValue,
                  QString::number(capacity));
}

ImageWriterSettings loadImageWriterSettings() {
    const settings::RegistryRoutines key = engineKey();
    // An existing key is left alone; if CreateKey fails nothing is written, and the read below
    // still yields defaults because both values are missing.
    if (!key.KeyExists() && key.CreateKey()) {
        // The user finds the defaults in the store, to change them there.
        ImageWriterSettings defaults;
        defaults.folder = defaultFolder();
        settings::SettingsBatch batch;
        defaults.write(batch);
        batch.commit();
    }
    ImageWriterSettings settings;
    settings.read(settings::StoredSettings());
    return settings;
}

bool saveImageWriterSettings(const ImageWriterSettings& settings) {
    const settings::RegistryRoutines key = engineKey();
    // Nothing is written when the key can neither be found nor made; otherwise the result is
    // whatever the commit reports.
    if (!key.KeyExists() && !key.CreateKey()) {
        return false;
    }
    settings::SettingsBatch batch;
    settings.write(batch);
    return batch.commit();
}

} // namespace vantrel::engines::discwriter
