/*
 * Edits one rule base at a time in a grid, with a combo box of saved rule-base names above it and
 * a toolbar of commands below. FormCreate fills the name list and then getdefaults restores the
 * grid options and reloads the last schema from the settings store. Save, load and clear all work
 * on a GridModel copy: take it with toModel, change it, then show it again with fromModel. The
 * options and schema name go back to the settings store in SetDefaults, which runs from done, or
 * from closeEvent when the dialog is hidden.
 */
#include "explorer/verify/tpoledit.h"

#include "explorer/shared/gridmodel.h"
#include "explorer/shared/gridtextfile.h"
#include "explorer/shared/rulebase.h"
#include "explorer/verify/rulegrid.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/settingsstore.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Help file opened by the Help button, at context 3.
const QString HelpFile = QStringLiteral("fscout.hlp");
// The text stored for a checked option; getdefaults treats any other stored text as unchecked.
const QString One = QStringLiteral("1");

} // namespace

Tpoledit::Tpoledit(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("poledit"));
    setWindowTitle(QStringLiteral("KOVA Verify for Microsoft Office - Property Analysis  (Rule Base)"));
    resize(600, 420);
    auto *layout = new QVBoxLayout(this);

    auto *select = new QGroupBox(QStringLiteral(" Select Schema "));
    auto *selectRow = new QHBoxLayout(select);
    scname = new QComboBox;
    scname->setEditable(true);
    // Typed names are not added to the list; the list is only rebuilt from the saved rule bases by
    // listRuleBases.
    scname->setInsertPolicy(QComboBox::NoInsert);
    scname->setToolTip(QStringLiteral("Select Schema with which to work"));
    // Fires when the user picks an entry, not on setEditText, so programmatic text changes do not
    // reload the grid.
    connect(scname, &QComboBox::activated, this, &Tpoledit::scnameClick);
    selectRow->addWidget(scname, 1);
    CheckBox2 = new QCheckBox(QStringLiteral("Auto Si&ze"));
    CheckBox2->setToolTip(QStringLiteral("Auto Size Columns"));
    CheckBox3 = new QCheckBox(QStringLiteral("&Multi-Line"));
    CheckBox3->setToolTip(QStringLiteral("Multi Line View"));
    CheckBox4 = new QCheckBox(QStringLiteral("&Protect Name"));
    CheckBox4->setToolTip(QStringLiteral("Prevent The Meta Tag Name from being overwritten"));
    for (QCheckBox *box : {CheckBox2, CheckBox3, CheckBox4})
        selectRow->addWidget(box);
    connect(CheckBox2, &QCheckBox::clicked, this, &Tpoledit::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &Tpoledit::CheckBox3Click);
    connect(CheckBox4, &QCheckBox::clicked, this, &Tpoledit::CheckBox4Click);
    layout->addWidget(select);

    auto *rules = new QGroupBox(
        QStringLiteral(" Required Properties (verifies that the value is greater than blank or matches exact value) "));
    auto *rulesLayout = new QVBoxLayout(rules);
    grid1 = new RuleGrid;
    // The grid starts with the empty rule layout, so it has its columns before any rule base is
    // loaded.
    grid1->fromModel(RuleBase::emptyGrid());
    rulesLayout->addWidget(grid1);
    layout->addWidget(rules, 1);

    auto *bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Makes one toolbar button wired to a handler and returns it for the member pointer; glyphOnly
    // buttons show only the icon, though their text is still set.
    const auto button = [&](const QString &text, QStyle::StandardPixmap icon, const QString &hint, void (Tpoledit::*handler)(),
                            bool glyphOnly = false) {
        auto *b = new QToolButton;
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setToolButtonStyle(glyphOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, handler);
        bar->addWidget(b);
        return b;
    };
    SaveButton = button(QStringLiteral("Save"), QStyle::SP_DialogSaveButton, QStringLiteral("Save Rules"), &Tpoledit::button38Click);
    DeleteButton = button(QStringLiteral("Delete"), QStyle::SP_TrashIcon, QStringLiteral("Delete Rules"), &Tpoledit::SpeedButton6Click);
    bar->addSeparator();
    AddRowButton = button(QStringLiteral("Add Row"), QStyle::SP_FileDialogNewFolder, QStringLiteral("Add Row"),
                          &Tpoledit::RzToolbarButton23Click, true);
    DeleteRowButton = button(QStringLiteral("Delete Row"), QStyle::SP_DialogDiscardButton, QStringLiteral("Delete Row"),
                             &Tpoledit::minusbClick, true);
    bar->addSeparator();
    ClearAllButton = button(QStringLiteral("Clear All"), QStyle::SP_DialogResetButton, QStringLiteral("Clear All Values"),
                            &Tpoledit::RzToolbarButton3Click);
    bar->addSeparator();
    HelpButton = button(QStringLiteral("Help"), QStyle::SP_DialogHelpButton, QStringLiteral("Help with Rules"), &Tpoledit::SpeedButton3Click);
    CloseButton = button(QStringLiteral("Close"), QStyle::SP_DialogCloseButton, QStringLiteral("Exit Rule Base"),
                         &Tpoledit::RzToolbarButton1Click);
    layout->addWidget(bar);

    // Runs only after every widget exists, because getdefaults sets the check boxes and the grid.
    FormCreate();
}

