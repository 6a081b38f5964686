/*
 * Keeps registry-style settings in one text file, held in memory as a map of keys by case-folded
 * path, each key with an ordered list of named string or integer values. Every read locks the
 * shared state, re-reads the file when its stamp changed and answers from the map. Every write
 * goes through modify(), which takes a lock file, re-reads unconditionally, applies the change and
 * writes the whole map back only when something changed. A damaged file leaves the map empty and
 * is renamed aside before the first write replaces it.
 */
#include "platform/settingsstore.h"

#include "platform/messages.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <sys/stat.h>

namespace {

// One named value; `type` chooses whether `text` or `number` holds it, and the writers leave the
// other empty or zero.
struct Value {
    QString name; // as first written
    SettingsStore::Type type = SettingsStore::Type::String;
    QString text;
    int number = 0;
};

// A key's values keep the order they were first written in, which is also the order they are saved
// in.
struct Key {
    QString path; // components as first written, joined by "\"
    QList<Value> values;

    // Linear search by case-insensitive name; writers look a name up before adding it, so a key
    // holds at most one match.
    Value *find(const QString &name)
    {
        for (Value &v : values)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
};

// Identifies one version of the file: every write renames a new file into place,
// so the inode alone changes on each write; size and time catch editors writing in place.
struct Stamp {
    // False when stat() fails, as for an absent file; two absent stamps compare equal, so a
    // missing file is not re-read on every call.
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeSec = 0;
    long long mtimeNsec = 0;
    bool operator==(const Stamp &) const = default;
};

Stamp stampOf(const QString &path)
{
    Stamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = st.st_mtim.tv_nsec;
    return s;
}

QStringList components(const QString &keyPath)
{
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QString fold(const QString &keyPath)
{
    // The map's key for a path: components re-joined and case-folded, so \A\\b and a\B both become
    // a\b, and the root becomes the empty string.
    return components(keyPath).join(QLatin1Char('\\')).toCaseFolded();
}

// Characters that would break the line structure, or that an editor may eat, are
// written as %XX (or %uXXXX for a lone surrogate), so any text round-trips.
QString escape(const QString &text, bool isName)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        // A valid surrogate pair is copied as is; only a lone half is escaped, as %u and four
        // upper-case hex digits.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate()) {
            out += QStringLiteral("%u") + QStringLiteral("%1").arg(u, 4, 16, QLatin1Char('0')).toUpper();
        } else if (u < 0x20 || u == 0x7F || c == QLatin1Char('%')
                   || (isName && (c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']')
                                  || c == QLatin1Char(';') || c == QLatin1Char('#')))
                   || (c == QLatin1Char(' ') && (i == 0 || i + 1 == text.size()))) {
            // Every character escaped here is below 0x80, so two hex digits suffice: '%' becomes
            // %25, and '=' in a name becomes %3D. Leading and trailing spaces are escaped so an
            // editor that trims lines cannot change the text.
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += c;
        }
    }
    return out;
}

bool unescape(QStringView text, QString &out)
{
    out.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%')) {
            out += text.at(i);
            continue;
        }
        bool ok = false;
        // %u needs four hex digits after it; a short or non-hex escape makes the whole text
        // unreadable instead of passing through.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('u')) {
            if (i + 6 > text.size())
                return false;
            const uint u = text.mid(i + 2, 4).toUInt(&ok, 16);
            if (!ok)
                return false;
            out += QChar(char16_t(u));
            i += 5;
        } else {
            if (i + 3 > text.size())
                return false;
            const uint u = text.mid(i + 1, 2).toUInt(&ok, 16);
            if (!ok)
                return false;
            out += QChar(char16_t(u));
            i += 2;
        }
    }
    return true;
}

using KeyMap = std::map<QString, Key>; // by folded path

