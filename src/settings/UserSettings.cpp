/*
 * Maps the per-user settings area onto the registry wrapper. Each call builds a RegistryRoutines
 * value for the current-user root, with key root Software\<kMakerName>\<application> and the
 * section as subkey, then reads, writes or makes that key. GetSetting falls back to the caller's
 * default when nothing is read. SaveSetting and ensureSettingSection make the section key first
 * when it is missing. installOpenFolderMemory wires the start-folder memory to GetSetting and
 * SaveSetting under section "path", key "last_path".
 */
#include "settings/UserSettings.h"

#include "platform/StartFolderMemory.h"
#include "settings/ProgramOptions.h"
#include "settings/RegistryRoutines.h"

namespace vantrel::settings {

namespace {

// Example: application "X" and section "path" give key root "Software\\" + kMakerName + "\\X" and
// subkey "path", under the current user.
RegistryRoutines sectionKey(const QString& application, const QString& section) {
    RegistryRoutines key;
    key.hkey = RootKey::CurrentUser;
    key.KeyRoot =
        QStringLiteral("Software\\") + platform::kMakerName + QLatin1Char('\\') + application;
    key.Subkey = section;
    return key;
}

} // namespace

QString GetSetting(const QString& application, const QString& section, const QString& key,
                   const QString& defaultValue) {
    const QVariant value = sectionKey(application, section).GetRegistryValue(key);
    // Only an invalid QVariant, meaning no value was read, gives the default; any value read, even
    // an empty one, is returned as its string.
    return value.isValid() ? value.toString() : defaultValue;
}

bool SaveSetting(const QString& application, const QString& section, const QString& key,
                 const QString& value) {
    const RegistryRoutines area = sectionKey(application, section);
    // Unlike the application key, this area makes its keys on demand.
    if (!area.KeyExists() && !area.CreateKey()) {
        return false;
    }
    return area.SetRegistryValue(key, value, 1);
}

QString settingSectionPath(const QString& application, const QString& section) {
    const RegistryRoutines key = sectionKey(application, section);
    // Joins key root and subkey with a backslash, e.g. "Software\\<kMakerName>\\X\\path", so
    // config types can address the same key this file reads and writes.
    return key.KeyRoot + QLatin1Char('\\') + key.Subkey;
}

bool ensureSettingSection(const QString& application, const QString& section) {
    const RegistryRoutines area = sectionKey(application, section);
    // CreateKey is tried only when the key is missing; true when the key was already there or was
    // made.
    return area.KeyExists() || area.CreateKey();
}

void installOpenFolderMemory() {
    platform::setStartFolderMemory({[] {
                                        return GetSetting(platform::kProductName,
                                                          QStringLiteral("path"),
                                                          QStringLiteral("last_path"));
                                    },
                                    [](const QString& path) {
                                        // The setter writes the same application, section and key
                                        // the getter above reads, so a saved folder is what the
                                        // next read returns.
                                        SaveSetting(platform::kProductName, QStringLiteral("path"),
                                                    QStringLiteral("last_path"), path);
                                    }});
}

} // namespace vantrel::settings
