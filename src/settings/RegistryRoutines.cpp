/*
 * Maps RegistryRoutines' calls onto RegistryStore. Each call builds a full path from the root's
 * name, KeyRoot and Subkey, then opens its own RegistryStore. Values are typed byte blocks: text
 * is UTF-8 with a closing NUL, and a DWORD is four little-endian bytes. registryVariant and
 * EnumRegistryValues turn blocks into QVariants, and SetRegistryValue turns QVariants into blocks.
 */
#include "settings/RegistryRoutines.h"

#include "settings/RegistryStore.h"

#include <QProcessEnvironment>
#include <QRegularExpression>

namespace vantrel::settings {

namespace {

// Replaces each %NAME% with that environment variable when it is set, and leaves the token as
// written when not. With HOME=/u, "%HOME%/x" gives "/u/x" while "%NOPE%" stays. "%%" never matches
// because the name needs one character or more.
QString expandEnvironment(const QString& text) {
    static const QRegularExpression variable(QStringLiteral("%([^%]+)%"));
    QString out;
    qsizetype last = 0;
    auto it = variable.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        const QByteArray name = match.captured(1).toUtf8();
        out += qEnvironmentVariableIsSet(name.constData()) ? qEnvironmentVariable(name.constData())
                                                           : match.captured(0);
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

QByteArray textBytes(const QVariant& value) {
    // The closing NUL is what registryVariant drops again when reading.
    return value.toString().toUtf8() + '\0';
}

} // namespace

QString rootKeyName(RootKey root) {
    return root == RootKey::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                         : QStringLiteral("HKEY_CURRENT_USER");
}

QString RegistryRoutines::fullPath(RootKey root, const QString& relative) const {
    // An empty relative path yields just the root's name.
    return relative.isEmpty() ? rootKeyName(root)
                              : rootKeyName(root) + QLatin1Char('\\') + relative;
}

QString RegistryRoutines::currentKey() const {
    return fullPath(hkey, KeyRoot + QLatin1Char('\\') + Subkey);
}

QVariant RegistryRoutines::GetRegistryValue(const QString& valueName,
                                            const QVariant& defaultValue) const {
    const RegistryStore store;
    const auto value = store.value(currentKey(), valueName);
    // A missing value gives defaultValue without looking at its type.
    return value ? registryVariant(*value, defaultValue) : defaultValue;
}

QVariant registryVariant(const RegValue& stored, const QVariant& defaultValue) {
    const QByteArray& data = stored.data;
    switch (stored.type) {
    case RegType::Sz:
    case RegType::ExpandSz: {
        if (data.isEmpty()) {
            return defaultValue;
        }
        // Drops the last byte as the closing NUL that textBytes adds.
        const QString text = QString::fromUtf8(data.left(data.size() - 1));
        return stored.type == RegType::Sz ? text : expandEnvironment(text);
    }
    case RegType::Binary:
        return data;
    case RegType::Dword: {
        if (data.size() < 4) {
            return defaultValue;
        }
        quint32 n = 0;
        // Little-endian: bytes 01 02 00 00 give 0x201 = 513. Above 0x7FFFFFFF, the qint32 cast
        // returns negative numbers.
        for (int i = 3; i >= 0; --i) {
            n = (n << 8) | static_cast<unsigned char>(data[i]);
        }
        return static_cast<qint32>(n);
    }
    case RegType::MultiSz: {
        // A block starting with NUL is an empty list. Up to two closing NULs are chopped, while
        // NULs between strings stay inside the QString.
        if (data.isEmpty() || data.front() == '\0') {
            return defaultValue;
        }
        QByteArray block = data;
        for (int i = 0; i < 2 && block.endsWith('\0'); ++i) {
            block.chop(1);
        }
        return QString::fromUtf8(block);
    }
    default:
        return defaultValue;
    }
}

bool RegistryRoutines::SetRegistryValue(const QString& valueName, const QVariant& value,
                                        qint32 valueType) const {
    RegistryStore store;
    if (!store.keyExists(currentKey())) {
        return false;
    }
    RegValue stored;
    switch (valueType) {
    case 1:
    case 2:
    case 7:
        // The type number is cast straight to RegType, so 1, 2 and 7 must match its text types.
        stored = {static_cast<RegType>(valueType), textBytes(value)};
        break;
    case 3:
        stored = {RegType::Binary, value.toByteArray()};
        break;
    case 4: {
        const quint32 n = value.toUInt();
        QByteArray bytes(4, '\0');
        // Inverse of the DWORD read: 513 becomes 01 02 00 00.
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>((n >> (8 * i)) & 0xff);
        }
        stored = {RegType::Dword, bytes};
        break;
    }
    default:
        return true;
    }
    return store.setValue(currentKey(), valueName, stored);
}

QString RegistryRoutines::TrimNull(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    // Cuts at the first NUL; text without one comes back whole.
    return nul < 0 ? text : text.left(nul);
}

qint32 RegistryRoutines::DeleteValue(const QString& valueName) const {
    RegistryStore store;
    // Checked first, so a missing value reports kErrorFileNotFound rather than a write fault.
    if (!store.value(currentKey(), valueName)) {
        return kErrorFileNotFound;
    }
    return store.deleteValue(currentKey(), valueName) ? kErrorSuccess : kErrorWriteFault;
}

bool RegistryRoutines::KeyExists() const {
    return RegistryStore().keyExists(currentKey());
}

bool RegistryRoutines::CreateKey(const QString& keyName) const {
    // An empty name means the current Subkey.
    const QString name = keyName.isEmpty() ? Subkey : keyName;
    return RegistryStore().createKey(fullPath(hkey, KeyRoot + QLatin1Char('\\') + name));
}

bool RegistryRoutines::DeleteKey(const QString& keyName) const {
    // keyName here is relative to KeyRoot, with no fallback to Subkey.
    return RegistryStore().deleteKey(fullPath(hkey, KeyRoot + QLatin1Char('\\') + keyName));
}

QMap<QString, QString> RegistryRoutines::EnumRegistryKeys(RootKey root,
                                                           const QString& keyPath) const {
    QMap<QString, QString> keys;
    for (const QString& name : RegistryStore().subkeys(fullPath(root, keyPath))) {
        // Each subkey name is both key and value. QMap returns them sorted by name.
        keys.insert(name, name);
    }
    return keys;
}

QMap<QString, QVariant> RegistryRoutines::EnumRegistryValues(RootKey root,
                                                              const QString& keyPath) const {
    const RegistryStore store;
    const QString path = fullPath(root, keyPath);
    QMap<QString, QVariant> values;
    for (const QString& name : store.valueNames(path)) {
        const auto value = store.value(path, name);
        if (!value) {
            continue;
        }
        const QByteArray& data = value->data;
        switch (value->type) {
        case RegType::Sz:
            values.insert(name, QString::fromUtf8(data.left(data.indexOf('\0'))));
            break;
        case RegType::ExpandSz:
            values.insert(name, expandEnvironment(QString::fromUtf8(data.left(data.indexOf('\0')))));
            break;
        case RegType::Dword: {
            quint32 n = 0;
            // Reads at most four bytes, and fewer from a shorter block. Empty data gives 0 because
            // the loop starts at -1.
            for (int i = std::min<int>(3, static_cast<int>(data.size()) - 1); i >= 0; --i) {
                n = (n << 8) | static_cast<unsigned char>(data[i]);
            }
            values.insert(name, static_cast<qint32>(n));
            break;
        }
        case RegType::MultiSz: {
            QByteArray block = data;
            // NUL separators become commas, so "a\0b\0\0" reads as "a,b,,".
            block.replace('\0', ',');
            values.insert(name, QString::fromUtf8(block));
            break;
        }
        case RegType::Binary: {
            QStringList bytes;
            for (const char c : data) {
                // Each byte becomes two lowercase hex digits, joined by spaces: 0A FF gives "0a
                // ff".
                bytes.append(QStringLiteral("%1").arg(static_cast<unsigned char>(c), 2, 16,
                                                      QLatin1Char('0')));
            }
            values.insert(name, bytes.join(QLatin1Char(' ')));
            break;
        }
        default:
            break;
        }
    }
    return values;
}

} // namespace vantrel::settings
