#pragma once
// A pass that writes documents saves each one through a temporary file and a rename, so a
// file view of their folder would re-read the whole folder after every document. While a
// HoldFolderChanges lives, the views hold such changes back and take them in once at the end.
#include <QObject>
#include <QStringList>

class QFileSystemModel;

class FolderChanges : public QObject {
    Q_OBJECT
public:
    static FolderChanges *instance();
    bool held() const { return m_holds > 0; }

signals:
    // True when the first hold starts, false when the last one ends.
    void heldChanged(bool held);

private:
    friend class HoldFolderChanges;
    int m_holds = 0;
};

class HoldFolderChanges {
public:
    HoldFolderChanges();
    ~HoldFolderChanges();
    HoldFolderChanges(const HoldFolderChanges &) = delete;
    HoldFolderChanges &operator=(const HoldFolderChanges &) = delete;
};

// After a hold, has `model` read `folders` again and watch them again, ending with `root`
// as its root path. A file system model reads a folder anew only when the folder becomes
// its root path (and one left as the root path is read again when a view next lays it out).
void RereadFolders(QFileSystemModel *model, const QStringList &folders, const QString &root);
