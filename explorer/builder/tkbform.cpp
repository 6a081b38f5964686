/*
 * Runs a four-tab wizard that gathers document properties and writes them to one or more selected
 * Office files. The fixed fields are keywords, description, title and the other summary values;
 * the custom page adds a grid of name/value rows. Choosing a single file reads its properties back
 * into the pages. Choosing several files or a saved list only fills BatchFiles. Update takes one
 * snapshot from fields() and gridRows() and hands it, with BatchFiles, to BatchUpdate or
 * PropertyRemoval. Row 0 of the custom grid is a caption row and rows 1 and on hold the name/value
 * pairs. Schemas and their field types load from and save to files through GridTextFile, and
 * settings are read in FormCreate and written on Exit and in the destructor.
 */
#include "explorer/builder/tkbform.h"

#include "explorer/common/aboutbox.h"
#include "explorer/common/filechoice.h"
#include "explorer/common/folderchanges.h"
#include "explorer/builder/batchupdate.h"
#include "explorer/builder/builderdefaults.h"
#include "explorer/shared/buildersettings.h"
#include "explorer/builder/builderschemas.h"
#include "explorer/builder/customgriddelegate.h"
#include "explorer/builder/propertyremoval.h"
#include "explorer/builder/readproperties.h"
#include "explorer/shared/gridtextfile.h"
#include "explorer/shared/pathlist.h"
#include "explorer/builder/spellcheckdialog.h"
#include "explorer/window/startup.h"
#include "explorer/builder/thesaurusdialog.h"
#include "explorer/vocabulary/tsbld.h"
#include "explorer/vocabulary/tsrchfrm.h"
#include "explorer/vocabulary/tstm.h"
#include "explorer/vocabulary/tsubjtree.h"
#include "explorer/common/upbf.h"
#include "explorer/common/upbfprogress.h"
#include "explorer/common/workingwindow.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/propertystore/propertystore.h"
#include "platform/settingsstore.h"
#include "platform/shellopen.h"
#include "platform/spelling.h"
#include "platform/textfile.h"
#include "platform/plaintext.h"
#include "platform/windowsizes.h"

#include <algorithm>
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Holds "1" or "0", mirroring the Protect Name box. FormCreate, CheckBox4Click and GetDefaults set
// it, and grid1CanEditCell reads it to lock the name column. As a namespace-scope variable it has
// external linkage, so it is one object for the whole program.
QString ProtectName;

namespace {

// Every showHelp call in this file passes this file together with a context number.
const QString HelpFile = QStringLiteral("fscout.hlp");
// Pairs of description and pattern separated by '|', with several patterns in one pair joined by
// ';'. FileChoice::qtFilter converts this into the form QFileDialog takes.
const QString OfficeFilter = QStringLiteral("Office Documents|*.doc;*.xls;*.ppt;*.mdb|All Files (*.*)|*.*");
// Written in the same '|'-separated form as OfficeFilter; runFLD uses it to pick a saved file
// list.
const QString ListFilter = QStringLiteral("Brindlecote File List (*.bdq)|*.bdq|All Files (*.*)|*.*");
// Used only when the thesaurus is missing and the settings store gives no non-empty address.
const QString ThesaurusUrlDefault = QStringLiteral("https://www.brindlecote.com/downloads/brindlecote.thr");

// These fill the Language combo in this order, after an empty first entry.
const char *const LanguageCodes[] = {
    "af", "ar-ae", "ar-bh", "ar-dz", "ar-eg", "ar-iq", "ar-jo", "ar-kw", "ar-lb", "ar-ly", "ar-ma", "ar-om", "ar-qa",
    "ar-sa", "ar-sy", "ar-tn", "ar-ye", "be", "bg", "ca", "cs", "da", "de", "de-at", "de-ch", "de-li", "de-lu", "el",
    "en", "en-au", "en-bz", "en-ca", "en-gb", "en-ie", "en-jm", "en-nz", "en-tt", "en-us", "en-za", "es", "es-ar",
    "es-bo", "es-cl", "es-co", "es-cr", "es-do", "es-ec", "es-gt", "es-hn", "es-mx", "es-ni", "es-pa", "es-pe", "es-pr",
    "es-py", "es-sv", "es-uy", "es-ve", "et", "eu", "fa", "fi", "fo", "fr", "fr-be", "fr-ca", "fr-ch", "fr-lu", "gd",
    "gd-ie", "he", "hi", "hr", "hu", "in", "is", "it", "it-ch", "ja", "ji", "ko", "lt", "lv", "mk", "ms", "mt", "nl",
    "nl-be", "no", "pl", "pt", "pt-br", "rm", "ro", "ro-mo", "ru", "ru-mo", "sb", "sk", "sl", "sq", "sr", "sv", "sv-fi",
    "sx", "sz", "th", "tn", "tr", "ts", "uk", "ur", "ve", "vi", "xh", "zh-cn", "zh-hk", "zh-sg", "zh-tw", "zu"};

// The memos hold lines joined by CR LF, as the documents and defaults files keep them.
QString memoText(const QPlainTextEdit *memo)
{
    // Each '\n' becomes CR LF. For example, a memo showing "a" and "b" on two lines yields
    // "a\r\nb", which is four characters.
    QString text = plainTextOf(memo->document());
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void setMemoText(QPlainTextEdit *memo, const QString &text)
{
    // The order of the two replacements matters. CR LF must collapse to one '\n' first, and only
    // then are lone CRs turned into '\n'. Done the other way round, "a\r\nb" would become "a\n\nb"
    // and show a blank line.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memo->setPlainText(t);
}

// For an editable combo this is the text in its edit field, so a typed value that is not yet in
// the list is returned too.
QString fieldText(const QComboBox *combo)
{
    return combo->currentText();
}

QTextBrowser *infoPanel(const QStringList &paragraphs)
{
    // The paragraphs are HTML-escaped, so a '<' or '&' in a paragraph shows as typed. The fixed
    // width of 124 leaves the rest of the body row to the fields, which get stretch 1.
    auto *panel = new QTextBrowser;
    panel->setReadOnly(true);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setFixedWidth(124);
    keepWordsWhole(panel);
    panel->setStyleSheet(QStringLiteral("QTextBrowser { background: #ffffe1; color: black; }"));
    QString html;
    for (const QString &p : paragraphs)
        html += QStringLiteral("<p>") + p.toHtmlEscaped() + QStringLiteral("</p>");
    panel->setHtml(html);
    return panel;
}

QToolButton *toolButton(const QString &caption, const QString &hint = {})
{
    // The hint is split on '|': the part before the first '|' becomes the tool tip and the part
    // after the last '|' becomes the status tip. A hint without '|' gives both tips the whole
    // text, and an empty hint leaves both empty.
    auto *b = new QToolButton;
    b->setText(caption);
    b->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
    b->setStatusTip(hint.section(QLatin1Char('|'), -1));
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::NoFocus); // the thesaurus works on the field that keeps the focus
    b->setAutoRaise(true);
    return b;
}

// A wizard page: its body row (fields, information panel) above its toolbar.
struct WizardPage {
    // The page widget owns outer. The page has no parent until addTab reparents it into the tab
    // widget.
    QWidget *page;
    // The body row sits above the toolbar, which each build function appends last.
    QVBoxLayout *outer;
    QHBoxLayout *body;
};

WizardPage wizardPage()
{
    // The bottom margin of 0 puts the toolbar right against the lower edge of the page. The body
    // is added with stretch 1, so it takes all the height the toolbar does not need.
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(4, 4, 4, 0);
    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);
    return {page, outer, body};
}

// A page's toolbar button wired to its handler.
QToolButton *addToolButton(QToolBar *bar, TkbForm *form, const QString &caption, const QString &hint,
                           void (TkbForm::*slot)())
{
    // The slot takes no arguments, so the bool carried by clicked is dropped. Buttons are added to
    // the bar in call order, which is also their order on screen.
    auto *b = toolButton(caption, hint);
    QObject::connect(b, &QToolButton::clicked, form, slot);
    bar->addWidget(b);
    return b;
}

QComboBox *lookupCombo()
{
    // NoInsert keeps Enter from adding the typed text to the list. Entries are added only by
    // LookupLists::addTypedValue when the field loses focus.
    auto *c = new QComboBox;
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

QLineEdit *counterEdit()
{
    // Shows the character count written by updateCounter. It takes no focus, so tabbing skips it.
    auto *e = new QLineEdit;
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(48);
    return e;
}

} // namespace

