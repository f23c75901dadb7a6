/*
 * Keeps the settings tree in one .reg-format text file. parse turns the file's text into a Tree
 * keyed by lower-cased key path, serialize writes it back, and the file-local helpers convert each
 * value between its raw bytes and its text form. read() stats the file and reuses a process-wide
 * cache while the file is unchanged; otherwise it opens, decodes and parses the file and refills
 * the cache. Every change goes through modify(), which takes the lock file, reads the current
 * tree, hands it to a lambda and writes only when that lambda returns Edit::Save.
 */
#include "settings/RegistryStore.h"

#include "platform/FileLock.h"
#include "platform/Identity.h"
#include "platform/PosixFile.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>

namespace vantrel::settings {

namespace {

// Only the first non-blank line is compared against these two headers; serialize always writes the
// newer one.
const QByteArray kHeader = "Windows Registry Editor Version 5.00";
const QByteArray kOldHeader = "REGEDIT4";

// The text as UTF-8: a registry editor exports UTF-16 with a byte-order mark.
QByteArray utf8Text(const QByteArray& bytes) {
    if (bytes.startsWith("\xff\xfe")) {
        const QByteArray body = bytes.mid(2);
        // Halving the size drops an odd trailing byte.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData()),
                                  body.size() / 2)
            .toUtf8();
    }
    if (bytes.startsWith("\xef\xbb\xbf")) {
        return bytes.mid(3);
    }
    return bytes;
}

// True when the text starts like a ".reg" file; an empty file holds nothing
// to lose and counts as an empty store.
bool looksLikeRegFile(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return true;
    }
    // The first line is cut at the first newline, and the second trimmed() removes a carriage
    // return left before it.
    const QByteArray firstLine = trimmed.left(trimmed.indexOf('\n')).trimmed();
    return firstLine == kHeader || firstLine == kOldHeader;
}

// Gives the map key for a path: trailing backslashes are dropped and letters lower-cased, so
// "HKEY_CURRENT_USER\Foo\" and "hkey_current_user\foo" both become "hkey_current_user\foo".
QString normalized(const QString& keyPath) {
    QString path = keyPath;
    while (path.endsWith(QLatin1Char('\\'))) {
        path.chop(1);
    }
    return path.toLower();
}

// "A\B\C" gives "A\B"; a path with no backslash gives an empty string, which ends the walk up the
// parents in createKey.
QString parentOf(const QString& keyPath) {
    const qsizetype cut = keyPath.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? QString() : keyPath.left(cut);
}

// Only quote and backslash are escaped; unquote reverses this by taking whatever follows a
// backslash literally.
QByteArray quoted(const QByteArray& text) {
    QByteArray out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

// Two lower-case hex digits per byte, comma-separated on one line: bytes 0x01, 0xAB give "01,ab".
QByteArray hexList(const QByteArray& bytes) {
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += QByteArray::number(static_cast<unsigned char>(bytes[i]), 16).rightJustified(2, '0');
    }
    return out;
}

// A REG_SZ whose bytes are plain one-line UTF-8 with exactly its final NUL can
// be written the readable way; anything else goes out as hex so it survives.
bool printableString(const QByteArray& data) {
    if (data.isEmpty() || data.back() != '\0') {
        return false;
    }
    const QByteArray body = data.left(data.size() - 1);
    // The check below 0x20 also rejects an embedded NUL, CR, LF and tab; the UTF-8 round trip then
    // rejects invalid sequences.
    for (const char c : body) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    return QString::fromUtf8(body).toUtf8() == body;
}

