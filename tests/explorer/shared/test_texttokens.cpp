/*
 * Tests SplitToken, which moves the text before the first separator into token and leaves the rest
 * in text, and AppendBackslash, which adds '/' unless one already ends the path.
 */
#include "explorer/shared/texttokens.h"
#include <gtest/gtest.h>

TEST(SplitToken, CutsAtTheFirstSeparatorOnly)
{
    struct Case { const char *text, *token, *rest; } cases[] = {
        {"Title=a=b", "Title", "a=b"},
        {"=value", "", "value"},
        {"name=", "name", ""},
        {"no separator", "no separator", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        // token starts as "stale" to show each call overwrites it, even with an empty token.
        QString text = QString::fromUtf8(c.text), token = QStringLiteral("stale");
        SplitToken(QLatin1Char('='), text, token);
        EXPECT_EQ(token, QString::fromUtf8(c.token)) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.rest)) << c.text;
    }
}

TEST(AppendBackslash, AddsTheSeparatorOnce)
{
    EXPECT_EQ(AppendBackslash(QStringLiteral("/a/b")), QStringLiteral("/a/b/"));
    EXPECT_EQ(AppendBackslash(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
    EXPECT_EQ(AppendBackslash(QString()), QStringLiteral("/"));
}
