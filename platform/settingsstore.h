#pragma once
// The settings store that stands for the registry (HKEY_LOCAL_MACHINE).
// Keys by path ("\Software\BRCT\Tessaly"), string and integer values that keep
// their type; key paths and value names compare without regard to case and a
// value keeps the spelling it was first written with. Absent is told from empty.
// The file is re-read before every read of a key and every write, and written
// through a temporary file and a rename, so programs of the suite can share it.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

class SettingsStore {
public:
    // The file of the store: $BRCT_REGISTRY, else $XDG_CONFIG_HOME/brct/registry.ini
    // (default ~/.config/brct/registry.ini).
    static QString defaultPath();

    explicit SettingsStore(const QString &filePath = defaultPath());
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    QString filePath() const { return m_path; }

    // Creates the key (and its parents) when missing, as the Windows programs open keys.
    void createKey(const QString &keyPath);
    bool keyExists(const QString &keyPath) const;
    bool deleteKey(const QString &keyPath); // with its sub-keys
    QStringList subKeyNames(const QString &keyPath) const;
    QStringList valueNames(const QString &keyPath) const;

    bool valueExists(const QString &keyPath, const QString &name) const;
    enum class Type { None, String, Integer };
    Type valueType(const QString &keyPath, const QString &name) const;

    // Reads a string value; nullopt when absent. Throws SettingsError when the value is an integer.
    std::optional<QString> readString(const QString &keyPath, const QString &name) const;
    // Reads an integer value; nullopt when absent. Throws SettingsError when the value is a string.
    std::optional<int> readInteger(const QString &keyPath, const QString &name) const;
    // Reads a value of either type as text (an integer in decimal); nullopt when absent.
    std::optional<QString> readText(const QString &keyPath, const QString &name) const;

    // Writes create the key; throw SettingsError when the file cannot be written.
    void writeString(const QString &keyPath, const QString &name, const QString &value);
    void writeInteger(const QString &keyPath, const QString &name, int value);
    bool deleteValue(const QString &keyPath, const QString &name);

    // True when the last load found a damaged or unreadable file (the store then starts empty).
    bool damaged() const;
    QString damageText() const;

private:
    struct Data;
    template <class Change> void modify(Change change);

    QString m_path;
    std::unique_ptr<Data> d; // the file's keys as last read, and its stamp
};

// One opened key, as the windows use the registry: open (created when missing), read, write.
class RegistryKey {
public:
    RegistryKey(SettingsStore &store, const QString &keyPath);

    bool valueExists(const QString &name) const { return m_store.valueExists(m_key, name); }
    std::optional<QString> readString(const QString &name) const { return m_store.readString(m_key, name); }
    std::optional<int> readInteger(const QString &name) const { return m_store.readInteger(m_key, name); }
    std::optional<QString> readText(const QString &name) const { return m_store.readText(m_key, name); }
    void writeString(const QString &name, const QString &value) { m_store.writeString(m_key, name, value); }
    void writeInteger(const QString &name, int value) { m_store.writeInteger(m_key, name, value); }
    bool deleteValue(const QString &name) { return m_store.deleteValue(m_key, name); }
    QStringList valueNames() const { return m_store.valueNames(m_key); }
    QString path() const { return m_key; }

private:
    SettingsStore &m_store;
    QString m_key;
};

// The store every window uses: the file of SettingsStore::defaultPath(), read when first used.
// When that file is damaged the program starts with defaults and says so once.
SettingsStore &appSettings();
