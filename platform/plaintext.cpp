/*
 * Takes the document's raw text and turns Qt's paragraph and line separators into "\n".
 */
#include "platform/plaintext.h"

#include <QTextDocument>

QString plainTextOf(const QTextDocument *document)
{
    QString text = document->toRawText();
    for (QChar &c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = QLatin1Char('\n');
    return text;
}
