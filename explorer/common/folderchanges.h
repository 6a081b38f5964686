#pragma once
// A pass that writes documents saves each one through a temporary file and a rename, so a
// file view of their folder would re-read the whole folder after every document. While a
// HoldFolderChanges lives, the views hold such changes back and take them in once at the end.
#include <QObject>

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
