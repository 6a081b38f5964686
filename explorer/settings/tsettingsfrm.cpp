/*
 * Builds the settings dialog's three pages and moves a SettingsValues between the settings store
 * and the controls. GetDefaults loads m_values, shows them, and snapshots the controls into
 * m_shown. "&Update" copies the controls back into m_values and checks the template paths. It then
 * lets takeChangedValues compare against m_shown, saves, and reports what save refused. The rule
 * editor button re-reads only the rule options afterwards and takes a new snapshot. chooseFiles
 * and editRules are set to the real dialogs in the constructor and are reached only through those
 * members.
 */
#include "explorer/settings/tsettingsfrm.h"

#include "explorer/verify/tpoledit.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/settingsstore.h"
#include "platform/textfile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString HelpFile = QStringLiteral("fscout.hlp");
const QString TemplateFilter = QStringLiteral("HTML Files (*.html;*.htm)|*.html;*.htm|All Files (*.*)|*.*");

// Puts the edit, which takes the stretch, and a "..." button in one row appended to `into`. The
// button goes out through `button` so the caller can connect it; the edit is returned.
QLineEdit *editWithButton(QBoxLayout *into, const QString &hint, QToolButton **button)
{
    auto *row = new QHBoxLayout;
    auto *edit = new QLineEdit;
    auto *b = new QToolButton;
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    row->addWidget(edit, 1);
    row->addWidget(b);
    into->addLayout(row);
    *button = b;
    return edit;
}

} // namespace

