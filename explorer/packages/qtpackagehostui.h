#pragma once
// The package procedures' windows: Tunpakdlg and Tpass shown modally over the host window,
// the log in the start-up's "Extraction Status" window, documents opened by the desktop.
#include "explorer/packages/packagehostui.h"

class QWidget;

class QtPackageHostUi : public PackageHostUi {
public:
    explicit QtPackageHostUi(QWidget *owner);

    std::optional<Selection> chooseEntries(const Request &request) override;
    std::optional<QString> askPassword() override;
    PackageLog &log() override;
    void showLog() override;
    void setBusy(bool busy) override;
    void processEvents() override;
    bool openDocument(const QString &path, QString &program) override;

private:
    QWidget *m_owner;
};
