#pragma once
// Where a packaged document lands. Identifiers come from the package and are not
// trusted: whatever they hold, the destination stays inside the extraction folder.
#include <QString>

class QFileDevice;

class PackageTarget {
public:
    // The destination of `identifier` (a Windows path such as C:\reports\q1.doc) in `folder`:
    // with folder names, the identifier less its first three characters with its backslashes
    // as folders; else its file name. Refused (empty path, reason set) for an absolute
    // path ("/x", or two separators first as in \\server\share or \\?\C:\), a ".."
    // folder, no file name, or a result outside the folder.
    static PackageTarget resolve(const QString &folder, const QString &identifier, bool useFolderNames);

    // The identifier's file name: the text after its last "\", "/" or ":".
    static QString fileNameOf(const QString &identifier);
    // True when the folder of `path` lies inside `folder` once links are followed (both
    // folders must exist). A link in path's own place is no matter: it is never replaced.
    static bool staysInside(const QString &path, const QString &folder);

    // Takes every execute bit off an open file: nothing a package carries is made a program.
    static void dropExecutable(QFileDevice &file);

    bool ok() const { return !path.isEmpty(); }
    QString path;   // the destination file
    QString reason; // why it was refused
};