TkbForm::TkbForm(QWidget *parent)
    : QDialog(parent)
{
    // The order below matters. The pages are built first, then the menus, then the window is sized
    // from the tab bar and menu bar, and FormCreate runs last because it needs edit22, scname,
    // grid1 and CheckBox4 to exist.
    setObjectName(QStringLiteral("kbForm"));
    keepOpenOnEscape(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);

    TabSheet1 = buildStep1();
    TabSheet2 = buildStep2();
    TabSheet3 = buildCustomPage();
    TabSheet5 = buildStep3();
    PageControl1->addTab(TabSheet1, QStringLiteral("Step 1 - Keywords && Description"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Step 2 - Summary"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Custom Properties"));
    PageControl1->addTab(TabSheet5, QStringLiteral("Step 3 - Update Document(s) Properties"));
    // The four captions can be wider than 624 pixels in this platform's font: the window
    // grows to show them whole rather than hide a tab behind scroll arrows or cut its caption.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setElideMode(Qt::ElideNone);
    for (int i = 0; i < PageControl1->count(); ++i)
        PageControl1->setTabToolTip(i, PageControl1->tabText(i).replace(QStringLiteral("&&"), QStringLiteral("&")));
    buildMenus();

    // The width needed by the tabs plus a 24-pixel margin decides the size, with 624 as the floor.
    // A tab bar wanting 700 gives a fixed width of 724, and one wanting 500 gives 624. The height
    // is 403 plus the menu bar's height.
    const int tabsWidth = PageControl1->tabBar()->sizeHint().width() + 24;
    setFixedSize(std::max(624, tabsWidth), 403 + MainMenu->sizeHint().height());
    FormCreate();
}

TkbForm::~TkbForm()
{
    // The widgets still exist here, because QWidget deletes its children only after this
    // destructor body has run. The checkbox and combo states can therefore still be read and
    // saved.
    FormDestroy();
}

void TkbForm::FormDestroy()
{
    // Runs from the destructor: nothing may throw out of here.
    try {
        SetDefaults();
    } catch (const SettingsError &e) {
        reportError(e.text());
    }
}

void TkbForm::FormCreate()
{
    // The name table of the shared library stands for the builder's own instance.
    setWindowTitle(QStringLiteral("KOVA Builder\u00AE for  Microsoft\u00AE Office\u00AE 2000 & 97"));
    // edit22 is cleared and BatchFiles emptied first, then the scname combo is emptied so that
    // listSchemas refills it with an empty edit text. GetDefaults may then set and load a stored
    // schema.
    edit22->clear();
    BatchFiles.clear();
    PageControl1->setCurrentWidget(TabSheet1);
    scname->clear();
    scname->setEditText(QString());
    listSchemas();
    GetDefaults();
    // GetDefaults has already set ProtectName from the stored option; this reads it back from the
    // box that GetDefaults just checked or unchecked.
    ProtectName = CheckBox4->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    grid1->horizontalHeader()->setStretchLastSection(true);
    // Fills the combos that buildStep2 bound to m_lookups, so it must come after the pages are
    // built.
    loadLookupLists();
}

// ---------------------------------------------------------------- pages

QWidget *TkbForm::buildStep1()
{
    // The structured binding copies the three pointers that wizardPage created.
    const auto [page, outer, body] = wizardPage();
    auto *fieldsBox = new QVBoxLayout;
    body->addLayout(fieldsBox, 1);

    // memo, counter, thes and spell are references to pointers, so this lambda assigns the members
    // edit22/Edit13 or edit1/Edit14 as well as the caller's local button pointers. The event
    // filter it installs sends Enter key presses to eventFilter.
    auto memoGroup = [this](const QString &title, QPlainTextEdit *&memo, QLineEdit *&counter, QToolButton *&thes,
                            QToolButton *&spell, const QString &spellCaption) {
        auto *group = new QGroupBox(title);
        auto *v = new QVBoxLayout(group);
        memo = new QPlainTextEdit;
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->installEventFilter(this);
        v->addWidget(memo);
        auto *bar = new QHBoxLayout;
        counter = counterEdit();
        bar->addWidget(counter);
        bar->addStretch();
        thes = toolButton(QStringLiteral("Thesaurus"));
        spell = toolButton(spellCaption);
        bar->addWidget(thes);
        bar->addWidget(spell);
        v->addLayout(bar);
        return group;
    };
    QToolButton *thesKw, *spellKw, *thesDesc, *spellDesc;
    fieldsBox->addWidget(memoGroup(QStringLiteral("Keywords ( Separate words and phrases with commas)"), edit22, Edit13,
                                   thesKw, spellKw, QStringLiteral("&Keywords")));
    fieldsBox->addWidget(memoGroup(QStringLiteral("Document Description ( The Document Abstract)"), edit1, Edit14,
                                   thesDesc, spellDesc, QStringLiteral("Description")));
    // The Thesaurus buttons take no focus, so the memo keeps it when they are clicked; thesaurus()
    // does nothing when its field lacks focus.
    connect(thesKw, &QToolButton::clicked, this, &TkbForm::SpeedButton17Click);
    connect(spellKw, &QToolButton::clicked, this, &TkbForm::SpeedButton4Click);
    connect(thesDesc, &QToolButton::clicked, this, &TkbForm::SpeedButton18Click);
    connect(spellDesc, &QToolButton::clicked, this, &TkbForm::SpeedButton5Click);
    // textChanged also fires for clear() and setMemoText, so the counters follow text the program
    // sets as well as typed text.
    connect(edit22, &QPlainTextEdit::textChanged, this, &TkbForm::edit22Change);
    connect(edit1, &QPlainTextEdit::textChanged, this, &TkbForm::edit1Change);

    body->addWidget(infoPanel({
        QStringLiteral("This page is used to enter Keywords and Description. These are important for Intranet Document Identification and retrieval. "),
        QStringLiteral("Do not forget to Spell Check your Keywords and Description Properties!"),
        QStringLiteral("When you have completed your data entry on this page click on the Next button."),
        QStringLiteral("KOVA Builder\u00AE for MS Office is based on the Award Winning PlumeCast\u00AE Meta Data Management System."),
    }));

    auto *bar = new QToolBar;
    // Clicking the main part of this button runs Select File. Its arrow opens the menu with the
    // other two ways of choosing files.
    auto *RzMenuToolbarButton1 = toolButton(QStringLiteral("Select"), QStringLiteral("Select File"));
    RzMenuToolbarButton1->setObjectName(QStringLiteral("RzMenuToolbarButton1"));
    auto *selmenu = new QMenu(RzMenuToolbarButton1);
    selmenu->setObjectName(QStringLiteral("selmenu"));
    connect(selmenu->addAction(QStringLiteral("Select File ...")), &QAction::triggered, this, &TkbForm::RzMenuToolbarButton1Click);
    connect(selmenu->addAction(QStringLiteral("Select Files(s) ...")), &QAction::triggered, this, &TkbForm::SelectDirectories1Click);
    selmenu->addSeparator();
    // The "Select List" entry reads a saved file list through HelpWithBatchUpdate1Click.
    connect(selmenu->addAction(QStringLiteral("Select List ...")), &QAction::triggered, this, &TkbForm::HelpWithBatchUpdate1Click);
    RzMenuToolbarButton1->setMenu(selmenu);
    RzMenuToolbarButton1->setPopupMode(QToolButton::MenuButtonPopup);
    connect(RzMenuToolbarButton1, &QToolButton::clicked, this, &TkbForm::RzMenuToolbarButton1Click);
    bar->addWidget(RzMenuToolbarButton1);
    Button16 = toolButton(QStringLiteral("Load Defaults"));
    Button18 = toolButton(QStringLiteral("Write Defaults"));
    connect(Button16, &QToolButton::clicked, this, &TkbForm::Button16Click);
    connect(Button18, &QToolButton::clicked, this, &TkbForm::Button18Click);
    bar->addWidget(Button16);
    bar->addWidget(Button18);
    // Clear All runs SpeedButton8Click, which empties only the two memos of this page and their
    // counters.
    auto *clearAll = toolButton(QStringLiteral("Clear All"));
    connect(clearAll, &QToolButton::clicked, this, &TkbForm::SpeedButton8Click);
    bar->addWidget(clearAll);
    auto *next = toolButton(QStringLiteral("Next"), QStringLiteral("Next Tab"));
    connect(next, &QToolButton::clicked, this, &TkbForm::savekeywdsClick);
    bar->addWidget(next);
    auto *help = toolButton(QStringLiteral("Help"), QStringLiteral("Help with this page"));
    connect(help, &QToolButton::clicked, this, &TkbForm::button14Click);
    bar->addWidget(help);
    auto *about = toolButton(QStringLiteral("About"));
    connect(about, &QToolButton::clicked, this, &TkbForm::SpeedButton1Click);
    bar->addWidget(about);
    outer->addWidget(bar);
    return page;
}