// Creates the key and its parents; a component that exists keeps its first spelling.
Key &ensureKey(KeyMap &keys, const QString &keyPath, bool *created = nullptr)
{
    const QStringList parts = components(keyPath);
    QString spelled;
    QString folded;
    // Starts at the root entry, created on first use, so an empty path returns the root key.
    Key *key = &keys[QString()];
    for (const QString &part : parts) {
        const QString parentSpelling = spelled;
        // The folded path grows one component at a time: for A\B the lookups are a, then a\b, each
        // missing level being created.
        folded += (folded.isEmpty() ? QString() : QStringLiteral("\\")) + part.toCaseFolded();
        auto it = keys.find(folded);
        if (it == keys.end()) {
            // A new key's spelled path is its parent's stored spelling plus the new component, so
            // once A exists, creating a\C stores A\C.
            it = keys.emplace(folded, Key{parentSpelling.isEmpty() ? part : parentSpelling + QLatin1Char('\\') + part, {}}).first;
            if (created)
                *created = true;
        }
        key = &it->second;
        spelled = key->path;
    }
    return *key;
}

// The in-memory copy of the file and the stamp it was read at; `mutex` is held around every use.
struct StoreState {
    QMutex mutex;
    KeyMap keys;
    Stamp stamp;
    bool loaded = false;
    // Set when the last load could not read or parse the file; `keys` is then empty and
    // `damageText` holds the notice.
    bool damaged = false;
    QString damageText;
};


QString damageNotice(const QString &path, const QString &why)
{
    return QStringLiteral("The settings file %1 %2. The program starts with its default settings; "
                          "before settings are saved again the file is kept under the name %1.damaged.")
        .arg(QDir::toNativeSeparators(path), why);
}

// Parses the file's text; false with `why` on the first line it cannot read.
bool parse(const QString &text, KeyMap &keys, QString &why)
{
    // Null until the first [key] line; each value attaches to the most recent key.
    Key *key = nullptr;
    const QStringList lines = splitLines(text);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines.at(n);
        const auto bad = [&](const char *what) {
            why = QStringLiteral("is damaged (line %1: %2)").arg(n + 1).arg(QLatin1String(what));
            return false;
        };
        // Lines starting with ; or # are comments, the header serialize() writes among them.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')) || line.size() < 2)
                return bad("a key line lacks its closing bracket");
            QString path;
            if (!unescape(QStringView(line).mid(1, line.size() - 2), path))
                return bad("a bad escape in a key name");
            // A repeated key line reuses the same key, so its values merge with the earlier
            // section; [] names the root key.
            key = &ensureKey(keys, path);
            continue;
        }
        if (!key)
            return bad("a value before the first key");
        // The first '=' splits name from value; escape() writes '=' in names as %3D, so a literal
        // '=' can only be in the value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return bad("a line that is neither a key nor a value");
        Value v;
        if (!unescape(QStringView(line).left(eq), v.name))
            return bad("a bad escape in a value name");
        const QStringView rest = QStringView(line).mid(eq + 1);
        if (rest.startsWith(QLatin1String("s:"))) {
            v.type = SettingsStore::Type::String;
            if (!unescape(rest.mid(2), v.text))
                return bad("a bad escape in a value");
        } else if (rest.startsWith(QLatin1String("i:"))) {
            v.type = SettingsStore::Type::Integer;
            bool ok = false;
            const qlonglong n64 = rest.mid(2).toLongLong(&ok);
            // DWORDs above INT_MAX are kept by their bits.
            if (!ok || n64 < INT_MIN || n64 > qlonglong(UINT_MAX))
                return bad("an integer value that is not a number");
            // The accepted range covers signed and unsigned 32-bit numbers: 4294967295 is stored
            // as -1, and -1 stays -1.
            v.number = int(quint32(n64));
        } else {
            return bad("a value of unknown type (neither s: nor i:)");
        }
        // A name repeated within a key replaces the earlier value, spelling included.
        if (Value *old = key->find(v.name))
            *old = v;
        else
            key->values << v;
    }
    return true;
}

