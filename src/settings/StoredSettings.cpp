/*
 * Answers reads from one snapshot of the store taken at construction, so later changes to the file
 * are not seen, and collects text writes into a list that commit hands to RegistryStore::setValues
 * as one change of the file.
 */
#include "settings/StoredSettings.h"

namespace vantrel::settings {

namespace {

QString fullPath(RootKey root, const QString& keyPath) {
    // Root name, a backslash, then the relative path: the form RegistryStore key paths take.
    return rootKeyName(root) + QLatin1Char('\\') + keyPath;
}

} // namespace

StoredSettings::StoredSettings(const RegistryStore& store) : m_tree(store.snapshot()) {}

QVariant StoredSettings::value(RootKey root, const QString& keyPath, const QString& name) const {
    const auto stored = RegistryStore::find(m_tree, fullPath(root, keyPath), name);
    // A missing value and one registryVariant gives as invalid both yield an invalid QVariant.
    return stored ? registryVariant(*stored) : QVariant();
}

std::optional<QString> StoredSettings::text(RootKey root, const QString& keyPath,
                                            const QString& name) const {
    const QVariant stored = value(root, keyPath, name);
    if (!stored.isValid()) {
        // So an empty value gives nothing too, not only a missing one.
        return std::nullopt;
    }
    return stored.toString();
}

void SettingsBatch::setText(RootKey root, const QString& keyPath, const QString& name,
                            const QString& text) {
    // The bytes SetRegistryValue writes for REG_SZ: UTF-8 and one NUL.
    m_changes.append({fullPath(root, keyPath), name, {RegType::Sz, text.toUtf8() + '\0'}});
}

bool SettingsBatch::commit(RegistryStore& store,
                           const std::function<void(qsizetype)>& afterEach) const {
    return store.setValues(m_changes, afterEach);
}

} // namespace vantrel::settings
