#pragma once
// Copies of the real fixture documents in a temporary folder.
#include <QDir>
#include "tests/testfiles.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

inline QString fixturePath(const QString &name)
{
    return qEnvironmentVariable("BRCT_SOURCE_DIR") + QStringLiteral("/tests/fixtures/") + name;
}

// Copies fixture `name` into `dir` under `as` (or its own name); empty on failure.
inline QString copyFixture(const QTemporaryDir &dir, const QString &name, const QString &as = {})
{
    const QString target = dir.filePath(as.isEmpty() ? name : as);
    QFile::remove(target);
    if (!QFile::copy(fixturePath(name), target))
        return {};
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// The document's metadata as LibreOffice reads it (flat XML), or empty when soffice is missing.
inline QString libreOfficeMeta(const QString &path, const QString &format)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return {};
    QTemporaryDir out;
    QTemporaryDir profile;
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                      QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
                      out.path(), path});
    if (!p.waitForFinished(120000))
        return {};
    const QDir d(out.path());
    const QStringList files = d.entryList(QDir::Files);
    if (files.isEmpty())
        return {};
    const QString xml = QString::fromUtf8(fileBytes(d.filePath(files.first())));
    const int a = xml.indexOf(QStringLiteral("<office:meta>"));
    const int b = xml.indexOf(QStringLiteral("</office:meta>"));
    return a >= 0 && b > a ? xml.mid(a, b - a) : QString();
}
