#pragma once
// What the package procedures ask of the windows: the selection and password dialogs,
// the log window, the busy cursor and the opening of a document. Tests answer from a script.
#include <QString>
#include <QStringList>
#include <optional>

class PackageLog;

class PackageHostUi {
public:
    virtual ~PackageHostUi() = default;

    struct Request {
        bool opening = false;  // open documents rather than extract them
        QStringList entries;   // package entries, one item each
        QString folder;        // Edit1
        bool folderNames = false; // CheckBox5
    };
    struct Selection {
        QStringList entries;   // the ticked ones, in list order
        QString folder;        // Edit1 after OK
        bool saveFolder = false;  // CheckBox2
        bool showDialog = true;   // CheckBox1
        bool folderNames = false; // CheckBox5
    };
    // The selection dialog, shown modally; nullopt when it was cancelled.
    virtual std::optional<Selection> chooseEntries(const Request &request) = 0;
    // The password dialog without confirmation; nullopt when it was cancelled.
    virtual std::optional<QString> askPassword() = 0;

    virtual PackageLog &log() = 0;
    virtual void showLog() = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void processEvents() {}
    // Opens a document with the desktop's program for it; false when nothing took it.
    // `program` names what opens it, for the log.
    virtual bool openDocument(const QString &path, QString &program) = 0;
};
