/*
 * Tests the row sweeps on a two-column profile grid, each case giving its rows as name|value text
 * with the caption row first. sweepBlankRows drops data rows whose name and value are only
 * whitespace. dropNamelessRows drops data rows whose name is only whitespace, whatever their
 * value. Both leave row 0 and at least one data row; removeRow deletes any row by index but never
 * the last one. Kept text is not trimmed.
 */
#include "explorer/shared/profilesweep.h"
#include "tests/explorer/shared/profilerows.h"

#include <gtest/gtest.h>

#include <QStringList>


TEST(ProfileSweep, DropsBlankRowsKeepingOneDataRow)
{
    const QString caps = QStringLiteral("Meta Property |Search Value");
    const struct {
        const char *what;
        QStringList before, after;
    } cases[] = {
        {"blank rows 2 and 3 go, the last criterion stays",
         {caps, "Title|a", "|", " | ", "Author|b"}, {caps, "Title|a", "Author|b"}},
        {"all data rows blank leaves one blank data row",
         {caps, "|", " |\t", "|", "\r\n| "}, {caps, "|"}},
        {"a blank row 1 goes when a criterion follows",
         {caps, "|", "|", "Keywords|x"}, {caps, "Keywords|x"}},
        {"a single blank data row stays",
         {caps, "|"}, {caps, "|"}},
        {"a value without a name stays",
         {caps, "|only value", "|"}, {caps, "|only value"}},
        {"a name without a value stays",
         {caps, "Subject|", "|"}, {caps, "Subject|"}},
        {"names and values are not trimmed or changed",
         {caps, " title |  x ", "|", "AUTHOR|y\r\nz"}, {caps, " title |  x ", "AUTHOR|y\r\nz"}},
        {"blank captions are never swept",
         {"|", "Title|a"}, {"|", "Title|a"}},
        {"caption row alone is left alone",
         {caps}, {caps}},
    };
    for (const auto &c : cases) {
        // rowCount is checked as well as the text, so the number of rows left is pinned too.
        GridModel g = profileGrid(c.before);
        ProfileSweep::sweepBlankRows(g);
        EXPECT_EQ(profileRows(g), c.after) << c.what;
        EXPECT_EQ(g.rowCount(), c.after.size()) << c.what;
    }
}

TEST(ProfileSweep, RemoveRowMovesLaterRowsUp)
{
    // These rows have no caption row, and removeRow treats row 0 like any other.
    GridModel g = profileGrid({"a|b", "c|d", "e|f"});
    ProfileSweep::removeRow(g, 1);
    EXPECT_EQ(profileRows(g), QStringList({"a|b", "e|f"}));
    ProfileSweep::removeRow(g, 5); // outside: nothing happens
    EXPECT_EQ(g.rowCount(), 2);
    ProfileSweep::removeRow(g, 1);
    ProfileSweep::removeRow(g, 0);
    EXPECT_EQ(profileRows(g), QStringList({"|"})); // a grid keeps one (empty) row
}

TEST(ProfileSweep, LoadDropsNamelessRowsKeepingOneDataRow)
{
    const QString caps = QStringLiteral("Meta Property |Search Value");
    // Unlike sweepBlankRows, a row with a value but a blank name goes; when it is the only data
    // row it is emptied instead, so " |orphan" becomes "|".
    const struct {
        const char *what;
        QStringList before, after;
    } cases[] = {
        {"nameless rows 1 and 2 go, the criterion of row 3 moves up",
         {caps, "|", " |x", "Title|a"}, {caps, "Title|a"}},
        {"a value without a name goes",
         {caps, "Author|b", "\t|orphan"}, {caps, "Author|b"}},
        {"a nameless only data row is emptied, not removed",
         {caps, " |orphan"}, {caps, "|"}},
        {"two nameless rows leave one empty data row",
         {caps, "|a", "|b"}, {caps, "|"}},
        {"a name without a value stays, names are not changed",
         {caps, " title |", "|", "AUTHOR|y"}, {caps, " title |", "AUTHOR|y"}},
        {"caption row alone is left alone",
         {caps}, {caps}},
    };
    for (const auto &c : cases) {
        GridModel g = profileGrid(c.before);
        ProfileSweep::dropNamelessRows(g);
        EXPECT_EQ(profileRows(g), c.after) << c.what;
        EXPECT_EQ(g.rowCount(), c.after.size()) << c.what;
    }
}