QWidget *TkbForm::buildStep2()
{
    const auto [page, outer, body] = wizardPage();
    auto *left = new QVBoxLayout;
    body->addLayout(left, 1);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(2);
    Edit2 = new QLineEdit;
    edit3 = lookupCombo();
    Edit6 = lookupCombo();
    Edit5 = lookupCombo();
    Edit4 = lookupCombo();
    Edit7 = lookupCombo();
    Edit8 = new QLineEdit;
    // The empty first item lets the language be left blank.
    Edit7->addItem(QString());
    for (const char *code : LanguageCodes)
        Edit7->addItem(QString::fromLatin1(code));
    // This sets only the edit text, not the current item. The Step 2 Clear empties it rather than
    // restoring "en-us".
    Edit7->setEditText(QStringLiteral("en-us"));
    // Leaving a lookup combo may add its text to the combo's list (edit3Exit ...).
    const std::pair<LookupLists::Id, QComboBox *> lookups[] = {{LookupLists::Category, edit3}, {LookupLists::Company, Edit6},
        {LookupLists::Language, Edit7}, {LookupLists::Author, Edit5}, {LookupLists::Copyright, Edit4}};
    // Binding lets loadAll fill each combo from its list and lets addTypedValue read the combo's
    // text. The event filter delivers each FocusOut to eventFilter, which calls the matching Exit
    // handler.
    for (const auto &[id, combo] : lookups) {
        m_lookups.bind(id, combo);
        combo->installEventFilter(this);
    }
    // The row order on the form is only a display order and does not follow the lookups array.
    form->addRow(QStringLiteral("Title"), Edit2);
    form->addRow(QStringLiteral("Category"), edit3);
    form->addRow(QStringLiteral("Company"), Edit6);
    form->addRow(QStringLiteral("Author"), Edit5);
    form->addRow(QStringLiteral("Copyright"), Edit4);
    form->addRow(QStringLiteral("Language"), Edit7);
    form->addRow(QStringLiteral("Document Number"), Edit8);
    left->addLayout(form);

    auto *group = new QGroupBox(QStringLiteral(" Comments  "));
    auto *v = new QVBoxLayout(group);
    // ComEdit is built like the memos of Step 1 but is wired by hand. The event filter gives it
    // the same Enter handling and also updates its counter on key release.
    ComEdit = new QPlainTextEdit;
    ComEdit->installEventFilter(this);
    v->addWidget(ComEdit);
    auto *memoBar = new QHBoxLayout;
    Edit9 = counterEdit();
    memoBar->addWidget(Edit9);
    memoBar->addStretch();
    auto *comthes = toolButton(QStringLiteral("Thesaurus"));
    auto *comspell = toolButton(QStringLiteral("Comment"));
    memoBar->addWidget(comthes);
    memoBar->addWidget(comspell);
    v->addLayout(memoBar);
    left->addWidget(group, 1);
    connect(comthes, &QToolButton::clicked, this, &TkbForm::comthesClick);
    connect(comspell, &QToolButton::clicked, this, &TkbForm::ComSpellClick);
    connect(ComEdit, &QPlainTextEdit::textChanged, this, &TkbForm::ComEditChange);

    body->addWidget(infoPanel({
        QStringLiteral("The Summary Tab provides access to Meta data that allows the user to identify their document properties."),
        QStringLiteral("In addition there are settings to control indexing, Index Server, and Document Control Systems."),
        QStringLiteral("Complete this page as required and then click on the Next button to continue."),
        QStringLiteral("You can always Write default values to be used for this domain or load values from default. "),
    }));

    auto *bar = new QToolBar;
    ldefopt = toolButton(QStringLiteral("Load Defaults"));
    wdefopt = toolButton(QStringLiteral("Write Defaults"));
    btnEditLLists = toolButton(QStringLiteral("Lists"));
    connect(ldefopt, &QToolButton::clicked, this, &TkbForm::ldefoptClick);
    connect(wdefopt, &QToolButton::clicked, this, &TkbForm::wdefoptClick);
    connect(btnEditLLists, &QToolButton::clicked, this, &TkbForm::btnEditLListsClick);
    bar->addWidget(ldefopt);
    bar->addWidget(wdefopt);
    bar->addWidget(btnEditLLists);
    // Captures bar, so each add appends to this toolbar after the three buttons placed above.
    const auto add = [this, bar](const QString &caption, const QString &hint, void (TkbForm::*slot)()) {
        return addToolButton(bar, this, caption, hint, slot);
    };
    // Clear runs SpeedButton7Click, which also empties the Subject field on the custom page.
    add(QStringLiteral("Clear"), QString(), &TkbForm::SpeedButton7Click);
    add(QStringLiteral("Previous"), QStringLiteral("Previous"), &TkbForm::RzToolbarButton4Click);
    // Next on this page jumps straight to Step 3. The custom page is reached only through this
    // Custom button or the Section menu.
    add(QStringLiteral("Custom"), QStringLiteral("Custom Properties"), &TkbForm::SpeedButton11Click);
    add(QStringLiteral("Next"), QStringLiteral("Next Tab"), &TkbForm::SaveOptClick);
    add(QStringLiteral("Help"), QStringLiteral("Help with this page"), &TkbForm::Button12Click);
    outer->addWidget(bar);
    return page;
}

QWidget *TkbForm::buildCustomPage()
{
    const auto [page, outer, body] = wizardPage();
    auto *left = new QVBoxLayout;
    body->addLayout(left, 1);

    auto *subjectGroup = new QGroupBox(QStringLiteral(" Custom Subject Tag "));
    auto *sh = new QHBoxLayout(subjectGroup);
    sh->addWidget(new QLabel(QStringLiteral("Subject")));
    subj = new QLineEdit;
    sh->addWidget(subj, 1);
    // toolButton sets both tips to "Subject Selector"; the next line replaces only the tool tip,
    // so the status tip keeps that text.
    Button2 = toolButton(QStringLiteral("..."), QStringLiteral("Subject Selector"));
    stms = toolButton(QStringLiteral("Edit Subject List"));
    Button2->setToolTip(QStringLiteral("Select subject(s)"));
    stms->setToolTip(QStringLiteral("Edit/Create subject lists"));
    connect(Button2, &QToolButton::clicked, this, &TkbForm::Button2Click);
    connect(stms, &QToolButton::clicked, this, &TkbForm::stmsClick);
    sh->addWidget(Button2);
    sh->addWidget(stms);
    left->addWidget(subjectGroup);

    auto *tagsGroup = new QGroupBox(QStringLiteral(" Custom Meta Tags "));
    auto *tv = new QVBoxLayout(tagsGroup);
    auto *row1 = new QHBoxLayout;
    auto *minusb = toolButton(QStringLiteral("Delete Row"));
    auto *RzToolbarButton23 = toolButton(QStringLiteral("Add Row"));
    minusb->setObjectName(QStringLiteral("minusb"));
    RzToolbarButton23->setObjectName(QStringLiteral("RzToolbarButton23"));
    connect(minusb, &QToolButton::clicked, this, &TkbForm::minusbClick);
    connect(RzToolbarButton23, &QToolButton::clicked, this, &TkbForm::RzToolbarButton23Click);
    // The hint holds a '|', so the text before it becomes the tool tip and the longer text after
    // it becomes the status tip.
    btnClearCells = toolButton(QStringLiteral("Clear"), QStringLiteral("Clear cell value(s)|Clear the either the current value or all the values "));
    auto *clearcellsmenu = new QMenu(btnClearCells);
    clearcellsmenu->setObjectName(QStringLiteral("clearcellsmenu"));
    QAction *current = clearcellsmenu->addAction(QStringLiteral("Clear Current Value"));
    QFont bold = current->font();
    bold.setBold(true);
    current->setFont(bold); // the default item
    // Clicking the button itself runs btnClearCellsClick as well, which is the same work as this
    // bold default entry.
    connect(current, &QAction::triggered, this, &TkbForm::ClearCurrentCell1Click);
    connect(clearcellsmenu->addAction(QStringLiteral("Clear All Values")), &QAction::triggered, this, &TkbForm::ClearAllValues1Click);
    btnClearCells->setMenu(clearcellsmenu);
    btnClearCells->setPopupMode(QToolButton::MenuButtonPopup);
    connect(btnClearCells, &QToolButton::clicked, this, &TkbForm::btnClearCellsClick);
    CheckBox2 = new QCheckBox(QStringLiteral("Auto Si&ze"));
    CheckBox3 = new QCheckBox(QStringLiteral("&Multi-Line"));
    CheckBox4 = new QCheckBox(QStringLiteral("&Protect Name"));
    // toggled also fires when GetDefaults calls setChecked and changes the state, so loading
    // settings runs these same handlers.
    connect(CheckBox2, &QCheckBox::toggled, this, &TkbForm::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::toggled, this, &TkbForm::CheckBox3Click);
    connect(CheckBox4, &QCheckBox::toggled, this, &TkbForm::CheckBox4Click);
    row1->addWidget(minusb);
    row1->addWidget(RzToolbarButton23);
    row1->addWidget(btnClearCells);
    row1->addStretch();
    tv->addLayout(row1);
    // The check boxes get their own line: beside the buttons their captions were cut off.
    auto *rowOptions = new QHBoxLayout;
    rowOptions->addWidget(CheckBox2);
    rowOptions->addWidget(CheckBox3);
    rowOptions->addWidget(CheckBox4);
    rowOptions->addStretch();
    tv->addLayout(rowOptions);
    auto *row2 = new QHBoxLayout;
    auto *schemaLabel = new QLabel(QStringLiteral("Se&lect Schema"));
    scname = new QComboBox;
    scname->setEditable(true);
    scname->setInsertPolicy(QComboBox::NoInsert);
    scname->setToolTip(QStringLiteral("Select Schema with which to work"));
    // The buddy gives the label's Alt+L shortcut to the combo.
    schemaLabel->setBuddy(scname);
    // activated fires only when the user picks an entry. Typing a name or calling setEditText
    // loads nothing, and Save writes the grid under whatever text is shown.
    connect(scname, &QComboBox::activated, this, &TkbForm::scnameClick);
    row2->addWidget(schemaLabel);
    row2->addWidget(scname, 1);
    tv->addLayout(row2);

    // Row 0 is a caption row and rows 1 and on are data rows. Column 0 holds the name and column 1
    // the value. gridRows, the clearing commands and the editor checks all start at row 1.
    grid1 = new QTableWidget(2, 2);
    grid1->horizontalHeader()->hide();
    grid1->verticalHeader()->hide();
    grid1->verticalHeader()->setMinimumSectionSize(8);
    grid1->verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    grid1->setWordWrap(false);
    grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The delegate asks the first callback which editor a cell gets, with choice.values filled for
    // a drop-down, and asks the second whether the cell may be edited. Both callbacks take the
    // column first, then the row. The delegate is parented to grid1.
    grid1->setItemDelegate(new CustomGridDelegate(
        [this](int col, int row) {
            CustomGridDelegate::Choice choice;
            choice.editor = CustomGridDelegate::Editor(grid1GetEditorType(col, row, &choice.values));
            return choice;
        },
        [this](int col, int row) { return grid1CanEditCell(col, row); }, grid1));
    tv->addWidget(grid1, 1);
    left->addWidget(tagsGroup, 1);

    body->addWidget(infoPanel({
        QStringLiteral("The Custom/Subject step is designed for Enterprise level document and knowledge management."),
        QStringLiteral("This step is used to develop custom Meta tag schemas that allow for the entry of very specific Meta data."),
        QStringLiteral("The Custom Subject tag allows Enterprise users the ability to use Controlled Vocabularies."),
    }));

    auto *bar = new QToolBar;
    const auto add = [this, bar](const QString &caption, const QString &hint, void (TkbForm::*slot)()) {
        return addToolButton(bar, this, caption, hint, slot);
    };
    add(QStringLiteral("&Save"), QStringLiteral("Save Schema"), &TkbForm::button38Click)->setObjectName(QStringLiteral("button38"));
    add(QStringLiteral("De&lete"), QStringLiteral("Delete Schema"), &TkbForm::SpeedButton6Click)
        ->setObjectName(QStringLiteral("SpeedButton6"));
    add(QStringLiteral("Previous"), QStringLiteral("Previous"), &TkbForm::RzToolbarButton5Click);
    // Next on the custom page goes to Step 3, the same target as Next on Step 2.
    add(QStringLiteral("Next"), QStringLiteral("Next Tab"), &TkbForm::SpeedButton10Click);
    add(QStringLiteral("Help"), QStringLiteral("Help with this page"), &TkbForm::SpeedButton9Click);
    outer->addWidget(bar);
    return page;
}

