#pragma once
// The document selection dialog of the package procedures: one ticked item per packaged
// document, the extraction folder and the extraction options.
#include <QDialog>
#include <QStringList>

class QAction;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

class Tunpakdlg : public QDialog {
    Q_OBJECT
public:
    explicit Tunpakdlg(QWidget *parent = nullptr);

    QGroupBox *GroupBox1 = nullptr; // " Extract Directory "
    QLineEdit *Edit1 = nullptr;
    QToolButton *RzToolbarButton1 = nullptr; // browse
    QGroupBox *GroupBox2 = nullptr; // " Selected filenames will be extracted "
    QTreeWidget *ListView1 = nullptr;
    QPushButton *Button5 = nullptr; // "Select &All"
    QPushButton *Button4 = nullptr; // "Select &None"
    QMenu *PopupMenu1 = nullptr;
    QAction *Selectall1 = nullptr, *UnSelectall1 = nullptr, *Specifyfilename1 = nullptr, *N1 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // "Show this dialog when extracting files."
    QCheckBox *CheckBox2 = nullptr; // "Save directory as default."
    QCheckBox *CheckBox5 = nullptr; // "Use folder names when extracting."
    QCheckBox *CheckBox3 = nullptr; // "Open in file editor on extract"
    QPushButton *Button1 = nullptr; // "&Ok"
    QPushButton *Button2 = nullptr; // "&Cancel"
    QPushButton *Button3 = nullptr; // "&Help"

    // Adds one ticked item captioned with the entry's identifier (its text before the first "|").
    void addEntry(const QString &entry);
    // The entries of the ticked items, in list order.
    QStringList checkedEntries() const;
    void setColumnCaption(const QString &caption);

    // The folder dialog; tests replace it. Returns the chosen folder or an empty text.
    static QString (*chooseFolder)(QWidget *parent, const QString &start);

public slots:
    void Button1Click();
    void RzToolbarButton1Click();
    void selectAll(bool ticked);
    void Button3Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
