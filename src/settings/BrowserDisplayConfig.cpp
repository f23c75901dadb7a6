/*
 * Reads and writes the browser's two display flags under LocalMachine at browserKeyRoot() plus
 * "\Display". load() makes the key if needed and reads it through a StoredSettings; save() makes
 * the key, queues both values in one SettingsBatch and commits them.
 */
#include "settings/BrowserDisplayConfig.h"

#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"
#include "settings/StoredSettings.h"

namespace vantrel::settings {

namespace {

const QString kFastModeValue = QStringLiteral("FastMode");
const QString kFavouritesPaneValue = QStringLiteral("FastNav");

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The same key as keyPath(), as a RegistryRoutines, so that its existence can be checked and the
// key made.
RegistryRoutines displayKey() {
    RegistryRoutines key;
    key.hkey = RootKey::LocalMachine;
    key.KeyRoot = browserKeyRoot();
    key.Subkey = BrowserDisplayConfig::subkey();
    return key;
}

} // namespace

const QString& BrowserDisplayConfig::subkey() {
    static const QString name = QStringLiteral("Display");
    return name;
}

QString BrowserDisplayConfig::keyPath() {
    return browserKeyRoot() + QLatin1Char('\\') + subkey();
}

void BrowserDisplayConfig::read(const StoredSettings& store) {
    // Only the exact text "1" counts as on: "true", " 1" or a missing value all read as off.
    const auto on = [&store](const QString& name) {
        return store.text(RootKey::LocalMachine, keyPath(), name) == QStringLiteral("1");
    };
    fastMode = on(kFastModeValue);
    favouritesPane = on(kFavouritesPaneValue);
}

void BrowserDisplayConfig::write(SettingsBatch& batch) const {
    batch.setText(RootKey::LocalMachine, keyPath(), kFastModeValue, flag(fastMode));
    batch.setText(RootKey::LocalMachine, keyPath(), kFavouritesPaneValue, flag(favouritesPane));
}

BrowserDisplayConfig BrowserDisplayConfig::load() {
    // The result of CreateKey is not checked here; read() runs either way.
    if (const RegistryRoutines key = displayKey(); !key.KeyExists()) {
        key.CreateKey();
    }
    BrowserDisplayConfig config;
    config.read(StoredSettings());
    return config;
}

bool BrowserDisplayConfig::save() const {
    if (const RegistryRoutines key = displayKey(); !key.KeyExists() && !key.CreateKey()) {
        return false;
    }
    SettingsBatch batch;
    write(batch);
    return batch.commit();
}

} // namespace vantrel::settings
