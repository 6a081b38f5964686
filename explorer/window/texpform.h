#pragma once
// The explorer: the main window of the program, a folder tree and a list of
// folders and Office documents, from which the tool windows open.
#include "explorer/window/explorersettings.h"

#include <QElapsedTimer>
#include <QMainWindow>

class QAction;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;
class ShellList;
class UrlLabel;

class TexpForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TexpForm(QWidget *parent = nullptr);
    ~TexpForm() override;

    // Held for the whole run; the package extraction shares epath, keeppath and the flags.
    ExplorerSettings Settings;

    // The value under \Software\BRCT\Tessaly that names the maker's home page.
    static const QString homePageValue;   // "homepage"
    static const QString defaultHomePage;
    // The address the logo opens: the stored value when it is an http(s) URL, else the default.
    static QString homePage();

    // The buttons of one toolbar, in their order.
    struct ToolbarButtons {
        QToolButton *Default = nullptr, *Open = nullptr, *Verify = nullptr, *Properties = nullptr;
        QToolButton *Index = nullptr, *Search = nullptr, *Settings = nullptr;
        QToolButton *Exit = nullptr, *Help = nullptr, *Logo = nullptr;
    };

    QToolBar *RzToolbar3 = nullptr; // small toolbar
    QToolBar *RzToolbar1 = nullptr; // large toolbar
    QToolBar *RzToolbar2 = nullptr; // location bar
    ToolbarButtons smallButtons, largeButtons;
    QComboBox *shellc = nullptr;
    QToolButton *BtnExecute = nullptr; // "Back"
    QTreeView *shell = nullptr;
    QFileSystemModel *shellModel = nullptr;
    QElapsedTimer followTreeSince; // started when the tree moves to a folder
    ShellList *list = nullptr;
    QSplitter *splitter = nullptr;
    UrlLabel *openfilelbl = nullptr;

    QMenu *File1 = nullptr;
    QAction *Open1 = nullptr, *Verify1 = nullptr, *Edit1 = nullptr, *BuildIndex1 = nullptr,
            *SearchDocuments1 = nullptr, *Exit1 = nullptr;
    QMenu *View1 = nullptr, *Toolbar1 = nullptr;
    QAction *vs1 = nullptr, *vs2 = nullptr, *vs3 = nullptr, *vs4 = nullptr;
    QAction *Location1 = nullptr, *TextRight1 = nullptr, *TextBottom1 = nullptr;
    QMenu *Help1 = nullptr;
    QAction *Contents1 = nullptr, *About1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Open2 = nullptr, *Verify2 = nullptr, *Edit2 = nullptr;

    QString helpFile; // "fscout.hlp"

    void GetDefaults();
    void SetDefaults();
    void ViewProc();
    void TextProc();
    void LocProc();

    // Moves the tree, the list and the location combo to `path`; false when it is no folder.
    bool showFolder(const QString &path);

public slots:
    void RzToolbarButton2Click();  // Properties
    void RzToolbarButton6Click();  // Verify
    void RzToolbarButton1Click();  // Settings
    void RzToolbarButton15Click(); // Open
    void BtnBuildIndexClick();
    void BtnSearchClick();
    void DEFAULTClick();
    void BtnExecuteClick();        // Back
    void RzToolbarButton13Click(); // Exit
    void Exit1Click();
    void RzToolbarButton14Click(); // Help
    void About1Click();
    void Image1Click();            // the logo
    void vs1Click();
    void vs2Click();
    void vs3Click();
    void vs4Click();
    void Location1Click();
    void TextRight1Click();
    void TextBottom1Click();
    void FIle1Click();
    void PopupMenu1Popup();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_handingOver = false; // a tool window works before its modal run
    void FormCreate();
    void FormClose();
    void createMenus();
    void createToolbars();
    QToolBar *createCommandBar(const QString &name, bool large, ToolbarButtons &buttons);
    void fillLocations(const QString &path);
    void followListFolder(const QString &path);
    void holdTreeChanges(bool hold);
    void openItem(const QString &path, bool isFolder);
    void applyEditEnabling(QAction *open, QAction *verify, QAction *edit);
};

extern TexpForm *expForm;