QByteArray serializeValue(const QString& name, const RegValue& v) {
    QByteArray line = quoted(name.toUtf8()) + '=';
    switch (v.type) {
    case RegType::Sz:
        if (printableString(v.data)) {
            // The trailing NUL is left out of the quoted form; parseData appends it again on
            // reading.
            return line + quoted(v.data.left(v.data.size() - 1));
        }
        return line + "hex(1):" + hexList(v.data);
    case RegType::Dword:
        if (v.data.size() == 4) {
            quint32 n = 0;
            // REG_DWORD data is little-endian: bytes 78 56 34 12, read from the last back, give
            // 0x12345678, written as "dword:12345678".
            for (int i = 3; i >= 0; --i) {
                n = (n << 8) | static_cast<unsigned char>(v.data[i]);
            }
            return line + "dword:" + QByteArray::number(n, 16).rightJustified(8, '0');
        }
        // A DWORD of any other length keeps its exact bytes as hex(4).
        return line + "hex(4):" + hexList(v.data);
    case RegType::Binary:
        return line + "hex:" + hexList(v.data);
    default:
        // Any other type, REG_EXPAND_SZ and REG_MULTI_SZ included, is written as "hex(N):" with N
        // in hexadecimal, e.g. "hex(7):" for REG_MULTI_SZ.
        return line + "hex(" + QByteArray::number(static_cast<qint32>(v.type), 16) +
               "):" + hexList(v.data);
    }
}

// Reads a quoted token starting at text[pos] == '"'; returns the unescaped
// bytes and moves pos past the closing quote.
std::optional<QByteArray> unquote(const QByteArray& text, qsizetype& pos) {
    QByteArray out;
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        // A backslash copies the next byte as is; a backslash at the very end is kept literally,
        // but no closing quote follows, so the token fails.
        if (c == '\\' && pos + 1 < text.size()) {
            out += text[++pos];
        } else if (c == '"') {
            ++pos;
            return out;
        } else {
            out += c;
        }
    }
    // Unterminated token: the caller drops the whole line.
    return std::nullopt;
}

std::optional<QByteArray> parseHex(const QByteArray& list) {
    QByteArray out;
    for (const QByteArray& part : list.split(',')) {
        const QByteArray item = part.trimmed();
        // Empty items are skipped, so "hex:" gives empty data and a trailing comma is accepted.
        if (item.isEmpty()) {
            continue;
        }
        bool ok = false;
        const uint byte = item.toUInt(&ok, 16);
        // One non-hex item or one above 0xff makes the whole value unreadable rather than
        // shortening it.
        if (!ok || byte > 0xff) {
            return std::nullopt;
        }
        out += static_cast<char>(byte);
    }
    return out;
}

std::optional<RegValue> parseData(const QByteArray& data) {
    if (data.startsWith('"')) {
        qsizetype pos = 0;
        auto text = unquote(data, pos);
        if (!text) {
            return std::nullopt;
        }
        // Anything after the closing quote is ignored.
        return RegValue{RegType::Sz, *text + '\0'};
    }
    if (data.startsWith("dword:")) {
        bool ok = false;
        // toUInt fails on text wider than 32 bits, so such a value is dropped rather than wrapped.
        const quint32 n = data.mid(6).trimmed().toUInt(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
        // Stored little-endian, the inverse of serializeValue: 0x12345678 becomes bytes 78 56 34
        // 12.
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>((n >> (8 * i)) & 0xff);
        }
        return RegValue{RegType::Dword, bytes};
    }
    if (data.startsWith("hex:")) {
        auto bytes = parseHex(data.mid(4));
        return bytes ? std::optional<RegValue>(RegValue{RegType::Binary, *bytes}) : std::nullopt;
    }
    if (data.startsWith("hex(")) {
        const qsizetype close = data.indexOf("):");
        if (close < 0) {
            return std::nullopt;
        }
        bool ok = false;
        // Any type number is accepted and cast to RegType, so serializeValue's default case writes
        // the same number back.
        const int type = data.mid(4, close - 4).toInt(&ok, 16);
        auto bytes = parseHex(data.mid(close + 2));
        if (!ok || !bytes) {
            return std::nullopt;
        }
        return RegValue{static_cast<RegType>(type), *bytes};
    }
    // Any other form makes parse drop that value.
    return std::nullopt;
}

} // namespace

QString RegistryStore::defaultPath() {
    // The folder below the per-user config location may not exist yet; modify makes it before the
    // first write.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + platform::kMakerName + QLatin1Char('/') + platform::kProductName +
           QStringLiteral(".reg");
}

RegistryStore::RegistryStore(QString path) : m_path(std::move(path)) {}

