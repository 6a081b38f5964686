#pragma once
// The property builder: a four-page wizard that reads one document's properties into its
// fields and writes the fields and the custom-property grid to a batch of documents.
#include "explorer/builder/builderfields.h"
#include "explorer/shared/lookuplists.h"
#include "explorer/shared/gridmodel.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>

class PropertyReader;
class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

// "1" when the names of the custom grid cannot be edited; follows CheckBox4 of the open builder.
extern QString ProtectName;

class TkbForm : public QDialog {
    Q_OBJECT
public:
    explicit TkbForm(QWidget *parent = nullptr);
    ~TkbForm() override;

    struct {
        QString FileName;
    } SelFile;
    QStringList BatchFiles;

    // Reads SelFile.FileName into the fields and the grid (callers show the wait window).
    void ReadFileProperties();

    // The window's state as the passes take it.
    BuilderFields fields() const;
    QList<BuilderRow> gridRows() const;
    bool passRunning() const { return m_passRunning; }

    // Help contexts of the pages, in page order.
    static int helpContext(int pageIndex);

    // Pages.
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QWidget *TabSheet3 = nullptr;
    QWidget *TabSheet5 = nullptr;
    QMenuBar *MainMenu = nullptr;

    // Fields.
    QPlainTextEdit *edit22 = nullptr; // keywords
    QPlainTextEdit *edit1 = nullptr;  // description
    QLineEdit *Edit2 = nullptr;       // title
    QComboBox *edit3 = nullptr;       // category
    QComboBox *Edit6 = nullptr;       // company
    QComboBox *Edit5 = nullptr;       // author
    QComboBox *Edit4 = nullptr;       // copyright
    QComboBox *Edit7 = nullptr;       // language
    QLineEdit *Edit8 = nullptr;       // document number
    QPlainTextEdit *ComEdit = nullptr;
    QLineEdit *subj = nullptr;
    QLineEdit *Edit13 = nullptr; // counters
    QLineEdit *Edit14 = nullptr;
    QLineEdit *Edit9 = nullptr;
    QPlainTextEdit *TagLines = nullptr;
    QCheckBox *rblank = nullptr;

    // Custom properties page.
    QTableWidget *grid1 = nullptr;
    GridModel cgrid {2, 1}; // field types of the schema (hidden)
    QComboBox *scname = nullptr;
    QCheckBox *CheckBox2 = nullptr; // Auto Size
    QCheckBox *CheckBox3 = nullptr; // Multi-Line
    QCheckBox *CheckBox4 = nullptr; // Protect Name
    QToolButton *btnClearCells = nullptr;

    // Buttons and menu items of the other builder windows, wired when those windows exist.
    QToolButton *Button16 = nullptr;      // step 1 Load Defaults
    QToolButton *Button18 = nullptr;      // step 1 Write Defaults
    QToolButton *ldefopt = nullptr;       // step 2 Load Defaults
    QToolButton *wdefopt = nullptr;       // step 2 Write Defaults
    QToolButton *btnEditLLists = nullptr; // Lists
    QToolButton *Button2 = nullptr;       // Subject Selector "..."
    QToolButton *stms = nullptr;          // Edit Subject List
    QAction *CustomFieldEditor1 = nullptr;
    QAction *LookupListEditor1 = nullptr;

public Q_SLOTS:
    // Selection of documents.
    void RzMenuToolbarButton1Click(); // Select File
    void getfileprop();
    void SelectDirectories1Click();   // Select Files
    void HelpWithBatchUpdate1Click(); // Select List
    void ShowSelectedFiles1Click();
    void ClearSelectedFiles1Click();
    void SpeedButton13Click(); // Exit

    // Clearing.
    void ClearKB();
    void SpeedButton8Click();     // step 1 Clear All
    void SpeedButton7Click();     // step 2 Clear
    void RzToolbarButton3Click(); // empty the values of named rows

    // Navigation.
    void savekeywdsClick();
    void RzToolbarButton4Click();
    void SpeedButton11Click();
    void SaveOptClick();
    void RzToolbarButton5Click();
    void SpeedButton10Click();
    void RzToolbarButton6Click();
    void N1KeyWordsandDescription1Click();
    void N2WebPageOptions1Click();
    void N3ValidateandUpdateMetaTags1Click();
    void CustomMetaTags1Click();

    // Character counters.
    void edit22Change();
    void edit1Change();
    void ComEditChange();
    void ComEditKeyUp();

    // Show and Update.
    void RzToolbarButton1Click();
    void Button34Click();

    // Spell check and thesaurus.
    void SpeedButton4Click();
    void SpeedButton5Click();
    void ComSpellClick();
    void RzToolbarButton2Click(); // Special "&Spell Check Comments"
    void SpeedButton17Click();
    void SpeedButton18Click();
    void comthesClick();

    // Help and about.
    void button14Click();
    void Button12Click();
    void SpeedButton9Click();
    void Button17Click();
    void Contents1Click();
    void HelpforCurrentPage1Click();
    void SpeedButton1Click();
    void About1Click();

    // Custom grid and schemas.
    void scnameClick();
    void button38Click();  // save schema
    void SpeedButton6Click(); // delete schema
    void RzToolbarButton23Click(); // add row
    void minusbClick();            // delete row
    void btnClearCellsClick();
    void ClearCurrentCell1Click();
    void ClearAllValues1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();

    // Defaults, lookup lists and vocabularies.
    void Button16Click(); // step 1 Load Defaults
    void Button18Click(); // step 1 Write Defaults
    void ldefoptClick();  // step 2 Load Defaults
    void wdefoptClick();  // step 2 Write Defaults
    void btnEditLListsClick();
    void edit3Exit();
    void Edit6Exit();
    void Edit5Exit();
    void Edit4Exit();
    void Edit7Exit();
    void Button2Click(); // Subject Selector
    void stmsClick();    // Subject Tree Manager
    void CustomFieldEditor1Click();

public:
    // The builder's options in the settings store: read at creation, written at close.
    void GetDefaults();
    void SetDefaults();
    // Fills the five lookup combos from their lists.
    void loadLookupLists();

    // Loads schemas/<name>.pqs into grid1 and its .sbf into cgrid; reports a failure.
    void loadSchema(const QString &name);
    // Fills scname's list with the schema names.
    void listSchemas();
    // The editor the value cell of `row` gets (grid1GetEditorType).
    int grid1GetEditorType(int col, int row, QStringList *values) const;
    bool grid1CanEditCell(int col, int row) const;

protected:
    // The file dialogs; tests answer them.
    virtual QString runSelFile();
    virtual QStringList runSelMult();
    virtual QString runFLD();

    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void FormClose();
    void FormDestroy();
    bool FormKeyDown(QKeyEvent *event);
    bool FormKeyUp(QKeyEvent *event);
    void buildMenus();
    QWidget *buildStep1();
    QWidget *buildStep2();
    QWidget *buildCustomPage();
    QWidget *buildStep3();
    void readDocument(const QString &path);
    void setFields(const BuilderFields &f);
    void updateCounter(QPlainTextEdit *memo, QLineEdit *counter);
    void spellCheck(QPlainTextEdit *field, QWidget *page);
    void thesaurus(QPlainTextEdit *field);
    void endCellEdit();
    void setPassRunning(bool running);
    void applyRowHeights();
    void reportError(const QString &text);

    std::unique_ptr<PropertyReader> m_reader;
    LookupListCombos m_lookups;
    bool m_passRunning = false;
    int m_defaultRowHeight = 21;
    QString m_loadedSchema; // the schema whose rows grid1 holds; empty for none
};
