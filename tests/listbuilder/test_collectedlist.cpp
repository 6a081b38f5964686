#include "listbuilder/collectedlist.h"

#include <gtest/gtest.h>

#include <random>

namespace {
// The display order as defined: case-folded text, ties broken by the exact text.
bool displayOrder(const QString &a, const QString &b)
{
    const QString ka = a.toCaseFolded(), kb = b.toCaseFolded();
    return ka != kb ? ka < kb : a < b;
}
} // namespace

TEST(CollectedList, AddsOnlyWhatItDoesNotHoldAndStaysSorted)
{
    CollectedList list;
    EXPECT_EQ(list.AddItemsToListView({"/d/b.doc", "/d/a.doc", "/d/b.doc"}), 2);
    EXPECT_EQ(list.paths(), (QStringList{"/d/a.doc", "/d/b.doc"}));
    // a batch whose first path is held still adds the rest
    EXPECT_EQ(list.AddItemsToListView({"/d/a.doc", "/d/c.doc", "/c/z.doc"}), 2);
    EXPECT_EQ(list.paths(), (QStringList{"/c/z.doc", "/d/a.doc", "/d/b.doc", "/d/c.doc"}));
    EXPECT_EQ(list.AddItemsToListView({"/d/a.doc", "/d/c.doc"}), 0);
    EXPECT_EQ(list.rowCount(), 4);
}

TEST(CollectedList, ComparesWithCaseAndSortsWithout)
{
    CollectedList list;
    EXPECT_EQ(list.AddItemsToListView({"/x/b", "/x/B", "/x/a", "/x/C"}), 4);
    EXPECT_EQ(list.paths(), (QStringList{"/x/a", "/x/B", "/x/b", "/x/C"}));
}

TEST(CollectedList, LoadedEntriesKeepDuplicatesAndRemovalCountsThem)
{
    CollectedList list;
    list.AddItemsToListView({"/p/one"});
    list.appendAll({"/p/one", "/p/two", "", "/p/two"});
    EXPECT_EQ(list.paths(), (QStringList{"", "/p/one", "/p/one", "/p/two", "/p/two"}));
    list.removeRowsAt({1, 3, 3});
    EXPECT_EQ(list.paths(), (QStringList{"", "/p/one", "/p/two"}));
    EXPECT_TRUE(list.contains("/p/one"));
    list.removeRowsAt({1});
    EXPECT_FALSE(list.contains("/p/one"));
    EXPECT_EQ(list.AddItemsToListView({"/p/one", "/p/two"}), 1);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.AddItemsToListView({"/p/two"}), 1);
}

TEST(CollectedList, LargeBatchesMergeIntoOrder)
{
    QStringList batch;
    for (int i = 20000; i > 0; --i)
        batch << QStringLiteral("/big/f%1.doc").arg(i, 6, 10, QLatin1Char('0'));
    CollectedList list;
    EXPECT_EQ(list.AddItemsToListView(batch.mid(0, 10000)), 10000);
    EXPECT_EQ(list.AddItemsToListView(batch), 10000);
    EXPECT_EQ(list.AddItemsToListView(batch), 0);
    ASSERT_EQ(list.count(), 20000);
    EXPECT_TRUE(std::is_sorted(list.paths().begin(), list.paths().end(), displayOrder));
    EXPECT_EQ(list.paths().first(), "/big/f000001.doc");
}

// Batches that interleave with what is held, in runs of every length, with case variants
// and removals of every other row between them: the list must equal one sort of what it holds.
TEST(CollectedList, InterleavedBatchesEqualOneSort)
{
    std::mt19937 random(7);
    CollectedList list;
    QStringList all;
    for (int round = 0; round < 40; ++round) {
        QStringList batch;
        const int size = int(random() % 400) + 1;
        for (int i = 0; i < size; ++i) {
            QString p = QStringLiteral("/r/%1/f%2").arg(random() % 5).arg(random() % 300);
            if (random() % 3 == 0)
                p = p.toUpper();
            batch << p;
        }
        list.AddItemsToListView(batch);
        for (const QString &p : batch) {
            if (!all.contains(p))
                all << p;
        }
        if (round % 4 == 3) {
            QList<int> rows;
            for (int r = 0; r < list.count(); r += 2)
                rows << r;
            list.removeRowsAt(rows);
            all = list.paths();
        }
        QStringList expected = all;
        std::stable_sort(expected.begin(), expected.end(), displayOrder);
        ASSERT_EQ(list.paths(), expected) << "round " << round;
    }
    // a loaded list keeps its duplicates in place among the rest
    list.appendAll(list.paths().mid(0, 3));
    EXPECT_TRUE(std::is_sorted(list.paths().begin(), list.paths().end(), displayOrder));
}

