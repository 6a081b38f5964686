#pragma once
// Icons of folders and documents for the file views. The desktop's icon theme is used
// where it has the icon; without a theme the views would show gaps, so a drawn set of
// our own stands in (folder, Word, Excel, PowerPoint and any other file). Icon and type
// come from the name alone, once per kind: a file view asks for every file of a folder
// each time the folder changes, and reading the files to learn their type would cost a
// read per file.
#include <QAbstractFileIconProvider>

class FileIconProvider : public QAbstractFileIconProvider {
public:
    enum class Kind { Folder, Doc, Xls, Ppt, File };

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

    // One provider for every view of the process (a model does not own its provider).
    static FileIconProvider *shared();

    static Kind kindOf(const QFileInfo &info);
    // The themed icon of a kind, or the drawn one when the theme has none.
    static QIcon iconOf(Kind kind);
    // The drawn icon alone, whatever the theme.
    static QIcon fallbackIcon(Kind kind);
};
