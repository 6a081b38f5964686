#pragma once
// Text files the Windows programs wrote in their ANSI code page: written as
// UTF-8, read as UTF-8 with a Windows-1252 fallback for lines that are not UTF-8.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>

class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Decodes bytes: UTF-8 when valid (a leading BOM is dropped); otherwise each line by
// itself, UTF-8 when valid, else Windows-1252.
QString decodeText(const QByteArray &bytes);
QByteArray encodeText(const QString &text); // UTF-8

// Reads a whole file; throws FileError("Cannot open file " + path) when it cannot be read.
QString readTextFile(const QString &path);
QByteArray readBinaryFile(const QString &path);

// Writes through a temporary file in the same folder, fsync and rename, keeping the
// old file's mode, owner and group; throws FileError("Cannot create " + path) and leaves
// the old file. A file or folder without write permission, by access() or by its mode
// bits (so that it holds for root too), is refused.
// A symbolic link at `path` is followed: this is the save of a file the user named.
void writeFileAtomic(const QString &path, const QByteArray &bytes);
// The same save for a file the program names itself in a folder that others may write: a
// symbolic link at `path` is replaced by the file, never followed, and a folder there is refused.
void replaceFileAtomic(const QString &path, const QByteArray &bytes);
// True when `path` exists and may not be replaced by that rule.
bool isWriteProtected(const QString &path);
void writeTextFile(const QString &path, const QString &text);

// Lines ended by CR LF (the last one included) as written by the Windows programs.
QByteArray joinLinesCrLf(const QStringList &lines);
// Splits at CR LF, CR or LF; a final line end adds no empty entry.
QStringList splitLines(const QString &text);

// Trimming as the Windows programs trim: characters of code 32 and below, both ends.
QString trimAnsi(const QString &text);
QString trimLeftAnsi(const QString &text);
QString trimRightAnsi(const QString &text);

// A name built from user input or a shared file: refused when it holds a separator or "..".
bool isSafeFileName(const QString &name);
