#include "updater/versionfile.h"

QStringList VersionFile::lines(const QString &text)
{
    QString t = text;
    // A text-mode transfer of a file already ending its lines in CR LF may give CR CR LF.
    while (t.contains(QLatin1String("\r\r\n")))
        t.replace(QLatin1String("\r\r\n"), QLatin1String("\r\n"));
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out = t.split(QLatin1Char('\n'));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

bool VersionFile::isBareFileName(const QString &name)
{
    return !name.trimmed().isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

VersionFile VersionFile::parse(const QString &text, Problem &problem)
{
    VersionFile v;
    const QStringList l = lines(text);
    problem = Problem::None;
    if (l.size() < 2 || l[0].isEmpty() || l[0] == QLatin1String("html") || l[1].isEmpty()) {
        problem = Problem::WrongContent;
        return v;
    }
    v.version = l[0];
    v.package = l[1];
    // Blanks name no file, just as an empty line does.
    if (v.package.trimmed().isEmpty())
        problem = Problem::BlankPackageName;
    else if (!isBareFileName(v.package))
        problem = Problem::UnsafePackageName;
    return v;
}