// Paths with letters whose case folds in every way (accented, Greek, German, Turkish, one
// outside the BMP): the list's order must be displayOrder's, and what it holds is found again.
TEST(CollectedList, NonAsciiNamesSortAsTheirFoldedText)
{
    const QStringList letters{"a", "A", "z", "Z", "é", "É", "ß", "ẞ", "İ", "ı", "i", "I", "Σ", "σ", "ς",
                              "Ǆ", "ǅ", "ǆ", QString::fromUcs4(U"\U00010400"), QString::fromUcs4(U"\U00010428"),
                              "/", " ", ".", "0"};
    std::mt19937 random(11);
    QStringList paths;
    for (int i = 0; i < 3000; ++i) {
        QString p = QStringLiteral("/Docs/");
        const int length = int(random() % 6) + 1;
        for (int k = 0; k < length; ++k)
            p += letters.at(int(random() % letters.size()));
        paths << p;
    }
    QStringList expected = paths;
    std::sort(expected.begin(), expected.end(), displayOrder);
    QStringList sorted = paths;
    CollectedList::sortPaths(sorted);
    EXPECT_EQ(sorted, expected);

    CollectedList list;
    list.AddItemsToListView(paths.mid(0, 1500));
    list.AddItemsToListView(paths);
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(list.paths(), expected);
    for (const QString &p : paths.mid(0, 200))
        EXPECT_TRUE(list.contains(p)) << p.toStdString();
    EXPECT_FALSE(list.contains(QStringLiteral("/Docs/") + QString::fromUcs4(U"\U00010401")));
}

// Batches as a folder walk gives them, each folder's files together: files and subfolders
// whose names sort around "/" (space, dot, digits), case variants, a folder holding only
// folders, files in "/" itself; with sibling folders whose names fold alike or not. The order
// must be displayOrder's in every case.
TEST(CollectedList, FolderWalksSortAsOneSortWould)
{
    const QStringList names{"a", "A", "a b", "a.doc", "a0", "a-1", "b", "B.doc", "é", "É.doc", "z", "sub", "Sub x"};
    for (const bool alikeSiblings : {false, true}) {
        std::mt19937 random(alikeSiblings ? 5 : 3);
        // Folders as paths; a folder's subfolders take names no sibling folds alike unless asked.
        QStringList folders{QString()};
        for (int i = 0; folders.size() < 60 && i < 1000; ++i) {
            const QString parent = folders.at(int(random() % folders.size()));
            const QString name = names.at(int(random() % names.size()));
            const QString folder = parent + u'/' + name;
            bool clash = false;
            for (const QString &f : folders)
                clash = clash || (f.section(u'/', 0, -2) == parent && f.compare(folder, Qt::CaseInsensitive) == 0);
            if (!clash || alikeSiblings)
                folders.removeAll(folder), folders << folder;
        }
        std::shuffle(folders.begin(), folders.end(), random);
        QStringList batch;
        for (const QString &folder : folders) {
            QStringList files;
            for (const QString &n : names) {
                if (random() % 2 && !folders.contains(folder + u'/' + n))
                    files << folder + u'/' + n;
            }
            std::shuffle(files.begin(), files.end(), random);
            batch += files;
        }
        QStringList expected = batch;
        std::sort(expected.begin(), expected.end(), displayOrder);
        QStringList sorted = batch;
        CollectedList::sortPaths(sorted);
        EXPECT_EQ(sorted, expected) << (alikeSiblings ? "with" : "without") << " siblings that fold alike";
        CollectedList list;
        list.AddItemsToListView(batch.mid(0, batch.size() / 2));
        EXPECT_EQ(list.AddItemsToListView(batch), batch.size() - batch.size() / 2);
        EXPECT_EQ(list.paths(), expected);
    }
}
