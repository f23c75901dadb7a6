#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel::settings {

// Value types as the Windows registry numbers them; the store keeps the raw
// bytes of each value exactly as that registry would.
enum class RegType : qint32 {
    None = 0,
    Sz = 1,
    ExpandSz = 2,
    Binary = 3,
    Dword = 4,
    MultiSz = 7,
};

struct RegValue {
    RegType type = RegType::None;
    QByteArray data;
};

// The settings store: a tree of keys holding typed values, kept in one
// per-user file in the ".reg" text format and rewritten atomically (a
// temporary file renamed over the old one) on every change. Key paths are
// backslash-separated, start with the root name ("HKEY_LOCAL_MACHINE\...")
// and are matched without regard to letter case, as in the registry.
class RegistryStore {
public:
    // The per-user store file ($XDG_CONFIG_HOME/Kelvara/Vantrel.reg).
    static QString defaultPath();

    explicit RegistryStore(QString path = defaultPath());

    bool keyExists(const QString& keyPath) const;
    bool createKey(const QString& keyPath);
    // Deletes the key with its subkeys; false when it did not exist or the
    // file could not be written.
    bool deleteKey(const QString& keyPath);
    std::optional<RegValue> value(const QString& keyPath, const QString& name) const;
    // False when the key does not exist or the file could not be written.
    bool setValue(const QString& keyPath, const QString& name, const RegValue& value);
    // False when the key or the value does not exist, or on a failed write.
    bool deleteValue(const QString& keyPath, const QString& name);
    QStringList subkeys(const QString& keyPath) const;
    // Value names in the order they were first written.
    QStringList valueNames(const QString& keyPath) const;

    // The text form, exposed for tests and for tools that inspect a store.
    struct Key {
        QString path; // original spelling
        QList<QPair<QString, RegValue>> values;
    };
    using Tree = QMap<QString, Key>; // keyed by the lower-cased path
    static QByteArray serialize(const Tree& tree);
    static Tree parse(const QByteArray& text);

private:
    Tree load() const;
    bool save(const Tree& tree) const;

    QString m_path;
};

} // namespace vantrel::settings
