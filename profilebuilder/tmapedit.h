#pragma once
// The profile builder's window mapedit: a grid of property names and search values with
// New, Open, Save and row commands.
#include <QMainWindow>
#include <functional>

class ProfileGrid;
class QLabel;

class Tmapedit : public QMainWindow {
    Q_OBJECT
public:
    // Asks for a file: dialog caption and start folder in, chosen path out ("" when cancelled).
    using FileChooser = std::function<QString(const QString &caption, const QString &folder)>;

    explicit Tmapedit(QWidget *parent = nullptr);

    ProfileGrid *grid() const { return grid1; }
    QString statusText() const;
    QString programFolder() const { return m_programFolder; }
    QString helpFile() const { return m_helpFile; }

    // The open and save dialogs; tests put their own here.
    void setOpenChooser(FileChooser chooser) { m_openChooser = std::move(chooser); }
    void setSaveChooser(FileChooser chooser) { m_saveChooser = std::move(chooser); }

public slots:
    void RzToolbarButton3Click();  // New
    void RzToolbarButton4Click();  // Open
    void RzToolbarButton16Click(); // Save
    void RzToolbarButton23Click(); // Add Row
    void minusbClick();            // Del Row
    void RzToolbarButton1Click();  // Exit (toolbar)
    void Eit1Click();              // Exit (menu)
    void RzToolbarButton2Click();  // Help (toolbar)
    void UsingtheProfileBuilder1Click();
    void About1Click();

private:
    void FormCreate();
    void buildMenusAndToolbar();
    void setStatus(const QString &text);
    static QString chooseWithDialog(QWidget *parent, bool save, const QString &caption, const QString &folder);

    ProfileGrid *grid1;
    QLabel *m_status;
    QString m_programFolder;
    QString m_helpFile;
    FileChooser m_openChooser;
    FileChooser m_saveChooser;
};
