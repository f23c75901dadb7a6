#pragma once

#include "settings/RegistryStore.h"

#include <QMap>
#include <QString>
#include <QVariant>

namespace vantrel::settings {

// The two predefined roots the program uses; both live in the per-user store.
enum class RootKey {
    LocalMachine,
    CurrentUser,
};

QString rootKeyName(RootKey root);

// A stored value as GetRegistryValue gives it: REG_SZ and REG_MULTI_SZ as
// text, REG_EXPAND_SZ expanded, REG_DWORD as qint32, REG_BINARY as bytes;
// defaultValue where the type or the bytes say "empty".
QVariant registryVariant(const RegValue& value, const QVariant& defaultValue = {});

// System error codes that DeleteValue reports, as the registry numbers them.
inline constexpr qint32 kErrorSuccess = 0;
inline constexpr qint32 kErrorFileNotFound = 2;
inline constexpr qint32 kErrorWriteFault = 29;

// One settings key, addressed as root + KeyRoot + "\" + Subkey, opened for one
// operation at a time. A missing key makes reads return their default and
// writes fail; only CreateKey makes keys.
//
// Tagged values are QVariants: invalid (empty), QString, qint32 or QByteArray.
// The type of a text value (REG_SZ), the one the program's own values have.
inline constexpr qint32 kRegSz = 1;

class RegistryRoutines {
public:
    RootKey hkey = RootKey::LocalMachine;
    QString KeyRoot;
    QString Subkey;

    QVariant GetRegistryValue(const QString& valueName, const QVariant& defaultValue = {}) const;
    // Types: 1 REG_SZ (kRegSz), 2 REG_EXPAND_SZ, 3 REG_BINARY, 4 REG_DWORD,
    // 7 REG_MULTI_SZ; any other type writes nothing and counts as success.
    bool SetRegistryValue(const QString& valueName, const QVariant& value, qint32 valueType) const;
    static QString TrimNull(const QString& text);

    qint32 DeleteValue(const QString& valueName) const;
    bool KeyExists() const;
    bool CreateKey(const QString& keyName = {}) const;
    bool DeleteKey(const QString& keyName) const;
    // Subkey names, each keyed by itself.
    QMap<QString, QString> EnumRegistryKeys(RootKey root, const QString& keyPath) const;
    // Values rendered as text or number, keyed by name.
    QMap<QString, QVariant> EnumRegistryValues(RootKey root, const QString& keyPath) const;

private:
    QString fullPath(RootKey root, const QString& relative) const;
    QString currentKey() const;
};

} // namespace vantrel::settings