QWidget *TkbForm::buildStep3()
{
    const auto [page, outer, body] = wizardPage();
    // Show writes its preview here. Button34Click writes from fields() and gridRows() and does not
    // read this text.
    TagLines = new QPlainTextEdit;
    body->addWidget(TagLines, 1);
    body->addWidget(infoPanel({
        QStringLiteral("Congratulations you are almost done. From here you can update the file(s) directly. This program works with Microsoft\u00AE Office\u00AE 97 and 2000 "),
        QStringLiteral("We strongly recommend that you click on [Show] button first to validate your tags before updating your documents."),
        QStringLiteral("REMEMBER: Use the help file if you have questions about this or any other page."),
    }));

    auto *bar = new QToolBar;
    // When checked, Update runs PropertyRemoval instead of BatchUpdate.
    rblank = new QCheckBox(QStringLiteral("Remove fields marked \"Remove\""));
    bar->addWidget(rblank);
    const auto add = [this, bar](const QString &caption, const QString &hint, void (TkbForm::*slot)()) {
        return addToolButton(bar, this, caption, hint, slot);
    };
    add(QStringLiteral("Show"), QStringLiteral("Show the properties to be written"), &TkbForm::RzToolbarButton1Click);
    add(QStringLiteral("Previous"), QStringLiteral("Previous"), &TkbForm::RzToolbarButton6Click);
    add(QStringLiteral("&Update"), QStringLiteral("Write Properties to selected file(s)"), &TkbForm::Button34Click)
        ->setObjectName(QStringLiteral("Button34"));
    add(QStringLiteral("E&xit"), QStringLiteral("Exit"), &TkbForm::SpeedButton13Click);
    add(QStringLiteral("Help"), QStringLiteral("Help with this page"), &TkbForm::Button17Click);
    outer->addWidget(bar);
    return page;
}

void TkbForm::buildMenus()
{
    // Menu entries reuse the toolbar slots, so a menu item and its button run the same code. The
    // whole menu bar is disabled during an update pass.
    QMenu *file = MainMenu->addMenu(QStringLiteral("&File"));
    connect(file->addAction(QStringLiteral("Select File ...")), &QAction::triggered, this, &TkbForm::RzMenuToolbarButton1Click);
    connect(file->addAction(QStringLiteral("Select Files ...")), &QAction::triggered, this, &TkbForm::SelectDirectories1Click);
    connect(file->addAction(QStringLiteral("Select List ...")), &QAction::triggered, this, &TkbForm::HelpWithBatchUpdate1Click);
    file->addSeparator();
    connect(file->addAction(QStringLiteral("Show Selected Files ...")), &QAction::triggered, this, &TkbForm::ShowSelectedFiles1Click);
    connect(file->addAction(QStringLiteral("Clear Selected Files")), &QAction::triggered, this, &TkbForm::ClearSelectedFiles1Click);
    file->addSeparator();
    connect(file->addAction(QStringLiteral("E&xit")), &QAction::triggered, this, &TkbForm::SpeedButton13Click);

    QMenu *special = MainMenu->addMenu(QStringLiteral("&Special"));
    connect(special->addAction(QStringLiteral("Spell Check &Keywords")), &QAction::triggered, this, &TkbForm::SpeedButton4Click);
    connect(special->addAction(QStringLiteral("Spell Check &Description")), &QAction::triggered, this, &TkbForm::SpeedButton5Click);
    // This reaches the same spellCheck(ComEdit, TabSheet2) call as the Comment button.
    connect(special->addAction(QStringLiteral("&Spell Check Comments")), &QAction::triggered, this, &TkbForm::RzToolbarButton2Click);
    special->addSeparator();
    // The two actions are kept as members; the other menu actions are reached only through their
    // connections.
    CustomFieldEditor1 = special->addAction(QStringLiteral("Custom Field Editor"));
    connect(CustomFieldEditor1, &QAction::triggered, this, &TkbForm::CustomFieldEditor1Click);
    LookupListEditor1 = special->addAction(QStringLiteral("&Lookup List Editor..."));
    connect(LookupListEditor1, &QAction::triggered, this, &TkbForm::btnEditLListsClick);
    special->addSeparator();
    connect(special->addAction(QStringLiteral("Clear Values - Step 1")), &QAction::triggered, this, &TkbForm::SpeedButton8Click);
    connect(special->addAction(QStringLiteral("Clear Values - Step 2")), &QAction::triggered, this, &TkbForm::SpeedButton7Click);

    QMenu *section = MainMenu->addMenu(QStringLiteral("Section"));
    connect(section->addAction(QStringLiteral("&1. Keywords and Description")), &QAction::triggered, this,
            &TkbForm::N1KeyWordsandDescription1Click);
    connect(section->addAction(QStringLiteral("&2. Summary")), &QAction::triggered, this, &TkbForm::N2WebPageOptions1Click);
    connect(section->addAction(QStringLiteral("&3. Update Document(s) Properties")), &QAction::triggered, this,
            &TkbForm::N3ValidateandUpdateMetaTags1Click);
    section->addSeparator();
    connect(section->addAction(QStringLiteral("&Custom Properties")), &QAction::triggered, this, &TkbForm::CustomMetaTags1Click);

    QMenu *run = MainMenu->addMenu(QStringLiteral("&Run"));
    // Runs the same pass as the Update button, including its m_passRunning guard.
    connect(run->addAction(QStringLiteral("Document Update")), &QAction::triggered, this, &TkbForm::Button34Click);

    QMenu *help = MainMenu->addMenu(QStringLiteral("&Help"));
    connect(help->addAction(QStringLiteral("Contents")), &QAction::triggered, this, &TkbForm::Contents1Click);
    connect(help->addAction(QStringLiteral("Help for Current Page")), &QAction::triggered, this, &TkbForm::HelpforCurrentPage1Click);
    help->addSeparator();
    connect(help->addAction(QStringLiteral("About")), &QAction::triggered, this, &TkbForm::About1Click);
}

// ---------------------------------------------------------------- state

BuilderFields TkbForm::fields() const
{
    // Takes one snapshot of every summary field: memos in CR LF form, and combos with their edit
    // text even when it is not in their list.
    BuilderFields f;
    f.keywords = memoText(edit22);
    f.description = memoText(edit1);
    f.title = Edit2->text();
    f.category = fieldText(edit3);
    f.subject = subj->text();
    f.company = fieldText(Edit6);
    f.author = fieldText(Edit5);
    f.copyright = fieldText(Edit4);
    f.language = fieldText(Edit7);
    f.comments = memoText(ComEdit);
    f.documentNumber = Edit8->text();
    return f;
}

QList<BuilderRow> TkbForm::gridRows() const
{
    QList<BuilderRow> rows;
    // One BuilderRow is made for each data row, including rows whose name is blank; a missing item
    // gives an empty string. Entry i therefore belongs to grid row i+1, which readDocument relies
    // on when it writes values back.
    for (int r = 1; r < grid1->rowCount(); ++r) {
        const QTableWidgetItem *name = grid1->item(r, 0);
        const QTableWidgetItem *value = grid1->item(r, 1);
        rows << BuilderRow {name ? name->text() : QString(), value ? value->text() : QString()};
    }
    return rows;
}

