/*
 * Splits text at a separator and ends folder paths with "/".
 */
#include "explorer/shared/texttokens.h"

void SplitToken(QChar separator, QString &text, QString &token)
{
    // Example: text "a;b;c" with ';' gives token "a" and leaves text as "b;c".
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        token = text;
        text.clear();
        return;
    }
    token = text.left(at);
    text = text.mid(at + 1);
}

QString AppendBackslash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}