QByteArray RegistryStore::serialize(const Tree& tree) {
    // Keys come out in Tree order, sorted by lower-cased path, so a parent is written before its
    // subkeys; values keep their list order and every line ends in CRLF.
    QByteArray out = kHeader + "\r\n";
    for (const Key& key : tree) {
        out += "\r\n[" + key.path.toUtf8() + "]\r\n";
        for (const auto& [name, value] : key.values) {
            out += serializeValue(name, value) + "\r\n";
        }
    }
    return out;
}

RegistryStore::Tree RegistryStore::parse(const QByteArray& text) {
    // A line that cannot be understood is skipped rather than failing the whole parse.
    Tree tree;
    Key* current = nullptr;
    QByteArray pending;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        // Long hex values continue over as many lines as they need, each but
        // the last ending in a backslash.
        const bool continues =
            !pending.isEmpty() || (!line.trimmed().startsWith('[') && line.contains('='));
        if (line.endsWith('\\') && continues) {
            pending += pending.isEmpty() ? line.left(line.size() - 1) : line.trimmed().chopped(1);
            continue;
        }
        if (!pending.isEmpty()) {
            line = pending + line.trimmed();
            pending.clear();
        }
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            const QString path = QString::fromUtf8(trimmed.mid(1, trimmed.size() - 2));
            // A header repeated in another letter case maps to the same Key, so their values merge
            // and the last spelling becomes path.
            Key& key = tree[normalized(path)];
            key.path = path;
            current = &key;
            continue;
        }
        // The file header, lines before the first section and any line not starting with a quote,
        // such as "@=" lines, are ignored.
        if (!current || !trimmed.startsWith('"')) {
            continue;
        }
        qsizetype pos = 0;
        const auto name = unquote(trimmed, pos);
        // The '=' must follow the closing quote directly, so a line with a space before '=' is
        // skipped.
        if (!name || pos >= trimmed.size() || trimmed[pos] != '=') {
            continue;
        }
        if (auto value = parseData(trimmed.mid(pos + 1))) {
            // Duplicate names are all appended; find, setValue and deleteValue act on the first
            // one.
            current->values.append({QString::fromUtf8(*name), *value});
        }
    }
    return tree;
}

namespace {

// The last store file this process read, by what stat tells of it. Every
// change replaces the file (a new inode) and any other change moves its size,
// modification or status-change time, so a file that stats the same holds the
// same text: reading it again would only cost another open. This is what lets
// one burn job, with its many settings readers, open the store once.
struct ReadCache {
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
    RegistryStore::Tree tree;

    bool matches(const QString& file, const struct stat& info) const {
        // The path check makes a store at another path miss even when its file stats the same.
        return path == file && device == info.st_dev && inode == info.st_ino &&
               size == info.st_size && modified.tv_sec == info.st_mtim.tv_sec &&
               modified.tv_nsec == info.st_mtim.tv_nsec && changed.tv_sec == info.st_ctim.tv_sec &&
               changed.tv_nsec == info.st_ctim.tv_nsec;
    }
};

// The cache is shared by every RegistryStore in the process; each access to readCache holds this
// mutex.
QMutex readCacheLock;
ReadCache readCache;

} // namespace

