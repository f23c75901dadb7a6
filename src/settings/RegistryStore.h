#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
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
//
// Every change reads, changes and rewrites the file while holding a lock on
// "<file>.lock" beside it, so two processes (the program and the terminal
// commands) never lose each other's changes. A store file that exists but
// cannot be read is never replaced: reads give their defaults and every
// change fails until it can be read again.
class RegistryStore {
public:
    // The per-user store file ($XDG_CONFIG_HOME/Kelvara/Vantrel.reg).
    static QString defaultPath();
    // What the program says once at start when the store cannot be read;
    // empty when it can be read or does not exist yet.
    static QString startupWarning(const QString& path = defaultPath());

    explicit RegistryStore(QString path = defaultPath());

    // Why the store file exists but cannot be used (no permission, an I/O
    // error, a folder or special file in its place, text that is no ".reg"
    // file); empty when it can be read or does not exist yet.
    QString readProblem() const;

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
    // Several values in one change of the file: one lock, one read, one write,
    // so a crash or a failed write leaves every value old or every value new.
    // A value whose key does not exist is left out, as setValue refuses it;
    // false when one was left out or the file could not be written.
    // `afterEach` runs after each value is set in memory; when it throws,
    // nothing is written.
    struct Change {
        QString keyPath;
        QString name;
        RegValue value;
    };
    bool setValues(const QList<Change>& changes,
                   const std::function<void(qsizetype valuesSet)>& afterEach = {});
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
    // The whole store as one read of the file finds it, for a reader that
    // needs many values (start-up, a burn job); empty when it cannot be read.
    Tree snapshot() const { return load(); }
    static std::optional<RegValue> find(const Tree& tree, const QString& keyPath,
                                        const QString& name);

private:
    struct Loaded {
        Tree tree;
        QString problem; // set when the file exists but cannot be used
    };
    // What a change does with the tree it was handed.
    enum class Edit {
        Save,   // changed: write it back
        Done,   // nothing to write, succeeded
        Refuse, // nothing to write, failed
    };

    Loaded read() const;
    Tree load() const { return read().tree; }
    bool save(const Tree& tree) const;
    // Locks the store, reads it, applies `change` and writes the result.
    bool modify(const std::function<Edit(Tree&)>& change);

    QString m_path;
};

} // namespace vantrel::settings
