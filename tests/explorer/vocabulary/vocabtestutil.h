/*
 * Gives each test its own program folder with lists, schemas and data subfolders, named through an
 * environment variable, plus byte-exact file helpers.
 */
#pragma once
// A temporary program folder with the builder's folders, and small file helpers.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

struct ProgramFolderFixture {
    QTemporaryDir dir;
    ProgramFolderFixture()
    {
        // Set before any window looks up the program folder.
        qputenv("BRCT_PROGRAM_FOLDER", dir.path().toLocal8Bit());
        for (const char *sub : {"lists", "schemas", "data"})
            QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    }
    QString path(const QString &rel) const { return dir.path() + QLatin1Char('/') + rel; }
    void write(const QString &rel, const QByteArray &bytes) const
    {
        QFile f(path(rel));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    QByteArray read(const QString &rel) const
    {
        QFile f(path(rel));
        // A file that cannot be opened reads as <missing>, which tests compare against.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};