QByteArray serialize(const KeyMap &keys)
{
    QString out = QStringLiteral("; Settings of the BRCT programs: one [key] per section, values as\r\n"
                                 "; name=s:text (string) or name=i:number (integer); %XX stands for a special character.\r\n");
    for (const auto &[folded, key] : keys) {
        // The root key is written, as [], only when it has values.
        if (folded.isEmpty() && key.values.isEmpty())
            continue;
        out += QStringLiteral("\r\n[") + escape(key.path, true) + QStringLiteral("]\r\n");
        for (const Value &v : key.values) {
            out += escape(v.name, true) + QLatin1Char('=');
            if (v.type == SettingsStore::Type::Integer)
                out += QStringLiteral("i:") + QString::number(v.number);
            else
                out += QStringLiteral("s:") + escape(v.text, false);
            out += QStringLiteral("\r\n");
        }
    }
    return encodeText(out);
}

// Reads the file when it changed since the last read (or always with `force`).
void load(StoreState &d, const QString &path, bool force)
{
    const Stamp now = stampOf(path);
    // Without force an unchanged stamp keeps the map; a file that appeared, vanished, was replaced
    // or was rewritten is read again.
    if (d.loaded && !force && now == d.stamp)
        return;
    d.loaded = true;
    d.stamp = now;
    d.keys.clear();
    d.damaged = false;
    d.damageText.clear();
    // An absent file is an empty store, not a damaged one.
    if (!now.exists)
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        d.damaged = true;
        d.damageText = damageNotice(path, QStringLiteral("cannot be read (%1)").arg(f.errorString()));
        return;
    }
    const QByteArray bytes = f.readAll();
    KeyMap keys;
    QString why;
    // A read error and a parse error both leave the map empty; only a complete parse replaces it.
    if (f.error() != QFileDevice::NoError) {
        d.damaged = true;
        d.damageText = damageNotice(path, QStringLiteral("cannot be read (%1)").arg(f.errorString()));
    } else if (!parse(decodeText(bytes), keys, why)) {
        d.damaged = true;
        d.damageText = damageNotice(path, why);
    } else {
        d.keys = std::move(keys);
    }
}

SettingsError writeError(const QString &path, const QString &why)
{
    return SettingsError(QStringLiteral("Cannot write the settings file %1: %2").arg(QDir::toNativeSeparators(path), why));
}

// Moves a damaged file out of the way under the first free name, so nothing is lost.
void moveAside(const QString &path)
{
    QString aside = path + QStringLiteral(".damaged");
    // Tries name.damaged, then name.damaged2, name.damaged3 and on. QFileInfo::exists follows
    // links, so a dangling link would look free; the symlink test skips it as well.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".damaged") + QString::number(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        throw writeError(path, QStringLiteral("the damaged file cannot be moved aside (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
}

// The value after a re-read of a changed file, copied out under the lock.
std::optional<Value> freshValue(StoreState &d, const QString &path, const QString &keyPath, const QString &name)
{
    // Copies the value out while the mutex is held, so the caller keeps it unchanged whatever a
    // later reload does.
    QMutexLocker guard(&d.mutex);
    load(d, path, false);
    const auto it = d.keys.find(fold(keyPath));
    if (it == d.keys.end())
        return std::nullopt;
    const Value *v = it->second.find(name);
    return v ? std::optional<Value>(*v) : std::nullopt;
}

} // namespace

struct SettingsStore::Data : StoreState {};

QString SettingsStore::defaultPath()
{
    const QString env = qEnvironmentVariable("BRCT_REGISTRY");
    if (!env.isEmpty())
        return env;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/brct/registry.ini");
}

SettingsStore::SettingsStore(const QString &filePath) : m_path(filePath), d(std::make_unique<Data>())
{
    // Forced, so the first state comes from the file.
    load(*d, m_path, true);
}

SettingsStore::~SettingsStore() = default;

