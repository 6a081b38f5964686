#pragma once
// The rule-base editor: creates, edits, saves and deletes the rule bases of the verify
// tool (Required/<name>.pqs) and keeps its grid options in the registry.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QToolButton;
class RuleGrid;

class Tpoledit : public QDialog {
    Q_OBJECT
public:
    explicit Tpoledit(QWidget *parent = nullptr);

    QComboBox *scname = nullptr;
    QCheckBox *CheckBox2 = nullptr; // "Auto Si&ze"
    QCheckBox *CheckBox3 = nullptr; // "&Multi-Line"
    QCheckBox *CheckBox4 = nullptr; // "&Protect Name"
    RuleGrid *grid1 = nullptr;
    QToolButton *SaveButton = nullptr, *DeleteButton = nullptr, *AddRowButton = nullptr, *DeleteRowButton = nullptr,
                *ClearAllButton = nullptr, *HelpButton = nullptr, *CloseButton = nullptr;

    QString protectNameFlag() const { return m_pname; } // "1" or "0"

    void scnameClick();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void button38Click();         // Save
    void SpeedButton6Click();     // Delete
    void RzToolbarButton3Click(); // Clear All
    void RzToolbarButton23Click(); // Add Row
    void minusbClick();           // Delete Row
    void SpeedButton3Click();     // Help
    void RzToolbarButton1Click(); // Close

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void getdefaults();
    void SetDefaults();
    void listRuleBases();
    void loadRuleBase(const QString &name);

    QString m_pname = QStringLiteral("0");
};
