/*
 * Tests the clipboard text form of cell blocks. encode then decode must give each block back
 * whole, even with quotes, tabs and line breaks in cells. decode must also read plain
 * tab-separated text from other programs: a lone LF ends a row, a quoted cell may span lines and
 * comes back with CRLF, and a stray quote stays.
 */
#include "explorer/shared/cellclipboard.h"

#include <gtest/gtest.h>

TEST(CellClipboard, BlocksRoundTripWhole)
{
    const QList<QList<QStringList>> blocks = {
        {{"Title", "Report"}},
        {{"Author", "Smith\r\nJones"}, {"Keywords", "a, b, c"}},
        {{"", "value only"}, {"name only", ""}},
        {{"say \"hi\"", "tab\there"}},
        {{"\"", "\r\n"}},
    };
    for (const auto &block : blocks)
        EXPECT_EQ(CellClipboard::decode(CellClipboard::encode(block)), block) << CellClipboard::encode(block).toStdString();
}

TEST(CellClipboard, ReadsTextFromOtherPrograms)
{
    const struct {
        const char *text;
        QList<QStringList> rows;
    } cases[] = {
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\tb", {{"a", "b"}}},
        {"a\t", {{"a", ""}}},
        {"one\ntwo\n", {{"one"}, {"two"}}},
        {"\"line 1\nline 2\"\tx\n", {{"line 1\r\nline 2", "x"}}},
        {"5\" disk\tx", {{"5\" disk", "x"}}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CellClipboard::decode(QString::fromLatin1(c.text)), c.rows) << c.text;
}