template <class Change>
void SettingsStore::modify(Change change)
{
    QMutexLocker guard(&d->mutex);
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        throw writeError(m_path, QStringLiteral("its folder cannot be created"));
    // Another program of the suite may write at the same moment: read, change and
    // write under one lock, so neither loses the other's values.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // Waits up to 10 seconds for another process holding the lock file.
    if (!lock.tryLock(10000))
        throw writeError(m_path, lock.error() == QLockFile::LockFailedError
                                     ? QStringLiteral("it stays locked by another program")
                                     : QStringLiteral("its lock file cannot be created"));
    // A forced re-read under the lock, so the change applies to what other programs last wrote,
    // not to an older copy.
    load(*d, m_path, true);
    // A change returning false leaves the file as it is, so writing an equal value costs no
    // rewrite.
    if (!change(d->keys))
        return;
    // The damaged file is renamed only when a write is about to replace it; reads alone leave it
    // in place.
    if (d->damaged && d->stamp.exists)
        moveAside(m_path);
    try {
        writeFileAtomic(m_path, serialize(d->keys));
    } catch (const FileError &) {
        // Clearing `loaded` makes the next load re-read although the stamp did not change.
        d->loaded = false; // the memory holds a change the file lacks
        throw writeError(m_path, QStringLiteral("the file cannot be created"));
    }
    // The stamp of the file just written keeps the next read from reloading this process's own
    // write.
    d->stamp = stampOf(m_path);
    d->damaged = false;
}

void SettingsStore::createKey(const QString &keyPath)
{
    {
        // The check runs in its own scope because modify() locks the same non-recursive mutex. A
        // damaged store goes on to modify(), which moves the damaged file aside and writes a new
        // one.
        QMutexLocker guard(&d->mutex);
        load(*d, m_path, false);
        if (d->keys.count(fold(keyPath)) && !d->damaged)
            return;
    }
    modify([&](KeyMap &keys) {
        bool created = false;
        ensureKey(keys, keyPath, &created);
        return created;
    });
}

bool SettingsStore::keyExists(const QString &keyPath) const
{
    QMutexLocker guard(&d->mutex);
    load(*d, m_path, false);
    const QString f = fold(keyPath);
    // The root, folded to empty, always exists.
    return f.isEmpty() || d->keys.count(f) > 0;
}

bool SettingsStore::deleteKey(const QString &keyPath)
{
    // The root cannot be deleted: the call returns false without touching the file.
    const QString f = fold(keyPath);
    if (f.isEmpty())
        return false;
    bool existed = false;
    modify([&](KeyMap &keys) {
        // Matching the path plus a backslash removes a\b and a\b\c but not a\bc.
        const QString prefix = f + QLatin1Char('\\');
        for (auto it = keys.begin(); it != keys.end();) {
            if (it->first == f || it->first.startsWith(prefix)) {
                it = keys.erase(it);
                existed = true;
            } else {
                ++it;
            }
        }
        return existed;
    });
    return existed;
}

QStringList SettingsStore::subKeyNames(const QString &keyPath) const
{
    QMutexLocker guard(&d->mutex);
    load(*d, m_path, false);
    const QString f = fold(keyPath);
    // For the root the empty prefix matches every non-root key, and the test below keeps only the
    // top-level ones.
    const QString prefix = f.isEmpty() ? QString() : f + QLatin1Char('\\');
    QStringList out;
    for (const auto &[folded, key] : d->keys) {
        if (folded.isEmpty() || !folded.startsWith(prefix))
            continue;
        // A further backslash after the prefix marks a deeper descendant, which is skipped.
        if (folded.indexOf(QLatin1Char('\\'), prefix.size()) >= 0)
            continue;
        // The child's last component as first spelled; names come out in the order of their folded
        // paths.
        out << components(key.path).constLast();
    }
    return out;
}

QStringList SettingsStore::valueNames(const QString &keyPath) const
{
    QMutexLocker guard(&d->mutex);
    load(*d, m_path, false);
    QStringList out;
    const auto it = d->keys.find(fold(keyPath));
    if (it != d->keys.end())
        for (const Value &v : it->second.values)
            out << v.name;
    return out;
}

bool SettingsStore::valueExists(const QString &keyPath, const QString &name) const
{
    // Goes through valueType(), so the file is re-read and a value written by another program
    // shows up.
    return valueType(keyPath, name) != Type::None;
}