void TkbForm::setFields(const BuilderFields &f)
{
    // setMemoText turns CR LF back into '\n', and textChanged then updates the counters. The
    // combos only get edit text; no list entries are added.
    setMemoText(edit22, f.keywords);
    setMemoText(edit1, f.description);
    Edit2->setText(f.title);
    edit3->setEditText(f.category);
    subj->setText(f.subject);
    Edit6->setEditText(f.company);
    Edit5->setEditText(f.author);
    Edit4->setEditText(f.copyright);
    Edit7->setEditText(f.language);
    setMemoText(ComEdit, f.comments);
    Edit8->setText(f.documentNumber);
}

// For example, "ab" and "cd" on two lines become "ab\r\ncd" and the counter shows 6.
void TkbForm::updateCounter(QPlainTextEdit *memo, QLineEdit *counter)
{
    // A line break counts two characters, as the text is kept with CR LF.
    counter->setText(QString::number(memoText(memo).size()));
}

void TkbForm::edit22Change() { updateCounter(edit22, Edit13); }
void TkbForm::edit1Change() { updateCounter(edit1, Edit14); }
void TkbForm::ComEditChange() { updateCounter(ComEdit, Edit9); }
void TkbForm::ComEditKeyUp() { updateCounter(ComEdit, Edit9); }

int TkbForm::helpContext(int pageIndex)
{
    // Maps a tab index to the same context its page's Help button uses: 0 (Step 1) to 6, 1 (Step
    // 2) to 990, 2 (Custom) to 7 and 3 (Step 3) to 991. An index outside 0..3, such as -1, falls
    // back to 6.
    static const int contexts[] = {6, 990, 7, 991};
    return pageIndex >= 0 && pageIndex < 4 ? contexts[pageIndex] : 6;
}

void TkbForm::reportError(const QString &text)
{
    appMessages().show(text);
}

// ---------------------------------------------------------------- reading

void TkbForm::ReadFileProperties()
{
    // Reads the last chosen file again without clearing BatchFiles. m_reader is reset only after
    // the read, not by readDocument.
    if (!SelFile.FileName.isEmpty())
        readDocument(SelFile.FileName);
    m_reader.reset();
}

void TkbForm::getfileprop()
{
    // A cancelled dialog returns an empty path and leaves SelFile.FileName as it was. A chosen
    // path is kept so that the next dialog preselects it.
    const QString path = runSelFile();
    if (path.isEmpty())
        return;
    SelFile.FileName = path;
    readDocument(path);
}

void TkbForm::readDocument(const QString &path)
{
    // Clears Step 1, Step 2, the grid values whose names are non-blank, and the preview before
    // reading. Values the file lacks therefore stay empty instead of keeping older ones.
    SpeedButton8Click();
    SpeedButton7Click();
    RzToolbarButton3Click();
    TagLines->clear();
    BatchFiles.append(path);

    // The names are passed in grid row order, blanks included, so each result value lines up with
    // its row.
    QStringList names;
    for (const BuilderRow &row : gridRows())
        names << row.name;
    const ReadProperties::Result result = ReadProperties::run(path, names, m_reader, appMessages());
    // When no reader is available, upbf is closed if it exists. Any outcome other than Read leaves
    // the cleared fields as they are.
    if (result.outcome == ReadProperties::Outcome::NoReader) {
        if (upbf)
            upbf->close();
        return;
    }
    if (result.outcome != ReadProperties::Outcome::Read)
        return;
    setFields(result.fields);
    // An absent entry keeps the cleared cell. Entry i goes to grid row i+1, so entry 0 fills row
    // 1, and an item is created when the value cell has none.
    for (int i = 0; i < result.rowValues.size(); ++i) {
        if (!result.rowValues.at(i))
            continue;
        const int row = i + 1;
        if (QTableWidgetItem *item = grid1->item(row, 1))
            item->setText(*result.rowValues.at(i));
        else
            grid1->setItem(row, 1, new QTableWidgetItem(*result.rowValues.at(i)));
    }
}

