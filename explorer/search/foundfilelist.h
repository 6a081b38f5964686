#pragma once
// The paths the file search delivered, each once, in delivery order, keeping only files
// whose own extension is one of the masks' extensions.
#include <QSet>
#include <QString>
#include <QStringList>

struct FoundFile;

class FoundFileList {
public:
    // The file-type list of the window, in its order, and the masks each item searches for.
    static QStringList fileTypeNames();
    static QString masksOf(int fileType); // "" outside the list

    void start(const QString &masks); // empties the list for a search with these masks
    void clear();
    // Adds the hit's path unless its extension is not a mask's or the path is there already.
    bool add(const FoundFile &hit);
    static QString pathOf(const FoundFile &hit);

    const QStringList &paths() const { return m_paths; }

private:
    QStringList m_extensions; // ".doc", ... in lower case
    QStringList m_paths;
    QSet<QString> m_seen;
};
