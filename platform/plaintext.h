#pragma once
// The text of a plain-text editor as the user typed it. QTextDocument::toPlainText()
// turns every no-break space into a plain space, which would rewrite values changed.
#include <QString>

class QTextDocument;

// Lines joined by "\n"; no-break spaces and every other character kept.
QString plainTextOf(const QTextDocument *document);
