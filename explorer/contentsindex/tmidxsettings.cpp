/*
 * Builds the output settings dialog, which edits an IndexOutputSettings held by reference from the
 * builder window. The constructor lays out two tabs, wires the buttons and copies the options into
 * the controls, and each show from the application copies them again, so edits left by "&Cancel"
 * are gone at the next opening. Only Button2Click writes the controls back into the options before
 * accepting. The three template buttons share browse, which asks the replaceable chooseTemplate
 * hook for a file in the templates folder.
 */
#include "explorer/contentsindex/tmidxsettings.h"

#include "platform/help.h"
#include "platform/programfolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Each constructor sets it to the newest dialog, and a destructor clears it only while it still
// names that same dialog.
Tmidxsettings *midxsettings = nullptr;

namespace {

const QString HelpFile = QStringLiteral("fscout.hlp");

// The folder that every template browse opens in, whatever folder the edit's current path is in.
QString templatesFolder()
{
    return ProgramFolder() + QStringLiteral("templates/");
}

} // namespace

// Only a reference is kept, so the options must outlive the dialog, and "&Ok" writes straight into
// the builder's settings.
Tmidxsettings::Tmidxsettings(IndexOutputSettings &options, QWidget *parent)
    : QDialog(parent)
    , m_options(options)
{
    midxsettings = this;
    setWindowTitle(QStringLiteral("Output Page(s) Settings"));
    // The template dialog can then always start in an existing folder. mkpath also returns true
    // when the folder is already there.
    QDir().mkpath(templatesFolder());

    PageControl = new QTabWidget(this);
    auto *general = new QWidget;
    auto *generalLayout = new QVBoxLayout(general);

    auto *pages = new QGroupBox(QStringLiteral(" Report Pages "));
    auto *pagesLayout = new QVBoxLayout(pages);
    RadioButton1 = new QRadioButton(QStringLiteral("Generate &Single Index File"));
    RadioButton2 = new QRadioButton(QStringLiteral("Generate &Multiple Index Files"));
    pagesLayout->addWidget(RadioButton1);
    pagesLayout->addWidget(RadioButton2);
    // Both buttons share one handler because it reads only RadioButton2's state, which is right
    // after either click.
    connect(RadioButton1, &QRadioButton::clicked, this, &Tmidxsettings::RadioButton1Click);
    connect(RadioButton2, &QRadioButton::clicked, this, &Tmidxsettings::RadioButton1Click);

    auto *columns = new QGroupBox(QStringLiteral(" Report Columns "));
    auto *columnsLayout = new QFormLayout(columns);
    ColumnsEdit = new QSpinBox;
    // setValue clamps to this range, so a stored column count above MaxColumns shows as
    // MaxColumns, and "&Ok" then writes MaxColumns back.
    ColumnsEdit->setRange(IndexSettings::MinColumns, IndexSettings::MaxColumns);
    auto *columnsLabel = new QLabel(QStringLiteral("&Number of Columns for Category list"));
    columnsLabel->setBuddy(ColumnsEdit);
    columnsLayout->addRow(columnsLabel, ColumnsEdit);

    auto *blank = new QGroupBox(QStringLiteral(" Blank meta values "));
    auto *blankLayout = new QVBoxLayout(blank);
    cbHideUnknown = new QCheckBox(QStringLiteral("Hide meta names with blank values"));
    blankLayout->addWidget(cbHideUnknown);

    auto *names = new QGroupBox(QStringLiteral(" File and Directory names "));
    auto *namesLayout = new QFormLayout(names);
    SubdEdit = new QLineEdit;
    SubdLabel = new QLabel(QStringLiteral("Sub &Directory Name"));
    SubdLabel->setBuddy(SubdEdit);
    IndexFileEdit = new QLineEdit;
    auto *indexLabel = new QLabel(QStringLiteral("&Index Filename"));
    indexLabel->setBuddy(IndexFileEdit);
    namesLayout->addRow(SubdLabel, SubdEdit);
    namesLayout->addRow(indexLabel, IndexFileEdit);

    generalLayout->addWidget(pages);
    generalLayout->addWidget(columns);
    generalLayout->addWidget(blank);
    generalLayout->addWidget(names);
    generalLayout->addStretch();
    PageControl->addTab(general, QStringLiteral("General"));

    auto *templatesPage = new QWidget;
    auto *templatesLayout = new QVBoxLayout(templatesPage);
    auto *group = new QGroupBox(QStringLiteral(" Index Template Files "));
    auto *groupLayout = new QVBoxLayout(group);
    cbUseTemplates = new QCheckBox(QStringLiteral("&Use template files for HTML Index"));
    groupLayout->addWidget(cbUseTemplates);
    // The edit is taken as a pointer reference so the member (sptEdit, mptcEdit, mptdEdit) is the
    // one assigned. Each template gets a label above a row holding its edit and a "..." button
    // bound to its own handler.
    auto addTemplate = [&](const QString &caption, QLineEdit *&edit, void (Tmidxsettings::*handler)()) {
        edit = new QLineEdit;
        auto *label = new QLabel(caption);
        label->setBuddy(edit);
        auto *button = new QToolButton;
        button->setText(QStringLiteral("..."));
        connect(button, &QToolButton::clicked, this, handler);
        auto *row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        groupLayout->addWidget(label);
        groupLayout->addLayout(row);
    };
    addTemplate(QStringLiteral("Template File for &Single Page Index "), sptEdit, &Tmidxsettings::sptEditButtonClick);
    addTemplate(QStringLiteral("Template File for &Multiple Page Index Categories "), mptcEdit,
                &Tmidxsettings::mptcEditButtonClick);
    addTemplate(QStringLiteral("Template File for Multiple Page Index &Detail "), mptdEdit,
                &Tmidxsettings::mptdEditButtonClick);
    templatesLayout->addWidget(group);
    templatesLayout->addStretch();
    PageControl->addTab(templatesPage, QStringLiteral("Template Files"));

    auto *cancel = new QPushButton(QStringLiteral("&Cancel"));
    cancel->setToolTip(QStringLiteral("Close without saving changes"));
    auto *ok = new QPushButton(QStringLiteral("&Ok"));
    ok->setToolTip(QStringLiteral("Save settings and close"));
    ok->setDefault(true);
    auto *help = new QPushButton(QStringLiteral("He&lp"));
    help->setToolTip(QStringLiteral("Help with Output Page(s) Settings"));
    connect(cancel, &QPushButton::clicked, this, &Tmidxsettings::Button1Click);
    connect(ok, &QPushButton::clicked, this, &Tmidxsettings::Button2Click);
    connect(help, &QPushButton::clicked, this, &Tmidxsettings::Button3Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    buttons->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);
    // Tab then moves from the column count to the single page button.
    setTabOrder(ColumnsEdit, RadioButton1);

    // Default hook: a modal dialog for existing files only, with an HTML filter. It returns the
    // first selected path, or an empty string on cancel or when nothing is selected.
    chooseTemplate = [this](const QString &folder, const QString &name) {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("HTML Files (*.html *.htm)"), QStringLiteral("All Files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("htm"));
        dialog.setDirectory(folder);
        if (!name.isEmpty())
            dialog.selectFile(name);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    // The controls hold the options from construction on, before any show.
    copyFromBuilder();
}

Tmidxsettings::~Tmidxsettings()
{
    if (midxsettings == this)
        midxsettings = nullptr;
}

// Overwrites every control from the options. setChecked does not emit clicked, so
// RadioButton1Click is called by hand to set the sub directory field's enabled state to match
// multiPage.
void Tmidxsettings::copyFromBuilder()
{
    ColumnsEdit->setValue(m_options.columns);
    RadioButton1->setChecked(!m_options.multiPage);
    RadioButton2->setChecked(m_options.multiPage);
    cbHideUnknown->setChecked(m_options.hideUnknown);
    SubdEdit->setText(m_options.subFolder);
    IndexFileEdit->setText(m_options.indexFile);
    cbUseTemplates->setChecked(m_options.useTemplates);
    sptEdit->setText(m_options.spt);
    mptcEdit->setText(m_options.mptc);
    mptdEdit->setText(m_options.mptd);
    RadioButton1Click();
}

// Spontaneous show events come from the window system, such as restoring a minimized window. Only
// the application's own show reloads, so a restore keeps unsaved edits.
void Tmidxsettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Every opening starts on the General tab with the stored options and focus on the column count.
void Tmidxsettings::FormShow()
{
    PageControl->setCurrentIndex(0);
    copyFromBuilder();
    ColumnsEdit->setFocus();
}

// The sub directory name applies only to multiple pages, so its label and edit are disabled in
// single page mode.
void Tmidxsettings::RadioButton1Click()
{
    // The edit's colour follows its enabled state through the style's disabled palette.
    const bool multi = RadioButton2->isChecked();
    SubdLabel->setEnabled(multi);
    SubdEdit->setEnabled(multi);
}

// subFolder is written even when its edit is disabled, so its text survives a switch to single
// page mode.
void Tmidxsettings::Button2Click()
{
    m_options.columns = ColumnsEdit->value();
    m_options.multiPage = RadioButton2->isChecked();
    m_options.hideUnknown = cbHideUnknown->isChecked();
    m_options.subFolder = SubdEdit->text();
    m_options.indexFile = IndexFileEdit->text();
    m_options.useTemplates = cbUseTemplates->isChecked();
    m_options.spt = sptEdit->text();
    m_options.mptc = mptcEdit->text();
    m_options.mptd = mptdEdit->text();
    accept();
}

// The options stay untouched, and the next show reloads them over the discarded edits.
void Tmidxsettings::Button1Click()
{
    reject();
}

// The help topic depends on the tab: the General tab has one, and the template tab the other.
void Tmidxsettings::Button3Click()
{
    showHelp(HelpFile, PageControl->currentIndex() == 0 ? 403 : 7404, this);
}

// For example, an edit holding the full path of an existing "a.htm" preselects "a.htm" in the
// templates folder. A path that names no existing file gives no preselection. An empty result
// (cancel) keeps the old text; otherwise the edit takes the absolute path.
void Tmidxsettings::browse(QLineEdit *edit)
{
    // Every button preselects its current file when the full path names one.
    const QFileInfo current(edit->text());
    const QString name = !edit->text().isEmpty() && current.isFile() ? current.fileName() : QString();
    const QString chosen = chooseTemplate ? chooseTemplate(templatesFolder(), name) : QString();
    if (!chosen.isEmpty())
        edit->setText(QFileInfo(chosen).absoluteFilePath());
}

// The three template buttons differ only in which edit browse reads and fills.
void Tmidxsettings::sptEditButtonClick()
{
    browse(sptEdit);
}

void Tmidxsettings::mptcEditButtonClick()
{
    browse(mptcEdit);
}

void Tmidxsettings::mptdEditButtonClick()
{
    browse(mptdEdit);
}
