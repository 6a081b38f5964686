#pragma once
// The updater's settings dialog "Freshmoor - Settings": the proxy (first tab) and the
// update server (second tab).
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTabWidget;
class SettingsStore;
class DataProtection;

class TSettings : public QDialog {
    Q_OBJECT
public:
    TSettings(SettingsStore &store, const DataProtection &protection, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr; // proxy address
    QLineEdit *Edit2 = nullptr; // proxy user
    QLineEdit *Edit3 = nullptr; // proxy password
    QLineEdit *EditHost = nullptr;
    QLineEdit *EditUser = nullptr;
    QLineEdit *EditPassword = nullptr;
    QPushButton *BtnHelp = nullptr;
    QPushButton *BtnAccept = nullptr;
    QPushButton *BtnStop = nullptr;
    QTabWidget *Pages = nullptr;

public slots:
    void BtnHelpClick();
    void BtnAcceptClick();
    void BtnStopClick();

private:
    void FormCreate();

    SettingsStore &m_store;
    const DataProtection &m_protection;
};
