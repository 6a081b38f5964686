#pragma once
// The updater's main window "Brindlecote Freshmoor": the product list, the toolbar
// commands Check, Get Update and Install, and the download progress display.
#include "updater/product.h"
#include "updater/updatersettings.h"
#include "updater/updaterview.h"

#include <QMainWindow>

#include <memory>

class DataProtection;
class FtpClient;
class QAction;
class QLabel;
class QProgressBar;
class QTreeWidget;
class QWidget;
class SettingsStore;

class TForm1 : public QMainWindow, private UpdaterView {
    Q_OBJECT
public:
    // `store` and `protection` are not owned.
    TForm1(SettingsStore &store, const DataProtection &protection, QWidget *parent = nullptr);
    ~TForm1() override;

    QTreeWidget *produpd = nullptr;
    QAction *BtnAccept = nullptr;   // Check
    QAction *BtnExecute = nullptr;  // Get Update
    QAction *BtnFinish = nullptr;   // Install
    QAction *BtnSettings = nullptr;
    QAction *BtnNote = nullptr;     // About
    QAction *BtnExit = nullptr;
    QAction *BtnHelp = nullptr;
    QProgressBar *ProgressBar = nullptr;
    QLabel *DownloadedLabel = nullptr, *DownloadedBytes = nullptr;
    QLabel *TotalLabel = nullptr, *TotalBytes = nullptr;
    FtpClient *getverFTP = nullptr;
    FtpClient *getupdateFTP = nullptr;

    QString ProxyAddress, ProxyUser, ProxyPassword;
    int DownloadIndex = -1;
    qint64 DownloadTotal = 0;
    QString TransferPhase = QStringLiteral("0");

    // The uninstall wait of Install: one look at the registration per poll.
    int UninstallPollMilliseconds = 500;
    int UninstallPolls = 360;

    // The rows as products (sub-items and check marks).
    QList<Product> products() const;
    bool running() const { return m_running; }

public slots:
    void BtnAcceptClick();
    void BtnExecuteClick();
    void BtnFinishClick();
    void BtnSettingsClick();
    void BtnNoteClick();
    void BtnExitClick();
    void BtnHelpClick();
    void DisableAllButtons();
    void EnableAllButtons();
    void ShowProgBar();
    void HideProgBar();
    void getupdateFTPError(int errorCode, const QString &description);
    void getverStartTransfer();
    void getverFTPTransfer();
    void getverEndTransfer();
    void getupdateStartTransfer();
    void getupdateTransfer(qint64 bytesTransferred);
    void getupdateEndTransfer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Command { None, Check, Download, Install };
    void beginRun(Command command);
    void endRun(); // closes the window when that was asked for during the run
    // The server settings with the window's proxy values; says why a password cannot be read.
    ServerSettings serverSettings(bool &usable);
    void FormCreate();
    void buildWindow();
    void readProxy();
    void fillList(const QList<Product> &list);
    void storeProducts(const QList<Product> &list);
    QList<QAction *> buttons() const;

    // UpdaterView
    void setCaption(const QString &caption) override;
    void setBusyCursor(bool busy) override;
    void showProgress() override { ShowProgBar(); }
    void hideProgress() override { HideProgBar(); }
    void setDownloadTotal(qint64 total) override;
    void setTransferState(int row, int phase) override;
    void productChanged(int row) override;
    void letEventsRun() override;
    bool stopRequested() const override { return m_stopRequested; }

    SettingsStore &m_store;
    const DataProtection &m_protection;
    QList<Product> m_products; // the rows while a command runs
    bool m_running = false;
    Command m_command = Command::None;
    bool m_closeWhenDone = false;
    bool m_stopRequested = false;
    bool m_busy = false;
    QWidget *m_progressPanel = nullptr;
};