QString TkbForm::runSelFile()
{
    QFileDialog dialog(this, QStringLiteral("Select File to Load"));
    dialog.setObjectName(QStringLiteral("SelFile"));
    dialog.setNameFilter(FileChoice::qtFilter(OfficeFilter));
    dialog.setDefaultSuffix(QStringLiteral("doc"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!SelFile.FileName.isEmpty())
        dialog.selectFile(SelFile.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Separators are converted to the platform's own form, so on Windows "C:/a/b.doc" becomes
    // "C:\a\b.doc".
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

QStringList TkbForm::runSelMult()
{
    QFileDialog dialog(this, QStringLiteral("Select File(s)  to Load"));
    dialog.setObjectName(QStringLiteral("SelMult"));
    dialog.setNameFilter(FileChoice::qtFilter(OfficeFilter));
    dialog.setDefaultSuffix(QStringLiteral("doc"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setSizeGripEnabled(true);
    // A cancelled dialog returns an empty list, so the caller's batch stays empty.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList paths;
    for (const QString &p : dialog.selectedFiles())
        paths << QDir::toNativeSeparators(p);
    return paths;
}

QString TkbForm::runFLD()
{
    // The dialog starts in the "List Temp/" folder under ProgramFolder(). The chosen path is
    // returned without separator conversion.
    QFileDialog dialog(this, QStringLiteral("Open File List"), ProgramFolder() + QStringLiteral("List Temp/"));
    dialog.setObjectName(QStringLiteral("FLD"));
    dialog.setNameFilter(FileChoice::qtFilter(ListFilter));
    dialog.setDefaultSuffix(QStringLiteral("bdq"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// ---------------------------------------------------------------- selection commands

void TkbForm::RzMenuToolbarButton1Click()
{
    // The batch and all fields are cleared before the dialog. A cancel leaves both empty.
    BatchFiles.clear();
    ClearKB();
    getfileprop();
}

void TkbForm::SelectDirectories1Click()
{
    BatchFiles.clear();
    ClearKB();
    // The files are only queued here; their properties are not read back into the pages.
    BatchFiles << runSelMult();
}

void TkbForm::HelpWithBatchUpdate1Click()
{
    ClearKB();
    // The wait cursor covers the dialog and the list read. The batch is replaced only when a list
    // is chosen, so a cancel keeps the previous batch even though ClearKB has emptied the fields.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString path = runFLD();
    if (!path.isEmpty()) {
        BatchFiles.clear();
        try {
            BatchFiles << PathList::read(path);
        } catch (const FileError &e) {
            // The cursor is restored before the message so that the box shows the normal cursor;
            // each path restores it exactly once.
            QApplication::restoreOverrideCursor();
            reportError(e.text());
            return;
        }
    }
    QApplication::restoreOverrideCursor();
}

void TkbForm::ShowSelectedFiles1Click()
{
    if (BatchFiles.isEmpty()) {
        appMessages().information(QStringLiteral("No files selected"));
        return;
    }
    // A long batch is cut so that the box and its OK button stay on the screen.
    QString text;
    for (const QString &line : cutList(BatchFiles))
        text += line + QStringLiteral("\r\n");
    appMessages().information(text);
}

void TkbForm::ClearSelectedFiles1Click()
{
    // Does the same clearing as readDocument and also empties the batch.
    SpeedButton8Click();
    SpeedButton7Click();
    RzToolbarButton3Click();
    TagLines->clear();
    BatchFiles.clear();
}

void TkbForm::SpeedButton13Click()
{
    try {
        // Settings are written before close(). close() then runs closeEvent, which empties the
        // batch unless a pass is running.
        SetDefaults();
    } catch (const SettingsError &e) {
        reportError(e.text());
    }
    close();
}

// ---------------------------------------------------------------- clearing

void TkbForm::ClearKB()
{
    // btnClearCellsClick clears only the current row's value, not the whole grid.
    SpeedButton8Click();
    SpeedButton7Click();
    btnClearCellsClick();
    subj->clear();
    // Clearing the memos has already made textChanged write "0" into the counters, so emptying the
    // counters afterwards leaves them blank instead.
    Edit14->clear();
    Edit13->clear();
    ComEdit->clear();
    Edit9->clear();
}

void TkbForm::SpeedButton8Click()
{
    edit22->clear();
    edit1->clear();
    // These follow the memo clears for the same reason: the counters end blank, not "0".
    Edit13->clear();
    Edit14->clear();
}

void TkbForm::SpeedButton7Click()
{
    Edit6->setEditText(QString());
    // Language is emptied, not reset to "en-us". Subject, which sits on the custom page, is
    // emptied here too.
    Edit7->setEditText(QString());
    subj->clear();
    edit3->setEditText(QString());
    Edit4->setEditText(QString());
    Edit5->setEditText(QString());
    Edit2->clear();
    Edit8->clear();
    ComEdit->clear();
}

void TkbForm::RzToolbarButton3Click()
{
    // Only rows whose name trims to something non-empty lose their value, and names are never
    // touched. A row with a blank name keeps its value.
    for (int r = 1; r < grid1->rowCount(); ++r) {
        const QTableWidgetItem *name = grid1->item(r, 0);
        if (!name || trimAnsi(name->text()).isEmpty())
            continue;
        if (QTableWidgetItem *value = grid1->item(r, 1))
            value->setText(QString());
    }
}

// ---------------------------------------------------------------- navigation

void TkbForm::savekeywdsClick() { PageControl1->setCurrentWidget(TabSheet2); }
// Page changes only. Next goes Step 1, Step 2, Step 3; Previous on Step 3 returns to the custom
// page, and Previous on the custom page returns to Step 2.
void TkbForm::RzToolbarButton4Click() { PageControl1->setCurrentWidget(TabSheet1); }
void TkbForm::SpeedButton11Click() { PageControl1->setCurrentWidget(TabSheet3); }
void TkbForm::SaveOptClick() { PageControl1->setCurrentWidget(TabSheet5); }
void TkbForm::RzToolbarButton5Click() { PageControl1->setCurrentWidget(TabSheet2); }
void TkbForm::SpeedButton10Click() { PageControl1->setCurrentWidget(TabSheet5); }
void TkbForm::RzToolbarButton6Click() { PageControl1->setCurrentWidget(TabSheet3); }
void TkbForm::N1KeyWordsandDescription1Click() { PageControl1->setCurrentWidget(TabSheet1); }
void TkbForm::N2WebPageOptions1Click() { PageControl1->setCurrentWidget(TabSheet2); }
void TkbForm::N3ValidateandUpdateMetaTags1Click() { PageControl1->setCurrentWidget(TabSheet5); }
void TkbForm::CustomMetaTags1Click() { PageControl1->setCurrentWidget(TabSheet3); }

// ---------------------------------------------------------------- show and update

void TkbForm::RzToolbarButton1Click()
{
    TagLines->clear();
    // NoWrap keeps each property on one screen line however long it is.
    TagLines->setLineWrapMode(QPlainTextEdit::NoWrap);
    QStringList lines {QStringLiteral("The following document properties will be added to the selected documents"), QString()};
    const BuilderFields f = fields();
    const QList<QPair<QString, QString>> listed {
        {QStringLiteral("  Keywords = "), f.keywords},       {QStringLiteral("  Description = "), f.description},
        {QStringLiteral("  Title = "), f.title},             {QStringLiteral("  Category = "), f.category},
        {QStringLiteral("  Subject = "), f.subject},         {QStringLiteral("  Company = "), f.company},
        {QStringLiteral("  Author = "), f.author},           {QStringLiteral("  Copyright = "), f.copyright},
        {QStringLiteral("  Language = "), f.language},       {QStringLiteral("  Comments = "), f.comments},
        {QStringLiteral("  Document Number = "), f.documentNumber}};
    // Empty fields are left out. A memo's CR LF line breaks give separate preview lines.
    for (const auto &[label, text] : listed)
        if (!text.isEmpty())
            lines << splitLines(label + text); // a memo with line breaks gives several lines
    // A row is shown only when both its trimmed name and its trimmed value are non-empty. The
    // preview shows the trimmed text, while the update receives the rows untrimmed from
    // gridRows().
    for (const BuilderRow &row : gridRows()) {
        const QString name = trimAnsi(row.name);
        const QString value = trimAnsi(row.value);
        if (!name.isEmpty() && !value.isEmpty())
            lines << QStringLiteral("  ") + name + QStringLiteral(" = ") + value;
    }
    TagLines->setPlainText(lines.join(QLatin1Char('\n')));
}

void TkbForm::setPassRunning(bool running)
{
    // Window messages run during a pass: no second pass and no closing may start inside it.
    m_passRunning = running;
    // Disabling the tabs and the menu bar keeps every page button and menu item out of reach;
    // closeEvent and reject check m_passRunning themselves.
    PageControl1->setEnabled(!running);
    MainMenu->setEnabled(!running);
}

void TkbForm::Button34Click()
{
    // Guards against a second pass started from inside the running one.
    if (m_passRunning)
        return;
    // Commits a grid cell still being edited, so that the typed value is part of the snapshot
    // taken below.
    endCellEdit();
    if (!upbf)
        createLongLivedWindows();
    UpbfProgress progress(nullptr, this);
    // Each save renames a file; a view of the folder takes the changes in once, at the end.
    HoldFolderChanges holdFolderViews;
    setPassRunning(true);
    // The snapshot is taken once, so every file in BatchFiles gets the same values.
    const BuilderFields f = fields();
    const QList<BuilderRow> rows = gridRows();
    try {
        if (rblank->isChecked()) {
            PropertyRemoval(f, rows, progress, appMessages()).run(BatchFiles, m_reader);
        } else {
            BatchUpdate(f, rows, progress, appMessages()).run(BatchFiles, m_reader);
        }
    } catch (const std::exception &e) {
        // The flag is cleared on both the failing and the normal path, so the form can be closed
        // and used again after an error.
        setPassRunning(false);
        reportError(QString::fromStdString(e.what()));
        return;
    }
    setPassRunning(false);
}

// ---------------------------------------------------------------- spelling

void TkbForm::spellCheck(QPlainTextEdit *field, QWidget *page)
{
    const QString text = memoText(field);
    // Text is checked only when it sorts after a single space. Empty text ("" sorts before " ")
    // and text equal to " " are turned away, while "a" (0x61 after 0x20) goes on.
    if (!(QString::compare(text, QStringLiteral(" ")) > 0)) {
        appMessages().show(QStringLiteral("There are no words to perform the spell check on!"));
        return;
    }
    // Switches to the field's page first, so that placeBeside can position the dialog next to a
    // visible field.
    PageControl1->setCurrentWidget(page);
    std::unique_ptr<SpellChecker> SpellPlumecast;
    try {
        // A new checker is built for each call. If its affix, dictionary or user word files cannot
        // be opened, the error is shown and the memo is left unchanged.
        SpellPlumecast = std::make_unique<SpellChecker>(SpellChecker::defaultAffixPath(), SpellChecker::defaultDictionaryPath(),
                                                 ProgramFolder() + QStringLiteral("default.udt"));
    } catch (const std::exception &e) {
        reportError(QString::fromStdString(e.what()));
        return;
    }
    SpellCheckDialog dialog(*SpellPlumecast, text, this);
    dialog.placeBeside(field);
    dialog.exec();
    // The memo is rewritten only when the dialog's text differs from the text it was given.
    if (dialog.text() != text)
        setMemoText(field, dialog.text());
}

void TkbForm::SpeedButton4Click() { spellCheck(edit22, TabSheet1); }
void TkbForm::SpeedButton5Click() { spellCheck(edit1, TabSheet1); }
void TkbForm::ComSpellClick() { spellCheck(ComEdit, TabSheet2); }
void TkbForm::RzToolbarButton2Click() { spellCheck(ComEdit, TabSheet2); }

void TkbForm::thesaurus(QPlainTextEdit *field)
{
    if (!Thesaurus::available()) {
        QString url = ThesaurusUrlDefault;
        try {
            // Any exception from reading the settings store is ignored, and the built-in address
            // is used instead.
            SettingsStore store;
            if (auto v = store.readString(QStringLiteral("\\Software\\BRCT\\KOVAMSO"), QStringLiteral("thesurl")); v && !v->isEmpty())
                url = *v;
        } catch (const std::exception &) {
        }
        const QString crcr = QStringLiteral("\r\r");
        const QString t = QStringLiteral("Thesaurus is not Present!") + crcr
            + QStringLiteral("This feature requires that you download an additional file. The file is 6.5 megabytes in Size and does not ship with the standard distribution. There is no additional cost.")
            + crcr + QStringLiteral("The file can be located at ") + url + crcr
            + QStringLiteral("If you download this file you must save it to: ") + crcr + QStringLiteral("   ") + ProgramFolder() + crcr;
        const QString question = QString::asprintf("%s %s %s?", "Information:", qUtf8Printable(t), "Do you want to download this file now");
        // Any answer other than No opens the address; an error while opening it is reported with
        // the reason.
        if (appMessages().ask(Messages::Kind::Confirmation, question, Messages::Yes | Messages::No) != Messages::No)
            shellOpenUrl(url, [url](const QString &reason) {
                appMessages().error(url + QStringLiteral(" could not be opened.\r\n") + reason);
            });
        return;
    }
    // Returns with no message when the field lacks focus; the toolbar buttons take no focus, so a
    // click from the memo's own group keeps it focused.
    if (!field->hasFocus())
        return;
    // Only the selected text is looked up. With no selection the user is asked to select a word.
    const QString word = field->textCursor().selectedText();
    if (word.isEmpty()) {
        appMessages().information(QStringLiteral("You must select a word to use the Thesaurus"));
        return;
    }
    std::unique_ptr<Thesaurus> kwbf;
    try {
        kwbf = std::make_unique<Thesaurus>(Thesaurus::defaultIndexPath(), Thesaurus::defaultDataPath());
    } catch (const std::exception &e) {
        reportError(QString::fromStdString(e.what()));
        return;
    }
    ThesaurusDialog dialog(*kwbf, word, this);
    // textCursor() returns a copy that still holds the memo's selection, so insertText through it
    // replaces the selected word in the memo.
    if (dialog.exec() == QDialog::Accepted && !dialog.replacement().isEmpty())
        field->textCursor().insertText(dialog.replacement());
}

void TkbForm::SpeedButton17Click() { thesaurus(edit22); }
void TkbForm::SpeedButton18Click() { thesaurus(edit1); }
void TkbForm::comthesClick() { thesaurus(ComEdit); }

// ---------------------------------------------------------------- help and about

void TkbForm::button14Click() { showHelp(HelpFile, 6, this); }
// The context numbers match helpContext's table for the same pages; Contents uses 1241.
void TkbForm::Button12Click() { showHelp(HelpFile, 990, this); }
void TkbForm::SpeedButton9Click() { showHelp(HelpFile, 7, this); }
void TkbForm::Button17Click() { showHelp(HelpFile, 991, this); }
void TkbForm::Contents1Click() { showHelp(HelpFile, 1241, this); }
void TkbForm::HelpforCurrentPage1Click() { showHelp(HelpFile, helpContext(PageControl1->currentIndex()), this); }

void TkbForm::SpeedButton1Click()
{
    // The windows are created on demand. The second check covers creation that still leaves
    // AboutBox null.
    if (!AboutBox)
        createLongLivedWindows();
    if (AboutBox)
        AboutBox->exec();
}

void TkbForm::About1Click() { SpeedButton1Click(); }

bool TkbForm::FormKeyDown(QKeyEvent *event)
{
    // F1 is handled here only when no child widget has focus or the form itself has it. Returning
    // true consumes the key.
    if (event->key() == Qt::Key_F1 && (!focusWidget() || focusWidget() == this)) {
        showHelp(HelpFile, 0, this);
        return true;
    }
    return false;
}

bool TkbForm::FormKeyUp(QKeyEvent *event)
{
    return FormKeyDown(event); // F1 opens the help again on key up
}

void TkbForm::keyPressEvent(QKeyEvent *event)
{
    // Keys not handled by FormKeyDown go on to QDialog's default handling.
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

void TkbForm::keyReleaseEvent(QKeyEvent *event)
{
    if (!FormKeyUp(event))
        QDialog::keyReleaseEvent(event);
}

bool TkbForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only a move to another field of the builder ends a typed value: a pop-up, or another
    // window taking the focus, leaves it half-typed and out of the shared list.
    const auto focusReason = event->type() == QEvent::FocusOut ? static_cast<QFocusEvent *>(event)->reason()
                                                               : Qt::OtherFocusReason;
    // The event is cast to QFocusEvent only after its type has been checked. Each lookup combo
    // then goes to its own Exit handler, which may add the typed text to that combo's list.
    if (event->type() == QEvent::FocusOut && focusReason != Qt::PopupFocusReason
        && focusReason != Qt::ActiveWindowFocusReason) {
        if (watched == edit3)
            edit3Exit();
        else if (watched == Edit6)
            Edit6Exit();
        else if (watched == Edit5)
            Edit5Exit();
        else if (watched == Edit4)
            Edit4Exit();
        else if (watched == Edit7)
            Edit7Exit();
    }
    // qobject_cast gives null for the combos, so only the three memos reach the Enter handling.
    auto *memo = qobject_cast<QPlainTextEdit *>(watched);
    if (memo && (memo == edit22 || memo == edit1 || memo == ComEdit)) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // Enter adds no line break (and does not close the dialog); Ctrl+Enter does.
                if (key->modifiers() & Qt::ControlModifier)
                    memo->insertPlainText(QStringLiteral("\n"));
                // Returning true for Ctrl+Enter as well keeps the memo from adding a break of its
                // own, so exactly one '\n' is inserted.
                return true;
            }
        } else if (event->type() == QEvent::KeyRelease && memo == ComEdit) {
            // Refreshes the Comments counter on key release too.
            ComEditKeyUp();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- closing

void TkbForm::FormClose()
{
    // The reader and the batch are dropped on every close path that gets past the m_passRunning
    // check.
    m_reader.reset();
    BatchFiles.clear();
}

void TkbForm::closeEvent(QCloseEvent *event)
{
    if (m_passRunning) {
        // Ignoring the event keeps the window open until the pass ends.
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

void TkbForm::reject()
{
    // Esc and other reject paths do nothing while a pass runs.
    if (m_passRunning)
        return;
    FormClose();
    QDialog::reject();
}

void TkbForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the form on its screen's available area at each show. For example, on 1920x1040 at
    // (0,0) with a 624x423 form: the screen centre is (959,519), the form's own centre is
    // (311,211), and the form moves to (648,308).
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// ---------------------------------------------------------------- custom grid and schemas

void TkbForm::endCellEdit()
{
    // Ends an edit in progress, keeping what was typed.
    QWidget *editor = QApplication::focusWidget();
    // Walks up from the focused widget to the direct child of the grid's viewport, which is where
    // item editors live. When focus is outside the grid the walk reaches null and nothing happens.
    while (editor && editor->parentWidget() != grid1->viewport())
        editor = editor->parentWidget();
    if (!editor)
        return;
    QAbstractItemDelegate *delegate = grid1->itemDelegate();
    // The value is committed before the editor closes; closing first would discard the typed text.
    Q_EMIT delegate->commitData(editor);
    Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TkbForm::listSchemas()
{
    QStringList names;
    // addItems appends to the list, so callers that refill the combo empty it first, as
    // button38Click and SpeedButton6Click do.
    BuilderSchemas::listSchemas(names);
    // Adding items to an empty combo makes the first one current; keep the text as it was,
    // or the combo names a schema that is not loaded (and Save would overwrite it).
    const QString text = scname->currentText();
    scname->addItems(names);
    scname->setEditText(text);
}

void TkbForm::loadSchema(const QString &name)
{
    const QString pqs = BuilderSchemas::schemaPath(name);
    const QString sbf = BuilderSchemas::fieldTypesPath(name);
    // Each FileError on the first attempt leads to one full retry. Only a failure on the second
    // attempt is reported, and m_loadedSchema changes only on success.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // A name that isSafeFileName rejects is treated like a file that cannot be opened.
            if (!isSafeFileName(name))
                throw FileError(QStringLiteral("Cannot open file ") + pqs);
            GridModel grid = GridTextFile::fromTable(*grid1);
            grid.clearCells();
            // Multi-line values stay whole when the grid shows several lines.
            grid.setMultiLine(CheckBox3->isChecked());
            GridTextFile::loadFromFile(grid, pqs);
            GridTextFile::toTable(grid, *grid1);
            // The field types are cleared first, so a schema without a field types file leaves
            // every value cell with the normal editor.
            cgrid.clearCells();
            if (QFileInfo(sbf).isFile())
                GridTextFile::loadFromFile(cgrid, sbf);
            // toTable can change the row count, so the row heights are applied again to every row.
            applyRowHeights();
            if (CheckBox2->isChecked())
                grid1->resizeColumnsToContents();
            m_loadedSchema = name;
            return;
        } catch (const FileError &e) {
            if (attempt == 1) {
                // The grid still holds the schema loaded before: the combo names it again,
                // or a Save would write its rows under the name that failed.
                scname->setEditText(m_loadedSchema);
                reportError(e.text());
            }
        }
    }
}

void TkbForm::scnameClick()
{
    // Runs only when the user picks an entry from the list, through activated.
    loadSchema(scname->currentText());
}

void TkbForm::button38Click()
{
    const QString name = scname->currentText();
    // An empty name sorts before " " and is refused; a name such as "Docs" sorts after it and goes
    // on.
    if (QString::compare(name, QStringLiteral(" ")) < 0) {
        appMessages().show(QStringLiteral("You must specify a name to save the schema"));
        return;
    }
    // Commits an open cell edit first, so that the saved file holds what was typed.
    endCellEdit();
    GridModel grid = GridTextFile::fromTable(*grid1);
    BuilderSchemas::sweepForSave(grid);
    // The table is resized to the swept model before toTable fills it, so the grid on screen
    // matches what is written.
    grid1->setRowCount(grid.rowCount());
    GridTextFile::toTable(grid, *grid1);
    const QString path = BuilderSchemas::schemaPath(name);
    try {
        if (!isSafeFileName(name))
            throw FileError(QStringLiteral("Cannot create ") + path);
        GridTextFile::saveToFile(grid, path);
    } catch (const FileError &e) {
        reportError(e.text());
        return;
    }
    m_loadedSchema = name;
    // Clearing before listSchemas keeps the new name from appearing twice. listSchemas then leaves
    // the edit text empty, so the name is put back afterwards.
    scname->clear();
    listSchemas();
    scname->setEditText(name);
    appMessages().show(QStringLiteral("Schema: ") + name + QStringLiteral(" Saved successfully"));
}

void TkbForm::SpeedButton6Click()
{
    const QString name = scname->currentText();
    const QString path = BuilderSchemas::schemaPath(name);
    // A file is deleted only when the name passes the check, is non-empty and names an existing
    // file. Otherwise the combo is simply reset.
    const bool safe = isSafeFileName(name) && !name.isEmpty();
    if (safe && QFileInfo(path).isFile()) {
        QString part = name;
        // Keeps the text after the last '/' or '\'. With neither present, lastIndexOf gives -1 and
        // mid(0) keeps the whole name, so "a/b" gives "b" and "b" stays "b".
        part = part.mid(part.lastIndexOf(QRegularExpression(QStringLiteral("[\\\\/]"))) + 1);
        const QString question = QString::asprintf("%s %s %s?", qUtf8Printable(QStringLiteral("Do you really want to delete the schema: ") + part),
                                                   "\r\rThis Cannot be undone!", "  Continue");
        // Only an explicit No cancels the deletion.
        if (appMessages().ask(Messages::Kind::Confirmation, question, Messages::Yes | Messages::No) == Messages::No)
            return;
        // A failed remove is reported only when the file still exists afterwards.
        if (!QFile::remove(path) && QFileInfo::exists(path)) {
            reportError(QStringLiteral("Cannot delete ") + path);
            return;
        }
    }
    scname->clear();
    scname->setEditText(QString());
    listSchemas();
}

void TkbForm::RzToolbarButton23Click()
{
    // Inserts above the current row but never above row 1, so the caption row stays first. With no
    // current row (-1) or row 0 the new row becomes row 1; with row 3 current it becomes row 3 and
    // the old row 3 moves to 4.
    int row = grid1->currentRow();
    if (row < 1)
        row = 1;
    row = qMin(row, grid1->rowCount());
    grid1->insertRow(row);
    grid1->setRowHeight(row, m_defaultRowHeight);
}

void TkbForm::minusbClick()
{
    const int row = grid1->currentRow();
    // Row 0 is never removed, and nothing happens when there is no current row.
    if (row >= 1 && row < grid1->rowCount())
        grid1->removeRow(row);
}

void TkbForm::btnClearCellsClick()
{
    const int row = grid1->currentRow();
    // Needs at least one data row and a current data row.
    if (grid1->rowCount() < 2 || row < 1)
        return;
    // Closes any open editor first, so that it cannot write its old text back over the cleared
    // cell.
    endCellEdit();
    if (QTableWidgetItem *item = grid1->item(row, 1))
        item->setText(QString());
}

void TkbForm::ClearCurrentCell1Click() { btnClearCellsClick(); }

void TkbForm::ClearAllValues1Click()
{
    if (grid1->rowCount() < 2)
        return;
    endCellEdit();
    // Clears every data row's value and keeps the names.
    for (int r = 1; r < grid1->rowCount(); ++r)
        if (QTableWidgetItem *item = grid1->item(r, 1))
            item->setText(QString());
}

void TkbForm::CheckBox2Click()
{
    QHeaderView *header = grid1->horizontalHeader();
    // With Auto Size on, columns fit their content; with it off, they can be resized by hand and
    // the last column fills the remaining width.
    if (CheckBox2->isChecked()) {
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
    } else {
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setStretchLastSection(true);
    }
}

void TkbForm::CheckBox3Click()
{
    // Row height is 30 with Multi-Line on and 21 with it off, and word wrap follows the box.
    m_defaultRowHeight = CheckBox3->isChecked() ? 30 : 21;
    grid1->setWordWrap(CheckBox3->isChecked());
    applyRowHeights();
}

void TkbForm::applyRowHeights()
{
    // Sets the height for rows added later and applies it to every existing row, the caption row
    // included.
    grid1->verticalHeader()->setDefaultSectionSize(m_defaultRowHeight);
    for (int r = 0; r < grid1->rowCount(); ++r)
        grid1->setRowHeight(r, m_defaultRowHeight);
}

void TkbForm::CheckBox4Click()
{
    ProtectName = CheckBox4->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

int TkbForm::grid1GetEditorType(int col, int row, QStringList *values) const
{
    // Only the value column of data rows gets a special editor. The name in column 0 selects it
    // through the field types in cgrid.
    if (col != 1 || row < 1)
        return int(CustomGridDelegate::Editor::Normal);
    const QTableWidgetItem *nameItem = grid1->item(row, 0);
    const QString rawName = nameItem ? nameItem->text() : QString();
    switch (BuilderSchemas::editorFor(cgrid, rawName)) {
    case BuilderSchemas::Editor::DropDown: {
        bool ok = false;
        QStringList list = BuilderSchemas::dropDownValues(rawName, &ok);
        // When the drop-down values cannot be read, the cell falls back to the normal editor.
        // values may be null, in which case the list is not handed back.
        if (!ok)
            return int(CustomGridDelegate::Editor::Normal);
        if (values)
            *values = list;
        return int(CustomGridDelegate::Editor::DropDown);
    }
    case BuilderSchemas::Editor::Date:
        return int(CustomGridDelegate::Editor::Date);
    case BuilderSchemas::Editor::Normal:
        break;
    }
    return int(CustomGridDelegate::Editor::Normal);
}

bool TkbForm::grid1CanEditCell(int col, int row) const
{
    if (row < 1)
        return false; // the caption row is fixed
    // Values are always editable, and names are editable unless ProtectName is "1".
    return !(ProtectName == QLatin1String("1") && col == 0);
}

// ---------------------------------------------------------------- settings, defaults and vocabularies

void TkbForm::GetDefaults()
{
    const BuilderOptions o = BuilderSettings::read(appSettings());
    LookupListAppend = o.lookupListAppend;
    // autoSize is applied only when the stored options hold it; otherwise the box keeps its state.
    if (o.autoSize) {
        CheckBox2->setChecked(*o.autoSize);
        if (*o.autoSize)
            grid1->resizeColumnsToContents();
    }
    // When the stored multiLine is true and the box is unchecked, setChecked fires CheckBox3Click,
    // which sets 30. The lines below then override that with 28 and apply it to every row.
    CheckBox3->setChecked(o.multiLine);
    if (o.multiLine) {
        m_defaultRowHeight = 28;
        applyRowHeights();
    }
    rblank->setChecked(o.removeBlank);
    CheckBox4->setChecked(o.protectName);
    ProtectName = o.protectName ? QStringLiteral("1") : QStringLiteral("0");
    // The text is set before the load. If loading fails, loadSchema puts m_loadedSchema back into
    // the combo.
    if (o.schema) {
        scname->setEditText(*o.schema);
        loadSchema(*o.schema);
    }
    CurrentVocabulary = o.currentVocabulary;
}

void TkbForm::SetDefaults()
{
    BuilderOptionsState s;
    s.autoSize = CheckBox2->isChecked();
    s.multiLine = CheckBox3->isChecked();
    s.removeBlank = rblank->isChecked();
    s.protectName = CheckBox4->isChecked();
    // The combo's text is saved even when no schema of that name was loaded.
    s.schemaText = scname->currentText();
    s.currentVocabulary = CurrentVocabulary;
    s.lookupListAppend = LookupListAppend;
    BuilderSettings::write(appSettings(), s);
}

void TkbForm::loadLookupLists() { m_lookups.loadAll(appMessages()); }

namespace {
SummaryFieldWidgets summaryFields(const TkbForm &f)
{
    // Aggregate braces are positional, so this order must match the member order of
    // SummaryFieldWidgets.
    return {f.Edit2, f.edit3, f.subj, f.Edit6, f.Edit5, f.ComEdit, f.Edit4, f.Edit7, f.Edit8};
}
} // namespace

void TkbForm::Button16Click() { BuilderDefaults::loadStep1(edit22, edit1); }

void TkbForm::Button18Click() { BuilderDefaults::writeStep1(edit22, edit1, appMessages()); }

void TkbForm::ldefoptClick() { BuilderDefaults::loadStep2(summaryFields(*this), appMessages()); }

void TkbForm::wdefoptClick() { BuilderDefaults::writeStep2(summaryFields(*this), appMessages()); }

void TkbForm::btnEditLListsClick()
{
    {
        // The editor lives in its own scope and is destroyed before the lists are reloaded, so the
        // combos show the edited lists.
        TSrchFrm SrchFrm(this);
        SrchFrm.exec();
    }
    loadLookupLists();
}

// LookupListAppend, read by GetDefaults and saved by SetDefaults, is passed to every add.
void TkbForm::edit3Exit() { m_lookups.addTypedValue(LookupLists::Category, LookupListAppend); }
void TkbForm::Edit6Exit() { m_lookups.addTypedValue(LookupLists::Company, LookupListAppend); }
void TkbForm::Edit5Exit() { m_lookups.addTypedValue(LookupLists::Author, LookupListAppend); }
void TkbForm::Edit4Exit() { m_lookups.addTypedValue(LookupLists::Copyright, LookupListAppend); }
void TkbForm::Edit7Exit() { m_lookups.addTypedValue(LookupLists::Language, LookupListAppend); }

void TkbForm::Button2Click()
{
    // The subject tree dialog receives the Subject field itself.
    Tsubjtree subjtree(subj, this);
    subjtree.exec();
}

void TkbForm::stmsClick()
{
    Tstm manager(this);
    manager.exec();
}

void TkbForm::CustomFieldEditor1Click()
{
    // Nothing happens while Sbld is null.
    if (!Sbld)
        return;
    Sbld->exec();
    // The field types of the schema in use may have changed.
    const QString name = scname->currentText();
    // Retries once like loadSchema and reports only a second failure. cgrid is cleared first, so a
    // rejected name or a missing field types file leaves it empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            cgrid.clearCells();
            const QString sbf = BuilderSchemas::fieldTypesPath(name);
            if (isSafeFileName(name) && QFileInfo(sbf).isFile())
                GridTextFile::loadFromFile(cgrid, sbf);
            return;
        } catch (const FileError &e) {
            if (attempt == 1)
                reportError(e.text());
        }
    }
}