TsettingsFrm::TsettingsFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("settingsFrm"));
    setWindowTitle(QStringLiteral("KOVA Builder Office Settings"));
    // Like editRules below, a replaceable hook: the browse handlers call chooseFiles and read its
    // first returned path.
    chooseFiles = &FileChoice::run;
    // Runs the rule editor modally; Button4Click re-reads the rule options only after this
    // returns.
    editRules = [](QWidget *owner) {
        Tpoledit editor(owner);
        editor.exec();
    };
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget;
    layout->addWidget(PageControl1, 1);

    // "Fieldscout"
    auto *explorerPage = new QWidget;
    auto *explorerLayout = new QVBoxLayout(explorerPage);
    auto *explorerGroup = new QGroupBox(QStringLiteral(" Explorer Settings "));
    auto *eg = new QVBoxLayout(explorerGroup);
    auto *folderGroup = new QGroupBox(QStringLiteral(" &Default Folder "));
    auto *fg = new QVBoxLayout(folderGroup);
    bPathEdit = editWithButton(fg, QStringLiteral("Select Directory ..."), &RzToolbarButton1);
    connect(RzToolbarButton1, &QToolButton::clicked, this, &TsettingsFrm::RzToolbarButton1Click);
    eg->addWidget(folderGroup);
    auto *vsGroup = new QGroupBox(QStringLiteral(" &View Style "));
    auto *vg = new QVBoxLayout(vsGroup);
    rgVS = new QButtonGroup(this);
    const QStringList styles {QStringLiteral("Large Icons"), QStringLiteral("Small Icons"), QStringLiteral("List"),
                              QStringLiteral("Detail")};
    for (int i = 0; i < styles.size(); ++i) {
        auto *radio = new QRadioButton(styles.at(i));
        // Ids 1 to 4 are the viewStyle values, so showValues and takeValues map between them
        // directly; no button has id 0.
        rgVS->addButton(radio, i + 1);
        vg->addWidget(radio);
    }
    eg->addWidget(vsGroup);
    auto *barGroup = new QGroupBox(QStringLiteral(" &Toolbars "));
    auto *bg = new QVBoxLayout(barGroup);
    cbLoc = new QCheckBox(QStringLiteral("&Show Location Bar"));
    rbtr = new QRadioButton(QStringLiteral("Text &Right"));
    rbtb = new QRadioButton(QStringLiteral("Text &Bottom"));
    bg->addWidget(cbLoc);
    bg->addWidget(rbtr);
    bg->addWidget(rbtb);
    eg->addWidget(barGroup);
    explorerLayout->addWidget(explorerGroup);
    explorerLayout->addStretch(1);
    PageControl1->addTab(explorerPage, QStringLiteral("Fieldscout"));

    // "Tallyfold Builder"
    BuilderPages = new QTabWidget;
    BuilderPages->setTabPosition(QTabWidget::South);
    auto *general = new QWidget;
    auto *gl = new QVBoxLayout(general);
    auto *pagesGroup = new QGroupBox(QStringLiteral(" Report Pages "));
    auto *pg = new QVBoxLayout(pagesGroup);
    singleIndex = new QRadioButton(QStringLiteral("Generate &Single Index File"));
    multipleIndex = new QRadioButton(QStringLiteral("Generate &Multiple Index Files"));
    // Only the starting state: showValues sets the pair from the loaded multipage value.
    multipleIndex->setChecked(true);
    pg->addWidget(singleIndex);
    pg->addWidget(multipleIndex);
    gl->addWidget(pagesGroup);
    auto *columnsGroup = new QGroupBox(QStringLiteral(" Report Columns "));
    auto *cg = new QFormLayout(columnsGroup);
    columns = new QSpinBox;
    // Same bounds as load applies to "nc", so a loaded value always fits the spin box.
    columns->setRange(1, 5);
    columns->setValue(2);
    auto *columnsLabel = new QLabel(QStringLiteral("&Number of Columns for Category list"));
    columnsLabel->setBuddy(columns);
    cg->addRow(columnsLabel, columns);
    gl->addWidget(columnsGroup);
    auto *namesGroup = new QGroupBox(QStringLiteral(" File and Directory names "));
    auto *ng = new QFormLayout(namesGroup);
    subDirectory = new QLineEdit(QStringLiteral("meta_ndx"));
    indexFile = new QLineEdit(QStringLiteral("metaindex"));
    auto *subLabel = new QLabel(QStringLiteral("Sub &Directory Name"));
    subLabel->setBuddy(subDirectory);
    auto *fileLabel = new QLabel(QStringLiteral("&Index Filename"));
    fileLabel->setBuddy(indexFile);
    ng->addRow(subLabel, subDirectory);
    ng->addRow(fileLabel, indexFile);
    gl->addWidget(namesGroup);
    gl->addStretch(1);
    BuilderPages->addTab(general, QStringLiteral("General"));

    auto *templates = new QWidget;
    auto *tl = new QVBoxLayout(templates);
    auto *templateGroup = new QGroupBox(QStringLiteral(" Index Template Files "));
    auto *tg = new QVBoxLayout(templateGroup);
    useTemplates = new QCheckBox(QStringLiteral("&Use template files for HTML Index"));
    tg->addWidget(useTemplates);
    // Adds a caption label, then an edit-and-button row under it, and ties the button to
    // `handler`. The label is the edit's buddy so its mnemonic focuses the edit.
    const auto templateRow = [&](const QString &caption, void (TsettingsFrm::*handler)()) {
        auto *label = new QLabel(caption);
        tg->addWidget(label);
        QToolButton *browse = nullptr;
        QLineEdit *edit = editWithButton(tg, QString(), &browse);
        label->setBuddy(edit);
        connect(browse, &QToolButton::clicked, this, handler);
        return edit;
    };
    sptEdit = templateRow(QStringLiteral("Template File for &Single Page Index "), &TsettingsFrm::sptEditButtonClick);
    mptcEdit = templateRow(QStringLiteral("Template File for &Multiple Page Index Categories "), &TsettingsFrm::mptcEditButtonClick);
    mptdEdit = templateRow(QStringLiteral("Template File for Multiple Page Index &Detail "), &TsettingsFrm::mptdEditButtonClick);
    tl->addWidget(templateGroup);
    tl->addStretch(1);
    BuilderPages->addTab(templates, QStringLiteral("Template Files"));
    PageControl1->addTab(BuilderPages, QStringLiteral("Tallyfold Builder"));

    // "KOVA Verify"
    auto *verifyPage = new QWidget;
    auto *vl = new QVBoxLayout(verifyPage);
    auto *rulesGroup = new QGroupBox(QStringLiteral(" Rules "));
    auto *rg = new QVBoxLayout(rulesGroup);
    auto *schemaRow = new QHBoxLayout;
    scname = new QComboBox;
    scname->setEditable(true);
    // Typed names are not added to the list, but currentText still returns them, so any typed
    // schema name reaches save.
    scname->setInsertPolicy(QComboBox::NoInsert);
    scname->setToolTip(QStringLiteral("Select Schema with which to work"));
    auto *schemaLabel = new QLabel(QStringLiteral("&Default Schema"));
    schemaLabel->setBuddy(scname);
    schemaRow->addWidget(schemaLabel);
    schemaRow->addWidget(scname, 1);
    rg->addLayout(schemaRow);
    Button4 = new QPushButton(QStringLiteral("&Edit Rules Schema..."));
    connect(Button4, &QPushButton::clicked, this, &TsettingsFrm::Button4Click);
    rg->addWidget(Button4, 0, Qt::AlignLeft);
    auto *gridGroup = new QGroupBox(QStringLiteral(" Grid Options "));
    auto *gg = new QVBoxLayout(gridGroup);
    autoSize = new QCheckBox(QStringLiteral("Auto Si&ze"));
    autoSize->setToolTip(QStringLiteral("Auto Size Columns"));
    multiLine = new QCheckBox(QStringLiteral("&Multi-Line"));
    multiLine->setToolTip(QStringLiteral("Multi Line View"));
    protectName = new QCheckBox(QStringLiteral("&Protect Name"));
    protectName->setToolTip(QStringLiteral("Prevent The Meta Tag Name from being overwritten"));
    for (QCheckBox *box : {autoSize, multiLine, protectName})
        gg->addWidget(box);
    rg->addWidget(gridGroup);
    vl->addWidget(rulesGroup);
    vl->addStretch(1);
    PageControl1->addTab(verifyPage, QStringLiteral("KOVA Verify"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("&Close"));
    Button1->setToolTip(QStringLiteral("Close settings dialog"));
    Button2 = new QPushButton(QStringLiteral("&Update"));
    Button2->setToolTip(QStringLiteral("Save current settings"));
    Button3 = new QPushButton(QStringLiteral("&Help"));
    Button3->setToolTip(QStringLiteral("Help with settings"));
    for (QPushButton *b : {Button1, Button2, Button3}) {
        // Off, so Enter in an edit does not press whichever button last had focus and close or
        // save the dialog.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(Button1, &QPushButton::clicked, this, &TsettingsFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TsettingsFrm::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TsettingsFrm::Button3Click);
    layout->addLayout(buttons);

    // Must come after every control exists, since GetDefaults fills them all.
    FormCreate();
}

void TsettingsFrm::FormCreate()
{
    // mkpath also succeeds when the folder already exists; it gives the template browser a folder
    // to open.
    QDir(ProgramFolder()).mkpath(QStringLiteral("templates"));
    GetDefaults();
    PageControl1->setCurrentIndex(0);
    BuilderPages->setCurrentIndex(0);
}

void TsettingsFrm::GetDefaults()
{
    // A SettingsError escaping load is shown; values read before it stay in m_values and are still
    // shown below.
    try {
        m_values.load(appSettings(), QStringLiteral("/"));
    } catch (const SettingsError &e) {
        appMessages().show(e.text());
    }
    // A value that could not be read is reported as the read went on past it.
    for (const QString &error : m_values.readErrors)
        appMessages().show(error);
    // Show first, then snapshot, so m_shown holds what the controls actually display rather than
    // the raw loaded values.
    showValues();
    noteShownValues();
}

void TsettingsFrm::noteShownValues()
{
    // Copies unreadable and the lists, then overwrites every edited value with the controls' own
    // reading. Any coercion by a control therefore counts as "shown", not as a user change.
    m_shown = m_values;
    takeValues(m_shown);
}

void TsettingsFrm::showValues()
{
    bPathEdit->setText(m_values.bPath);
    // An exclusive group never lets its checked button be unchecked. Turning exclusivity off lets
    // viewStyle 0 leave all four unchecked.
    rgVS->setExclusive(false);
    for (QAbstractButton *b : rgVS->buttons())
        b->setChecked(rgVS->id(b) == m_values.viewStyle);
    rgVS->setExclusive(true);
    cbLoc->setChecked(m_values.showLocation);
    (m_values.textBottom ? rbtb : rbtr)->setChecked(true);
    (m_values.multipage ? multipleIndex : singleIndex)->setChecked(true);
    columns->setValue(m_values.columns);
    subDirectory->setText(m_values.subDirectory);
    indexFile->setText(m_values.indexFile);
    useTemplates->setChecked(m_values.useTemplates);
    sptEdit->setText(m_values.singlePageTemplate);
    mptcEdit->setText(m_values.categoryTemplate);
    mptdEdit->setText(m_values.detailTemplate);
    showRuleOptions();
}

void TsettingsFrm::showRuleOptions()
{
    autoSize->setChecked(m_values.autoSize);
    multiLine->setChecked(m_values.multiLine);
    protectName->setChecked(m_values.protectName);
    // Cleared first so the list is not duplicated when called again after the rule editor. The
    // edit text is set last because addItems on an empty combo selects its first item.
    scname->clear();
    scname->addItems(m_values.ruleBases);
    scname->setEditText(m_values.schema);
}

void TsettingsFrm::takeValues(SettingsValues &into) const
{
    into.bPath = bPathEdit->text();
    // checkedId is -1 when no radio is checked, which becomes viewStyle 0.
    into.viewStyle = qMax(0, rgVS->checkedId());
    into.showLocation = cbLoc->isChecked();
    // Derived from the other radio of each pair, so with neither checked the text is at the bottom
    // and the index is multiple.
    into.textBottom = !rbtr->isChecked();
    into.multipage = !singleIndex->isChecked();
    into.columns = columns->value();
    into.subDirectory = subDirectory->text();
    into.indexFile = indexFile->text();
    into.useTemplates = useTemplates->isChecked();
    into.singlePageTemplate = sptEdit->text();
    into.categoryTemplate = mptcEdit->text();
    into.detailTemplate = mptdEdit->text();
    into.autoSize = autoSize->isChecked();
    into.multiLine = multiLine->isChecked();
    into.protectName = protectName->isChecked();
    into.schema = scname->currentText();
}

void TsettingsFrm::SetDefaults()
{
    // Takes the controls again so SetDefaults is complete on its own. m_notSaved is only replaced
    // when save returns; a throw leaves the earlier list.
    takeValues(m_values);
    // What the user changed after a failed read is written; the rest is left as stored.
    m_values.takeChangedValues(m_shown);
    m_notSaved = m_values.save(appSettings());
}

void TsettingsFrm::Button2Click()
{
    // All three template paths are checked before anything is written, so one bad path writes no
    // value at all.
    takeValues(m_values);
    for (const QString &path : {m_values.singlePageTemplate, m_values.categoryTemplate, m_values.detailTemplate}) {
        if (!SettingsValues::isUsableTemplatePath(path)) {
            appMessages().error(QStringLiteral("The template file \"") + path
                                + QStringLiteral("\" may not name a parent folder (\"..\"). Nothing was updated."));
            return;
        }
    }
    // Any std::exception from the save ends with one generic message; the partial-write behaviour
    // is save's.
    try {
        SetDefaults();
    } catch (const std::exception &) {
        appMessages().error(QStringLiteral("An error occurred when updating settings."));
        return;
    }
    // The update still happened; the warning lists only the lines save returned, such as a schema
    // that has no rule base.
    if (!m_notSaved.isEmpty()) {
        appMessages().warning(QStringLiteral("Settings have been updated, except:\r\n") + m_notSaved.join(QStringLiteral("\r\n")));
        return;
    }
    appMessages().information(QStringLiteral("Settings have been updated."));
}

void TsettingsFrm::Button1Click()
{
    reject();
}

int TsettingsFrm::helpContext() const
{
    // The outer tab picks the help context; on the builder tab the inner tab picks between two
    // contexts.
    switch (PageControl1->currentIndex()) {
    case 0: return 7741;
    case 1: return BuilderPages->currentIndex() == 0 ? 403 : 7404;
    default: return 7744;
    }
}

void TsettingsFrm::Button3Click()
{
    showHelp(HelpFile, helpContext(), this);
}

void TsettingsFrm::RzToolbarButton1Click()
{
    FileChoice choice;
    choice.objectName = QStringLiteral("Seldir");
    choice.title = QStringLiteral("Select Default Folder");
    choice.folder = bPathEdit->text();
    choice.directory = true;
    // An empty list or an empty first path counts as cancel, so the default folder edit keeps its
    // text.
    const QStringList chosen = chooseFiles(this, choice);
    if (!chosen.isEmpty() && !chosen.first().isEmpty())
        bPathEdit->setText(chosen.first());
}

void TsettingsFrm::browseTemplate(QLineEdit *edit)
{
    FileChoice choice;
    choice.objectName = QStringLiteral("OpenDialog1");
    choice.filter = TemplateFilter;
    choice.defaultSuffix = QStringLiteral("htm");
    // Browsing always opens the program's templates folder, whatever folder the current template
    // is in.
    choice.folder = ProgramFolder() + QStringLiteral("templates");
    // The current template is preselected when its full path names a file.
    const QFileInfo current(edit->text());
    // Only the file name is passed; combined with the fixed folder, it preselects that file just
    // when it also lies in templates.
    if (!edit->text().isEmpty() && current.isFile())
        choice.fileName = current.fileName();
    const QStringList chosen = chooseFiles(this, choice);
    // The chosen path replaces the edit text in full; a cancelled choice leaves it unchanged.
    if (!chosen.isEmpty())
        edit->setText(chosen.first());
}

void TsettingsFrm::sptEditButtonClick()
{
    browseTemplate(sptEdit);
}

void TsettingsFrm::mptcEditButtonClick()
{
    browseTemplate(mptcEdit);
}

void TsettingsFrm::mptdEditButtonClick()
{
    browseTemplate(mptdEdit);
}

void TsettingsFrm::Button4Click()
{
    // Changes made so far are kept as changes; only the rule options are read again.
    takeValues(m_values);
    // Run before the editor so edits to unreadable values survive the noteShownValues below, which
    // replaces m_shown.
    m_values.takeChangedValues(m_shown);
    if (editRules)
        editRules(this);
    try {
        // reloadRuleOptions clears the four rule names from unreadable before re-reading, so a
        // rule option that reads now is written on the next update.
        m_values.reloadRuleOptions(appSettings());
    } catch (const SettingsError &e) {
        appMessages().show(e.text());
    }
    // Only the rule controls are refilled; the other pages keep the user's unsaved edits.
    showRuleOptions();
    // The new snapshot makes the next update compare the rule options against the reloaded values,
    // not against those shown before the editor ran.
    noteShownValues();
}
