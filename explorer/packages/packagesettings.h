#pragma once
// The process-wide options of the package procedures; the explorer loads and stores them
// under \Software\BRCT\Tessaly as epath, keeppath and meshowfsdir.
#include <QString>

struct PackageSettings {
    QString epath;               // extraction folder; blank: the program folder's "extract" folder
    QString keeppath;            // "1" or "0", written back from the selection dialog
    bool keepFolderNames = false;
    bool showFileDialog = true;  // meshowfsdir
};
