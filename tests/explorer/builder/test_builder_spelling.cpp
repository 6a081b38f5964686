// The builder's spell check and thesaurus on Debian's English dictionaries.
#include "explorer/builder/spellcheckdialog.h"
#include "platform/spelling.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Turns each word span that spellingWords reports into the text it covers.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    for (const SpellingWord &w : spellingWords(text))
        words << text.mid(w.start, w.length);
    return words;
}

TEST(BuilderSpelling, WordsSkipAddressesAndNumbers)
{
    EXPECT_EQ(wordsOf(QStringLiteral("Mail ann@example.com or see www.example.com, http://x.org/a-b now")),
              (QStringList {QStringLiteral("Mail"), QStringLiteral("or"), QStringLiteral("see"), QStringLiteral("now")}));
    // Numbers are skipped, surrounding quotes and the final full stop are dropped, and apostrophes
    // and hyphens inside a word are kept.
    EXPECT_EQ(wordsOf(QStringLiteral("'quoted' don't 2024 re-use, end.")),
              (QStringList {QStringLiteral("quoted"), QStringLiteral("don't"), QStringLiteral("re-use"), QStringLiteral("end")}));
}

// The test needs the installed English dictionary; the user dictionary lives in a temporary file
// so a word added here does not outlast the test.
TEST(BuilderSpelling, ProblemsAndTheUserDictionary)
{
    if (!QFile::exists(SpellChecker::defaultDictionaryPath()))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("default.udt"));
    SpellChecker checker(SpellChecker::defaultAffixPath(), SpellChecker::defaultDictionaryPath(), user);
    const QString text = QStringLiteral("the the documnet Brindlecote");
    // From position 0, the first problem is the second "the" at position 4, flagged as a repeated
    // word and not as a misspelling.
    SpellCheckDialog::Problem p = SpellCheckDialog::nextProblem(checker, text, 0);
    EXPECT_EQ(p.start, 4);
    EXPECT_TRUE(p.repeated);
    // Starting from 7, past the repeat, the next problem is the misspelled "documnet", which
    // starts at 8.
    p = SpellCheckDialog::nextProblem(checker, text, 7);
    EXPECT_EQ(text.mid(p.start, p.length), QStringLiteral("documnet"));
    EXPECT_FALSE(p.repeated);
    EXPECT_TRUE(checker.suggest(QStringLiteral("documnet")).contains(QStringLiteral("document")));

    checker.addToUserDictionary(QStringLiteral("Brindlecote"));
    EXPECT_TRUE(checker.check(QStringLiteral("Brindlecote")));
    // A new checker built on the same user file accepts the added word, so adding a word writes it
    // to that file.
    SpellChecker again(SpellChecker::defaultAffixPath(), SpellChecker::defaultDictionaryPath(), user);
    EXPECT_TRUE(again.check(QStringLiteral("Brindlecote"))); // kept beside the program
    EXPECT_FALSE(again.check(QStringLiteral("documnet")));
}

// Lookup of the capitalised "Happy" must still find "glad" among the meanings' synonyms; an
// unknown word gives an empty list, and paths that do not exist make the constructor throw
// SpellingError.
TEST(BuilderSpelling, ThesaurusFindsSynonyms)
{
    if (!Thesaurus::available())
        GTEST_SKIP() << "mythes-en-us is not installed";
    Thesaurus thes(Thesaurus::defaultIndexPath(), Thesaurus::defaultDataPath());
    const QList<Thesaurus::Meaning> meanings = thes.lookup(QStringLiteral("Happy"));
    ASSERT_FALSE(meanings.isEmpty());
    bool glad = false;
    for (const auto &m : meanings)
        glad = glad || m.synonyms.contains(QStringLiteral("glad"));
    EXPECT_TRUE(glad);
    EXPECT_TRUE(thes.lookup(QStringLiteral("qzxqzx")).isEmpty());
    EXPECT_THROW(Thesaurus(QStringLiteral("/nonexistent.idx"), QStringLiteral("/nonexistent.dat")), SpellingError);
}

} // namespace
