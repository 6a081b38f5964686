#pragma once
// Spell checking (Hunspell) and thesaurus lookups (MyThes) behind plain classes:
// no Hunspell or MyThes type is visible here.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class SpellingError : public std::runtime_error {
public:
    explicit SpellingError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// One word of a text to check: where it starts and how long it is.
struct SpellingWord {
    int start = 0;
    int length = 0;
};

// The words a checker looks at: letters, digits, apostrophes and hyphens inside a word;
// Internet and e-mail addresses are skipped.
QList<SpellingWord> spellingWords(const QString &text);

class SpellChecker {
public:
    // Debian's English dictionary.
    static QString defaultAffixPath();
    static QString defaultDictionaryPath();

    // Loads the dictionary; throws SpellingError when it cannot be loaded. `userDictionary`
    // (one word a line) is read when it exists and grows with add().
    SpellChecker(const QString &affixPath, const QString &dictionaryPath, const QString &userDictionary = {});
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    bool check(const QString &word) const;
    // Suggestions from the main dictionary, at most `limit`.
    QStringList suggest(const QString &word, int limit = 50) const;
    // Accepts the word for this session only.
    void ignore(const QString &word);
    // Adds the word to the user dictionary file (written through a temporary file); throws FileError.
    void addToUserDictionary(const QString &word);
    QString userDictionaryPath() const { return m_userPath; }

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_userPath;
    QStringList m_userWords;
    QSet<QString> m_ignored;
};

class Thesaurus {
public:
    static QString defaultIndexPath();
    static QString defaultDataPath();
    // True when the thesaurus files can be found.
    static bool available(const QString &indexPath = defaultIndexPath(), const QString &dataPath = defaultDataPath());

    // Throws SpellingError when the files cannot be loaded.
    Thesaurus(const QString &indexPath, const QString &dataPath);
    ~Thesaurus();
    Thesaurus(const Thesaurus &) = delete;
    Thesaurus &operator=(const Thesaurus &) = delete;

    struct Meaning {
        QString definition; // e.g. "(noun)|home"
        QStringList synonyms;
    };
    // The meanings of a word (tried as given, then in lower case); empty when unknown.
    QList<Meaning> lookup(const QString &word) const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};
