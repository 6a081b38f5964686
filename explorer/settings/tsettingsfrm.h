#pragma once
// The settings dialog: the explorer's view options, the contents index output options and
// the verify tool's rule options in one place, written only on "&Update".
#include "explorer/common/filechoice.h"
#include "explorer/settings/settingsvalues.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

class TsettingsFrm : public QDialog {
    Q_OBJECT
public:
    explicit TsettingsFrm(QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr;    // "Fieldscout", "Tallyfold Builder", "KOVA Verify"
    QTabWidget *BuilderPages = nullptr;    // "General", "Template Files"
    QLineEdit *bPathEdit = nullptr;
    QToolButton *RzToolbarButton1 = nullptr;
    QButtonGroup *rgVS = nullptr;          // ids 1..4
    QCheckBox *cbLoc = nullptr;
    QRadioButton *rbtr = nullptr, *rbtb = nullptr;
    QRadioButton *singleIndex = nullptr, *multipleIndex = nullptr;
    QSpinBox *columns = nullptr;
    QLineEdit *subDirectory = nullptr, *indexFile = nullptr;
    QCheckBox *useTemplates = nullptr;
    QLineEdit *sptEdit = nullptr, *mptcEdit = nullptr, *mptdEdit = nullptr;
    QComboBox *scname = nullptr;
    QPushButton *Button4 = nullptr;        // "&Edit Rules Schema..."
    QCheckBox *autoSize = nullptr, *multiLine = nullptr, *protectName = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr; // Close, Update, Help

    // Dialogs go through this; tests replace it.
    FileChooser chooseFiles;
    // Runs the rule-base editor modally; tests replace it.
    std::function<void(QWidget *parent)> editRules;

    void Button2Click(); // Update
    void Button1Click(); // Close
    void Button3Click(); // Help
    void RzToolbarButton1Click(); // default folder
    void sptEditButtonClick();
    void mptcEditButtonClick();
    void mptdEditButtonClick();
    void Button4Click(); // rule-base editor
    int helpContext() const;

private:
    void FormCreate();
    void GetDefaults();
    void SetDefaults();
    void showValues();
    void showRuleOptions();
    void takeValues(SettingsValues &into) const;
    void noteShownValues();
    void browseTemplate(QLineEdit *edit);

    SettingsValues m_values;
    SettingsValues m_shown; // what the controls showed after the last read
    QStringList m_notSaved; // the last "&Update"'s values that could not be saved
};
