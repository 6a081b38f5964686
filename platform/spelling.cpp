/*
 * Wraps Hunspell and MyThes behind SpellChecker and Thesaurus, each keeping its library object and
 * the dictionary's character encoding in a private Handle. Every word goes into the library
 * through toDictEncoding and comes back through fromDictEncoding, so a dictionary not in UTF-8 is
 * converted both ways. spellingWords splits text into spans to check and skips blank-separated
 * tokens that look like addresses. The user dictionary file is loaded into Hunspell at
 * construction and mirrored in m_userWords, which addToUserDictionary writes back whole; ignored
 * words live only in m_ignored for the session.
 */
#include "platform/spelling.h"

#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>
#include <mythes.hxx>

namespace {

bool isWordChar(QChar c)
{
    // U+2019, the typographic apostrophe, counts like the ASCII one, so "don’t" stays one word;
    // the hyphen keeps compounds such as "well-known" together.
    return c.isLetterOrNumber() || c == QLatin1Char('\'') || c == QChar(0x2019) || c == QLatin1Char('-');
}

// Internet and e-mail addresses: a run of non-blank text holding "@", "://" or starting with "www.".
bool isAddress(const QString &token)
{
    return token.contains(QLatin1Char('@')) || token.contains(QLatin1String("://"))
        || token.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

QByteArray toDictEncoding(const QString &text, const std::string &encoding)
{
    // An empty encoding name or UTF-8 in any case goes straight to UTF-8, as does an encoding Qt
    // does not know.
    if (encoding.empty() || QString::fromStdString(encoding).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return text.toUtf8();
    QStringEncoder enc(encoding.c_str());
    if (!enc.isValid())
        return text.toUtf8();
    QByteArray bytes = enc.encode(text);
    // An empty result means the text cannot be written in that encoding; check() then reports the
    // word as wrong and suggest() offers nothing.
    return enc.hasError() ? QByteArray() : bytes;
}

QString fromDictEncoding(const char *bytes, const std::string &encoding)
{
    if (encoding.empty() || QString::fromStdString(encoding).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return QString::fromUtf8(bytes);
    QStringDecoder dec(encoding.c_str());
    if (!dec.isValid())
        return QString::fromUtf8(bytes);
    return dec.decode(QByteArray(bytes));
}

bool readable(const QString &path)
{
    QFileInfo info(path);
    return info.isFile() && info.isReadable();
}

} // namespace

QList<SpellingWord> spellingWords(const QString &text)
{
    QList<SpellingWord> words;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        // A blank-separated token is looked at whole first, to skip addresses.
        while (i < n && text.at(i).isSpace())
            ++i;
        int tokenEnd = i;
        while (tokenEnd < n && !text.at(tokenEnd).isSpace())
            ++tokenEnd;
        const QString token = text.mid(i, tokenEnd - i);
        if (!token.isEmpty() && !isAddress(token)) {
            int j = i;
            while (j < tokenEnd) {
                // A word never starts with a quote or hyphen: the scan skips to the next letter or
                // digit.
                while (j < tokenEnd && !text.at(j).isLetterOrNumber())
                    ++j;
                int start = j;
                while (j < tokenEnd && isWordChar(text.at(j)))
                    ++j;
                // Example: "'rock-'" starts at r, the run takes "rock-'", and the trim below cuts
                // it back to "rock".
                int end = j;
                // Quotes and hyphens at the edges of a word are punctuation.
                while (end > start && !text.at(end - 1).isLetterOrNumber())
                    --end;
                if (end > start) {
                    // A span such as "42" or "3-4" has no letter and is dropped, while "2nd" is
                    // kept.
                    bool hasLetter = false;
                    for (int k = start; k < end && !hasLetter; ++k)
                        hasLetter = text.at(k).isLetter();
                    if (hasLetter) // numbers are not checked
                        words.append({start, end - start});
                }
            }
        }
        // Spans are offsets into the whole text, so the next token starts where this one ended.
        i = tokenEnd;
    }
    return words;
}

struct SpellChecker::Handle {
    std::unique_ptr<Hunspell> hunspell;
    std::string encoding;
};

QString SpellChecker::defaultAffixPath() { return QStringLiteral("/usr/share/hunspell/en_US.aff"); }
QString SpellChecker::defaultDictionaryPath() { return QStringLiteral("/usr/share/hunspell/en_US.dic"); }

SpellChecker::SpellChecker(const QString &affixPath, const QString &dictionaryPath, const QString &userDictionary)
    : m_handle(std::make_unique<Handle>())
    , m_userPath(userDictionary)
{
    // Hunspell reports no load error of its own: check the files first.
    if (!readable(affixPath) || !readable(dictionaryPath))
        throw SpellingError(QStringLiteral("Cannot load the dictionary ") + dictionaryPath);
    m_handle->hunspell = std::make_unique<Hunspell>(QFile::encodeName(affixPath).constData(),
                                                    QFile::encodeName(dictionaryPath).constData());
    // Read once here; every later conversion for this checker uses this encoding.
    m_handle->encoding = m_handle->hunspell->get_dict_encoding();
    if (!m_userPath.isEmpty() && QFileInfo::exists(m_userPath)) {
        // Each non-blank line, trimmed of codes 32 and below, goes into Hunspell and m_userWords.
        // An unreadable existing file makes readTextFile throw FileError out of the constructor.
        for (const QString &line : splitLines(readTextFile(m_userPath))) {
            const QString word = trimAnsi(line);
            if (word.isEmpty())
                continue;
            m_userWords << word;
            m_handle->hunspell->add(toDictEncoding(word, m_handle->encoding).toStdString());
        }
    }
}

SpellChecker::~SpellChecker() = default;

bool SpellChecker::check(const QString &word) const
{
    // Ignored words match exactly as given, case included.
    if (m_ignored.contains(word))
        return true;
    const QByteArray bytes = toDictEncoding(word, m_handle->encoding);
    if (bytes.isEmpty())
        return false; // not expressible in the dictionary's encoding
    return m_handle->hunspell->spell(bytes.toStdString());
}

QStringList SpellChecker::suggest(const QString &word, int limit) const
{
    QStringList result;
    const QByteArray bytes = toDictEncoding(word, m_handle->encoding);
    if (bytes.isEmpty())
        return result;
    for (const std::string &s : m_handle->hunspell->suggest(bytes.toStdString())) {
        // The limit is checked before appending, so a limit of zero or less gives an empty list.
        if (result.size() >= limit)
            break;
        result << fromDictEncoding(s.c_str(), m_handle->encoding);
    }
    return result;
}

void SpellChecker::ignore(const QString &word)
{
    m_ignored.insert(word);
}

void SpellChecker::addToUserDictionary(const QString &word)
{
    const QString w = trimAnsi(word);
    if (w.isEmpty())
        return;
    // Hunspell accepts the word for this session even when it is already listed or the file write
    // below throws.
    m_handle->hunspell->add(toDictEncoding(w, m_handle->encoding).toStdString());
    if (m_userWords.contains(w))
        return;
    // The file is written from a copy, so m_userWords changes only after the write succeeds. With
    // no path, the word is kept in memory only.
    QStringList words = m_userWords;
    words << w;
    if (!m_userPath.isEmpty())
        writeFileAtomic(m_userPath, joinLinesCrLf(words)); // throws FileError; the list stays as it was
    m_userWords = words;
}

struct Thesaurus::Handle {
    std::unique_ptr<MyThes> mythes;
    std::string encoding;
};

QString Thesaurus::defaultIndexPath() { return QStringLiteral("/usr/share/mythes/th_en_US_v2.idx"); }
QString Thesaurus::defaultDataPath() { return QStringLiteral("/usr/share/mythes/th_en_US_v2.dat"); }

bool Thesaurus::available(const QString &indexPath, const QString &dataPath)
{
    return readable(indexPath) && readable(dataPath);
}

Thesaurus::Thesaurus(const QString &indexPath, const QString &dataPath)
    : m_handle(std::make_unique<Handle>())
{
    if (!available(indexPath, dataPath))
        throw SpellingError(QStringLiteral("Cannot load the thesaurus ") + dataPath);
    m_handle->mythes = std::make_unique<MyThes>(QFile::encodeName(indexPath).constData(),
                                                QFile::encodeName(dataPath).constData());
    // A null encoding is treated as a failed load.
    const char *enc = m_handle->mythes->get_th_encoding();
    if (!enc)
        throw SpellingError(QStringLiteral("Cannot load the thesaurus ") + dataPath);
    m_handle->encoding = enc;
}

Thesaurus::~Thesaurus() = default;

QList<Thesaurus::Meaning> Thesaurus::lookup(const QString &word) const
{
    QList<Meaning> result;
    const QString trimmed = trimAnsi(word);
    if (trimmed.isEmpty())
        return result;
    QStringList tries {trimmed};
    // Example: "Home" is tried as "Home", then as "home"; "home" is tried only once.
    if (trimmed.toLower() != trimmed)
        tries << trimmed.toLower();
    for (const QString &t : tries) {
        const QByteArray bytes = toDictEncoding(t, m_handle->encoding);
        if (bytes.isEmpty())
            continue;
        mentry *entries = nullptr;
        const int count = m_handle->mythes->Lookup(bytes.constData(), int(bytes.size()), &entries);
        // MyThes hands out malloc'ed entries that only CleanUpAfterLookup may free.
        struct Cleanup {
            MyThes *thes;
            mentry **entries;
            int count;
            // Reads the entries pointer at destruction, so it frees what Lookup stored, on
            // continue, break and normal exit alike.
            ~Cleanup() { if (*entries) thes->CleanUpAfterLookup(entries, count); }
        } cleanup {m_handle->mythes.get(), &entries, count};
        // Null definition or synonym pointers are skipped instead of decoded.
        for (int i = 0; i < count && entries; ++i) {
            Meaning m;
            m.definition = entries[i].defn ? fromDictEncoding(entries[i].defn, m_handle->encoding) : QString();
            for (int s = 0; s < entries[i].count; ++s)
                if (entries[i].psyns && entries[i].psyns[s])
                    m.synonyms << fromDictEncoding(entries[i].psyns[s], m_handle->encoding);
            result << m;
        }
        // The lower-case try runs only when the form as given found nothing.
        if (!result.isEmpty())
            break;
    }
    return result;
}