RegistryStore::Loaded RegistryStore::read() const {
    const QByteArray name = QFile::encodeName(m_path);
    struct stat info {};
    // stat comes before any open, so an unchanged file is served from the cache unopened and a
    // special file is never opened.
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT) {
            return {}; // not made yet: an empty store
        }
        return {{}, platform::systemErrorText(errno)};
    }
    if (S_ISDIR(info.st_mode)) {
        return {{}, QStringLiteral("a folder has its name")};
    }
    if (!S_ISREG(info.st_mode)) {
        // Opening a pipe or a device could block or read something else.
        return {{}, QStringLiteral("it is not a plain file")};
    }
    {
        // The mutex covers only the comparison and the copy; the file I/O below runs unlocked, so
        // two threads may read the same file at once and the later fill of the cache wins.
        const QMutexLocker locked(&readCacheLock);
        if (readCache.matches(m_path, info)) {
            return {readCache.tree, {}};
        }
    }
    platform::PosixFile file;
    // The path may have been replaced since stat; the fstat below takes info from the descriptor
    // actually opened.
    if (!file.open(m_path, platform::PosixFile::Mode::ReadOnly)) {
        return {{}, file.errorString()};
    }
    // What the cache is keyed by must be the file that was read.
    if (::fstat(file.descriptor(), &info) != 0) {
        return {{}, platform::systemErrorText(errno)};
    }
    const std::int64_t size = file.size();
    const QByteArray bytes = size < 0 ? QByteArray() : file.readAt(0, size);
    // A negative size or an error during readAt counts as unreadable, so modify refuses to
    // overwrite the file.
    if (size < 0 || file.lastErrno() != 0) {
        return {{}, file.errorString()};
    }
    const QByteArray text = utf8Text(bytes);
    // Other text is reported rather than parsed into an empty tree that the next save would write
    // over the file.
    if (!looksLikeRegFile(text)) {
        return {{}, QStringLiteral("it is not a settings file in the .reg format")};
    }
    Tree tree = parse(text);
    const QMutexLocker locked(&readCacheLock);
    // The cache is filled only after a successful parse, keyed by the stat of the descriptor that
    // was read.
    readCache = {m_path, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim, tree};
    return {std::move(tree), {}};
}

QString RegistryStore::readProblem() const {
    // Goes through read(), so a file already in the cache costs only a stat.
    return read().problem;
}

QString RegistryStore::startupWarning(const QString& path) {
    // A store on the given path; a missing file has no problem and so gives no warning.
    const QString problem = RegistryStore(path).readProblem();
    if (problem.isEmpty()) {
        return {};
    }
    return QStringLiteral("The settings could not be read from %1 (%2). The program runs with its "
                          "default settings, and changes to them will not be saved.")
        .arg(QDir::toNativeSeparators(path), problem);
}

bool RegistryStore::save(const Tree& tree) const {
    // The whole text is rebuilt from the tree and nothing is merged with the file on disk, which
    // is why modify reads under the lock first.
    return platform::ReplaceFileContents(m_path, serialize(tree));
}

bool RegistryStore::modify(const std::function<Edit(Tree&)>& change) {
    // The folder must exist before the lock file beside the store can be made.
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const platform::FileLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.locked()) {
        return false;
    }
    // Read under the lock so the change applies to the latest file, not to a tree loaded earlier;
    // the cache still answers when the file is unchanged.
    Loaded loaded = read();
    if (!loaded.problem.isEmpty()) {
        return false; // never replace what could not be read
    }
    // The lambda edits loaded.tree in place; only Save writes, and an exception thrown by it
    // leaves before save.
    switch (change(loaded.tree)) {
    case Edit::Save:
        return save(loaded.tree);
    case Edit::Done:
        return true;
    case Edit::Refuse:
        break;
    }
    return false;
}

bool RegistryStore::keyExists(const QString& keyPath) const {
    // An unreadable file loads as an empty tree, so every key then reads as missing.
    return load().contains(normalized(keyPath));
}

bool RegistryStore::createKey(const QString& keyPath) {
    return modify([&keyPath](Tree& tree) {
        // Like the registry, creating a key creates its missing parents.
        bool changed = false;
        // Walks from the key upward: "HKEY_CURRENT_USER\A\B" adds "HKEY_CURRENT_USER\A\B",
        // "HKEY_CURRENT_USER\A" and "HKEY_CURRENT_USER" where missing; an empty path adds nothing.
        for (QString path = keyPath; !path.isEmpty(); path = parentOf(path)) {
            if (!tree.contains(normalized(path))) {
                tree[normalized(path)].path = path;
                changed = true;
            }
        }
        // A key that already exists gives Done, so true without rewriting the file.
        return changed ? Edit::Save : Edit::Done;
    });
}

bool RegistryStore::deleteKey(const QString& keyPath) {
    return modify([&keyPath](Tree& tree) {
        const QString base = normalized(keyPath);
        if (!tree.contains(base)) {
            return Edit::Refuse;
        }
        for (auto it = tree.begin(); it != tree.end();) {
            // The added backslash keeps "a\b" from taking "a\bc" along while still removing
            // "a\b\c".
            if (it.key() == base || it.key().startsWith(base + QLatin1Char('\\'))) {
                it = tree.erase(it);
            } else {
                ++it;
            }
        }
        return Edit::Save;
    });
}

