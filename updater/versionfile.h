#pragma once
// The version file on the update server: line 1 the available version, line 2 the
// package's file name, later lines ignored. Any line ends.
#include <QString>
#include <QStringList>

class VersionFile {
public:
    QString version;
    QString package;

    enum class Problem { None, WrongContent, BlankPackageName, UnsafePackageName };
    // Parses the text; `problem` says why it cannot be used.
    static VersionFile parse(const QString &text, Problem &problem);
    // Lines at LF, CR LF or CR; CRs left before LF by a text transfer are dropped too.
    static QStringList lines(const QString &text);
    // A plain file name: not empty or blanks only, no separator, not "." or "..".
    static bool isBareFileName(const QString &name);
};
