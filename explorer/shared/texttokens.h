#pragma once
// Small text helpers of the search and the contents index: splitting a text at a
// one-character separator and giving a folder path its trailing separator.
#include <QString>

// When `text` holds `separator`, `token` becomes the part before its first occurrence and
// `text` the part after it; otherwise `token` becomes the whole text and `text` empty.
void SplitToken(QChar separator, QString &text, QString &token);

// The path with the native separator ("/") appended when it does not end with one.
QString AppendBackslash(const QString &path);