void Tpoledit::FormCreate()
{
    scname->clear();
    // Emptying the text first means listRuleBases keeps an empty edit text rather than the first
    // name.
    scname->setEditText(QString());
    listRuleBases();
    getdefaults();
}

void Tpoledit::listRuleBases()
{
    QStringList names;
    RuleBase::listNames(names);
    // Filling an empty list makes its first entry current: keep the text as it was.
    const QString text = scname->currentText();
    scname->addItems(names);
    scname->setEditText(text);
}

void Tpoledit::getdefaults()
{
    try {
        SettingsStore &store = appSettings();
        RegistryKey key(store, RuleBase::keyPath);
        store.createKey(RuleBase::keyPath);
        // Auto-size is changed only when the value is stored; with no value the box stays as built
        // and its handler does not run.
        if (const std::optional<QString> autosize = key.readText(QStringLiteral("autosize"))) {
            CheckBox2->setChecked(*autosize == One);
            CheckBox2Click();
        }
        // A missing multi-line or protect-name value counts as off, and the handler runs either
        // way so the grid mode matches the box.
        CheckBox3->setChecked(key.readText(QStringLiteral("multiline")).value_or(QString()) == One);
        CheckBox3Click();
        // Multi-line cells get a taller default row height (28).
        if (CheckBox3->isChecked())
            grid1->setDefaultRowHeight(28);
        CheckBox4->setChecked(key.readText(QStringLiteral("pname")).value_or(QString()) == One);
        CheckBox4Click();
        // A stored schema name is shown and its rules loaded; with none the grid keeps the empty
        // layout.
        if (const std::optional<QString> schema = key.readText(QStringLiteral("schema"))) {
            scname->setEditText(*schema);
            loadRuleBase(*schema);
        }
    } catch (const SettingsError &e) {
        // A key that cannot be read leaves the defaults.
        appMessages().show(e.text());
    }
}

void Tpoledit::SetDefaults()
{
    try {
        SettingsStore &store = appSettings();
        // The current combo text is handed to RuleBase::storeCurrent, and each option is written
        // as "1" or "0", the values getdefaults reads back.
        RuleBase::storeCurrent(store, scname->currentText());
        store.writeString(RuleBase::keyPath, QStringLiteral("autosize"), CheckBox2->isChecked() ? One : QStringLiteral("0"));
        store.writeString(RuleBase::keyPath, QStringLiteral("multiline"), CheckBox3->isChecked() ? One : QStringLiteral("0"));
        store.writeString(RuleBase::keyPath, QStringLiteral("pname"), CheckBox4->isChecked() ? One : QStringLiteral("0"));
    } catch (const SettingsError &e) {
        appMessages().show(e.text());
    }
}

void Tpoledit::loadRuleBase(const QString &name)
{
    // The grid is cleared and shown before loading, so a name that fails to load leaves an empty
    // grid rather than the previous base's rules.
    GridModel grid = grid1->toModel();
    grid.clearCells();
    grid1->fromModel(grid);
    const QString path = RuleBase::filePath(name);
    try {
        // An unusable name is reported as the same error as a file that cannot be opened, with the
        // path it would use.
        if (!RuleBase::isUsableName(name))
            throw FileError(QStringLiteral("Cannot open file ") + path);
        // Cells keep every line; the grid shows only the first when multi-line cells are off.
        GridTextFile::loadFromFile(grid, path);
        grid1->fromModel(grid);
    } catch (const FileError &e) {
        appMessages().show(e.text());
    }
}

