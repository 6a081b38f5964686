#pragma once
// Raw file bytes for tests: what a program wrote, and files a test sets up.
#include <QByteArray>
#include <QFile>
#include <QString>

// The file's bytes; "<missing>" when it cannot be read, so a missing file never
// equals the content a test expects (not even empty content).
inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Writes `bytes` as the whole file; false when it could not.
inline bool putBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