std::optional<RegValue> RegistryStore::value(const QString& keyPath, const QString& name) const {
    return find(load(), keyPath, name);
}

std::optional<RegValue> RegistryStore::find(const Tree& tree, const QString& keyPath,
                                            const QString& name) {
    // The key is found by normalized path; value names are compared without regard to case and the
    // first match is returned.
    const auto key = tree.constFind(normalized(keyPath));
    if (key == tree.cend()) {
        return std::nullopt;
    }
    for (const auto& [valueName, value] : key->values) {
        if (valueName.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

bool RegistryStore::setValue(const QString& keyPath, const QString& name, const RegValue& value) {
    return modify([&](Tree& tree) {
        const auto key = tree.find(normalized(keyPath));
        if (key == tree.end()) {
            return Edit::Refuse;
        }
        // Replacing in place keeps the value's position, so valueNames keeps first-written order.
        for (auto& [valueName, stored] : key->values) {
            if (valueName.compare(name, Qt::CaseInsensitive) == 0) {
                stored = value;
                return Edit::Save;
            }
        }
        key->values.append({name, value});
        return Edit::Save;
    });
}

bool RegistryStore::setValues(const QList<Change>& changes,
                              const std::function<void(qsizetype)>& afterEach) {
    // Kept apart from the result of modify because the lambda still saves the values it could set.
    bool everyKeyThere = true;
    const bool saved = modify([&](Tree& tree) {
        qsizetype set = 0;
        for (const Change& change : changes) {
            const auto key = tree.find(normalized(change.keyPath));
            if (key == tree.end()) {
                everyKeyThere = false;
                continue;
            }
            const auto stored =
                std::find_if(key->values.begin(), key->values.end(), [&change](const auto& entry) {
                    return entry.first.compare(change.name, Qt::CaseInsensitive) == 0;
                });
            if (stored != key->values.end()) {
                stored->second = change.value;
            } else {
                key->values.append({change.name, change.value});
            }
            ++set;
            if (afterEach) {
                // Called with the running count 1, 2, …; values skipped for a missing key do not
                // advance it.
                afterEach(set);
            }
        }
        // With nothing set there is nothing to write and modify returns true, but everyKeyThere
        // can still make the result false; an empty list gives true.
        return set > 0 ? Edit::Save : Edit::Done;
    });
    return saved && everyKeyThere;
}

bool RegistryStore::deleteValue(const QString& keyPath, const QString& name) {
    return modify([&](Tree& tree) {
        const auto key = tree.find(normalized(keyPath));
        if (key == tree.end()) {
            return Edit::Refuse;
        }
        for (qsizetype i = 0; i < key->values.size(); ++i) {
            if (key->values[i].first.compare(name, Qt::CaseInsensitive) == 0) {
                // Only the first matching entry is removed.
                key->values.removeAt(i);
                return Edit::Save;
            }
        }
        return Edit::Refuse;
    });
}

QStringList RegistryStore::subkeys(const QString& keyPath) const {
    const Tree tree = load();
    const QString base = normalized(keyPath);
    QStringList names;
    for (const Key& key : tree) {
        const QString lower = normalized(key.path);
        // Direct children only: "A\B" is a subkey of "A" but "A\B\C" is not; with an empty base
        // the root keys themselves are listed, and lower != base keeps a key with an empty path
        // out.
        if (parentOf(lower) == base && lower != base) {
            // Names keep their original spelling and come in the Tree's lower-cased path order.
            names.append(key.path.mid(key.path.lastIndexOf(QLatin1Char('\\')) + 1));
        }
    }
    return names;
}

QStringList RegistryStore::valueNames(const QString& keyPath) const {
    const Tree tree = load();
    QStringList names;
    // A missing key gives an empty list.
    const auto key = tree.constFind(normalized(keyPath));
    if (key != tree.cend()) {
        for (const auto& entry : key->values) {
            names.append(entry.first);
        }
    }
    return names;
}

} // namespace vantrel::settings
