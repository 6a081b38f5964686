#pragma once
// An open or save dialog described by value, so a window's commands can be driven in
// tests by a stand-in that answers without showing a dialog.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

struct FileChoice {
    QString objectName;    // the dialog's name in the window ("flsopen", "getres", ...)
    QString title;         // empty: the system's default title
    QString filter;        // in the stored "Name|*.a;*.b|..." form
    QString defaultSuffix; // without the dot
    QString folder;        // the initial folder
    QString fileName;      // preselected name
    bool save = false;
    bool multiple = false;
    bool mustExist = true; // open dialogs: path and file must exist
    bool directory = false; // a folder is chosen, not a file

    // The dialog's filter in Qt's form: "Name (*.a *.b);;..." with "*.*" as "*".
    static QString qtFilter(const QString &stored);
    // Shows a QFileDialog; the chosen paths, empty when cancelled.
    static QStringList run(QWidget *parent, const FileChoice &choice);
};

using FileChooser = std::function<QStringList(QWidget *parent, const FileChoice &choice)>;