void Tpoledit::scnameClick()
{
    loadRuleBase(scname->currentText());
}

void Tpoledit::CheckBox2Click()
{
    grid1->setAutoSize(CheckBox2->isChecked());
}

void Tpoledit::CheckBox3Click()
{
    grid1->setMultiLine(CheckBox3->isChecked());
}

void Tpoledit::CheckBox4Click()
{
    // Kept as "1" or "0" for protectNameFlag; the grid takes the same setting as a bool.
    m_pname = CheckBox4->isChecked() ? One : QStringLiteral("0");
    grid1->setProtectName(m_pname == One);
}

void Tpoledit::button38Click()
{
    const QString name = scname->currentText();
    // An empty name compares below a single space and is refused; any name starting with a space
    // or a higher character passes on.
    if (QString::compare(name, QStringLiteral(" ")) < 0) {
        appMessages().show(QStringLiteral("You must specify a name to save the schema"));
        return;
    }
    // Commits the cell being edited so its text is part of the model that is saved.
    grid1->endCellEdit();
    GridModel grid = grid1->toModel();
    RuleBase::tidyForSave(grid);
    // The tidied grid is shown again, so the user sees the rows as they are written to the file.
    grid1->fromModel(grid);
    const QString path = RuleBase::filePath(name);
    try {
        if (!RuleBase::isUsableName(name))
            throw FileError(QStringLiteral("Cannot create ") + path);
        GridTextFile::saveToFile(grid, path);
    } catch (const FileError &e) {
        appMessages().show(e.text());
        return;
    }
    // The list is rebuilt so a newly saved name appears, and the text is put back because clear
    // empties it.
    scname->clear();
    listRuleBases();
    scname->setEditText(name);
    appMessages().show(QStringLiteral("Schema: ") + name + QStringLiteral(" Saved successfully"));
}

void Tpoledit::SpeedButton6Click()
{
    const QString name = scname->currentText();
    // A name with no saved rule base asks nothing and only resets the combo box.
    if (RuleBase::exists(name)) {
        const QString path = RuleBase::filePath(name);
        const QString question = QStringLiteral("Do you really want to delete the schema: ") + name + QStringLiteral(" (")
            + QDir::toNativeSeparators(path) + QStringLiteral(")") + QStringLiteral(" \r\rThis Cannot be undone!   Continue?");
        // Any answer but Yes leaves the file and the combo box as they were.
        if (appMessages().ask(Messages::Kind::Confirmation, question, Messages::Yes | Messages::No) != Messages::Yes)
            return;
        if (!QFile::remove(path)) {
            appMessages().show(QStringLiteral("Cannot delete ") + path);
            return;
        }
    }
    // After a delete the combo box is emptied and relisted, but the grid keeps the rows it shows.
    scname->clear();
    scname->setEditText(QString());
    listRuleBases();
}

void Tpoledit::RzToolbarButton3Click()
{
    // Commits the open cell first so its edit is in the model that clearValues works on.
    grid1->endCellEdit();
    GridModel grid = grid1->toModel();
    RuleBase::clearValues(grid);
    grid1->fromModel(grid);
}

void Tpoledit::RzToolbarButton23Click()
{
    grid1->insertRuleRow();
}

void Tpoledit::minusbClick()
{
    grid1->removeRuleRow();
}

void Tpoledit::SpeedButton3Click()
{
    showHelp(HelpFile, 3, this);
}

void Tpoledit::RzToolbarButton1Click()
{
    // Goes through closeEvent and, while the dialog is shown, on to done, where the options are
    // saved.
    close();
}

void Tpoledit::done(int result)
{
    // Close, the close box and Escape all end here.
    SetDefaults();
    QDialog::done(result);
}

void Tpoledit::closeEvent(QCloseEvent *event)
{
    // A dialog that is not shown is not ended by its close event.
    if (!isVisible())
        SetDefaults();
    QDialog::closeEvent(event);
}

void Tpoledit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the window on the available area of its screen after showing; with no screen it
    // stays where it is.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}
