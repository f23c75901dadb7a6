#pragma once

#include "settings/RegistryRoutines.h"
#include "settings/RegistryStore.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace vantrel::settings {

// One read of the settings store, for the config types: every value a
// reader asks for comes from the same state of the file, and the file is
// opened once however many values are read. Keys are given as RegistryRoutines
// addresses them (root, then the path below it).
class StoredSettings {
public:
    explicit StoredSettings(const RegistryStore& store = RegistryStore());

    // As RegistryRoutines::GetRegistryValue: invalid when missing or empty.
    QVariant value(RootKey root, const QString& keyPath, const QString& name) const;
    // The text of a value; nothing when it is missing.
    std::optional<QString> text(RootKey root, const QString& keyPath, const QString& name) const;

private:
    RegistryStore::Tree m_tree;
};

// Values to write in one store transaction: collected by the config types'
// write(), then committed in one change of the file.
class SettingsBatch {
public:
    // As SetRegistryValue with type 1 (REG_SZ).
    void setText(RootKey root, const QString& keyPath, const QString& name, const QString& text);

    // Writes every value in one change of the file. A value whose key does
    // not exist is left out and the others are written (false then), as
    // separate writes would. `afterEach` is handed to RegistryStore::setValues.
    bool commit(RegistryStore& store,
                const std::function<void(qsizetype valuesSet)>& afterEach = {}) const;
    bool commit() const {
        RegistryStore store;
        return commit(store);
    }

    qsizetype size() const { return m_changes.size(); }

private:
    QList<RegistryStore::Change> m_changes;
};

} // namespace vantrel::settings