SettingsStore::Type SettingsStore::valueType(const QString &keyPath, const QString &name) const
{
    const std::optional<Value> v = freshValue(*d, m_path, keyPath, name);
    return v ? v->type : Type::None;
}

std::optional<QString> SettingsStore::readString(const QString &keyPath, const QString &name) const
{
    const std::optional<Value> v = freshValue(*d, m_path, keyPath, name);
    if (!v)
        return std::nullopt;
    if (v->type != Type::String)
        throw SettingsError(QStringLiteral("The value \"%1\" of %2 is an integer, not a string").arg(name, keyPath));
    return v->text;
}

std::optional<int> SettingsStore::readInteger(const QString &keyPath, const QString &name) const
{
    const std::optional<Value> v = freshValue(*d, m_path, keyPath, name);
    if (!v)
        return std::nullopt;
    if (v->type != Type::Integer)
        throw SettingsError(QStringLiteral("The value \"%1\" of %2 is a string, not an integer").arg(name, keyPath));
    return v->number;
}

std::optional<QString> SettingsStore::readText(const QString &keyPath, const QString &name) const
{
    const std::optional<Value> v = freshValue(*d, m_path, keyPath, name);
    if (!v)
        return std::nullopt;
    return v->type == Type::Integer ? QString::number(v->number) : v->text;
}

void SettingsStore::writeString(const QString &keyPath, const QString &name, const QString &value)
{
    modify([&](KeyMap &keys) {
        Key &key = ensureKey(keys, keyPath);
        Value *v = key.find(name);
        if (!v) {
            key.values << Value{name, Type::String, value, 0};
            return true;
        }
        // Same type and same text: nothing to write.
        if (v->type == Type::String && v->text == value)
            return false;
        v->type = Type::String;
        v->text = value;
        v->number = 0;
        return true;
    });
}

void SettingsStore::writeInteger(const QString &keyPath, const QString &name, int value)
{
    modify([&](KeyMap &keys) {
        Key &key = ensureKey(keys, keyPath);
        Value *v = key.find(name);
        if (!v) {
            key.values << Value{name, Type::Integer, {}, value};
            return true;
        }
        if (v->type == Type::Integer && v->number == value)
            return false;
        v->type = Type::Integer;
        v->text.clear();
        v->number = value;
        return true;
    });
}

bool SettingsStore::deleteValue(const QString &keyPath, const QString &name)
{
    bool existed = false;
    modify([&](KeyMap &keys) {
        const auto it = keys.find(fold(keyPath));
        if (it == keys.end())
            return false;
        QList<Value> &values = it->second.values;
        for (qsizetype i = 0; i < values.size(); ++i) {
            // Only the first match is removed; names within a key are unique under
            // case-insensitive comparison.
            if (values.at(i).name.compare(name, Qt::CaseInsensitive) == 0) {
                values.removeAt(i);
                existed = true;
                return true;
            }
        }
        return false;
    });
    return existed;
}

bool SettingsStore::damaged() const
{
    QMutexLocker guard(&d->mutex);
    // The load comes first, so the answer describes the file as it is now.
    load(*d, m_path, false);
    return d->damaged;
}

QString SettingsStore::damageText() const
{
    QMutexLocker guard(&d->mutex);
    load(*d, m_path, false);
    return d->damageText;
}

RegistryKey::RegistryKey(SettingsStore &store, const QString &keyPath) : m_store(store), m_key(keyPath)
{
    // createKey() writes the file when the key is missing, which fails where the file cannot be
    // written.
    try {
        m_store.createKey(m_key);
    } catch (const SettingsError &) {
        // A store that cannot be written still reads; the first write reports the error.
    }
}

SettingsStore &appSettings()
{
    // Built on first call from the default path; `told` limits the damage warning to one per
    // process.
    static SettingsStore store;
    static bool told = false;
    if (!told && store.damaged()) {
        told = true;
        appMessages().warning(store.damageText());
    }
    return store;
}
