/*
 * Lets the user pick which packaged documents to extract and where to put them. Each entry given
 * to addEntry becomes a checkable row that keeps its full entry text behind its caption, and
 * checkedEntries returns the ticked entries in list order. The Ok button checks the folder typed
 * in the extract field and creates it if needed. It also refuses the program folder when documents
 * would land directly in it, and only then does the dialog accept. The browse button goes through
 * the replaceable chooseFolder pointer, and help opens from its button or from F1.
 */
#include "explorer/packages/tunpakdlg.h"

#include "explorer/packages/packagetarget.h"
#include "explorer/shared/texttokens.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/windowsizes.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString folderDialog(QWidget *parent, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Select a Folder"), start);
}

// The identifier's folder part with its last backslash, as C:\ for a document in a drive's root.
QString folderPart(const QString &identifier)
{
    const QString name = PackageTarget::fileNameOf(identifier);
    return identifier.left(identifier.size() - name.size());
}

} // namespace

// Points at the real folder dialog by default. A replacement must return an empty text for a
// cancelled choice, which RzToolbarButton1Click treats as no change.
QString (*Tunpakdlg::chooseFolder)(QWidget *, const QString &) = folderDialog;

// Every widget is parented to the dialog or to one of its group boxes, so Qt deletes them all with
// the dialog.
Tunpakdlg::Tunpakdlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName("unpakdlg");
    setWindowTitle("Select which files to extract from package");

    GroupBox2 = new QGroupBox(" Selected filenames will be extracted ", this);
    GroupBox2->setObjectName("GroupBox2");
    ListView1 = new QTreeWidget(GroupBox2);
    ListView1->setObjectName("ListView1");
    ListView1->setColumnCount(1);
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->header()->setSectionsClickable(false);
    ListView1->header()->setSectionResizeMode(QHeaderView::Stretch);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The single header caption goes through setColumnCaption, so callers can replace it later in
    // the same way.
    setColumnCaption(QStringLiteral("Files Available for Extract"));

    PopupMenu1 = new QMenu(this);
    Selectall1 = PopupMenu1->addAction("Select all");
    UnSelectall1 = PopupMenu1->addAction("Un-Select all");
    // The separator and the Specify file name action are created but hidden, and nothing is
    // connected to the latter here. Only the two selection actions show in the context menu.
    N1 = PopupMenu1->addSeparator();
    N1->setVisible(false);
    Specifyfilename1 = PopupMenu1->addAction("Specify file name...");
    Specifyfilename1->setVisible(false);
    connect(Selectall1, &QAction::triggered, this, [this] { selectAll(true); });
    connect(UnSelectall1, &QAction::triggered, this, [this] { selectAll(false); });
    // customContextMenuRequested reports the point in viewport coordinates, so it is mapped from
    // the viewport before the menu pops up there.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });

    Button5 = new QPushButton("Select &All", GroupBox2);
    Button5->setObjectName("Button5");
    Button5->setToolTip("Select all files to extract");
    Button4 = new QPushButton("Select &None", GroupBox2);
    Button4->setObjectName("Button4");
    Button4->setToolTip("Select no files to extract");
    connect(Button5, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(Button4, &QPushButton::clicked, this, [this] { selectAll(false); });
    auto *listButtons = new QHBoxLayout;
    listButtons->addWidget(Button5);
    listButtons->addWidget(Button4);
    listButtons->addStretch();
    auto *listLayout = new QVBoxLayout(GroupBox2);
    listLayout->addWidget(ListView1, 1);
    listLayout->addLayout(listButtons);

    // Showing the dialog and using folder names start ticked. Saving the folder as default and
    // opening in the editor start unticked.
    CheckBox1 = new QCheckBox("Show this dialog when extracting files.", this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox("Save directory as default.", this);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox5 = new QCheckBox("Use folder names when extracting.", this);
    CheckBox5->setObjectName("CheckBox5");
    CheckBox5->setChecked(true);
    CheckBox3 = new QCheckBox("Open in file editor on extract", this);
    CheckBox3->setObjectName("CheckBox3");

    GroupBox1 = new QGroupBox(" Extract Directory ", this);
    GroupBox1->setObjectName("GroupBox1");
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName("Edit1");
    RzToolbarButton1 = new QToolButton(GroupBox1);
    RzToolbarButton1->setObjectName("RzToolbarButton1");
    RzToolbarButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    connect(RzToolbarButton1, &QToolButton::clicked, this, &Tunpakdlg::RzToolbarButton1Click);
    auto *folderLayout = new QHBoxLayout(GroupBox1);
    folderLayout->addWidget(Edit1, 1);
    folderLayout->addWidget(RzToolbarButton1);

    Button1 = new QPushButton("&Ok", this);
    Button1->setObjectName("Button1");
    Button1->setToolTip("Select and close");
    Button1->setDefault(true);
    Button2 = new QPushButton("&Cancel", this);
    Button2->setObjectName("Button2");
    Button2->setToolTip("Cancel selection");
    Button3 = new QPushButton("&Help", this);
    Button3->setObjectName("Button3");
    Button3->setToolTip("Help with file extraction");
    connect(Button1, &QPushButton::clicked, this, &Tunpakdlg::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &Tunpakdlg::Button3Click);

    auto *options = new QVBoxLayout;
    for (QCheckBox *box : {CheckBox1, CheckBox2, CheckBox5, CheckBox3})
        options->addWidget(box);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addLayout(options, 1);
    middle->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox2, 1);
    layout->addLayout(middle);
    layout->addWidget(GroupBox1);
    // The first size is set before centring, because the move below is computed from rect() at
    // that size.
    setFirstSize(this, QSize(409, 313), QSize(409, 313));
    ListView1->clear();
    // With no primary screen the dialog keeps the position Qt gives it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Tunpakdlg::setColumnCaption(const QString &caption)
{
    ListView1->setHeaderLabels({caption});
}

void Tunpakdlg::addEntry(const QString &entry)
{
    auto *item = new QTreeWidgetItem(ListView1, {entry.section(QLatin1Char('|'), 0, 0)});
    item->setData(0, Qt::UserRole, entry);
    // Rows cannot be edited and start ticked, so a fresh list extracts everything unless the user
    // unticks rows.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Checked);
}

// Reads only the check state of each top-level row. Rows that are merely selected, not ticked, are
// not returned.
QStringList Tunpakdlg::checkedEntries() const
{
    QStringList entries;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            entries << item->data(0, Qt::UserRole).toString();
    }
    return entries;
}

// Changes the tick of every row and leaves the row selection as it is.
void Tunpakdlg::selectAll(bool ticked)
{
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView1->topLevelItem(i)->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

void Tunpakdlg::Button1Click()
{
    const QString folder = Edit1->text();
    // Creates the folder, parents included, when it does not exist, and the second isDir confirms
    // that the result is a folder. On either failure the error is shown and the dialog stays open
    // for another path.
    if (!QFileInfo(folder).isDir() && (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())) {
        appMessages().error(QStringLiteral("Extraction directory failure.\nThe directory : ") + folder +
                            QStringLiteral(" does not exist and could not be created.\nPlease make sure that the path "
                                           "is valid and that you have permissions to create directories in the "
                                           "specified location."));
        return;
    }
    // The field is rewritten through AppendBackslash before the comparison with the program folder
    // below.
    Edit1->setText(AppendBackslash(Edit1->text()));
    // Documents land directly in the folder without folder names, or when one lies in a drive's root.
    bool direct = !CheckBox5->isChecked();
    for (const QString &entry : checkedEntries()) {
        if (folderPart(entry.section(QLatin1Char('|'), 0, 0)).size() == 3)
            direct = true;
    }
    // Both paths pass through cleanPath and are lowered, so differences of case do not matter. The
    // program folder is refused only when some document would land directly in it.
    if (direct && QDir::cleanPath(Edit1->text()).toLower() == QDir::cleanPath(ProgramFolder()).toLower()) {
        appMessages().error(QStringLiteral("Extraction directory failure.\nThe Crateloomer system directory : ") +
                            Edit1->text() + QStringLiteral(" cannot be used as the extract path."));
        return;
    }
    accept();
}

void Tunpakdlg::RzToolbarButton1Click()
{
    // The current field text seeds the dialog, and an empty result, as from cancelling, leaves the
    // field untouched.
    const QString chosen = chooseFolder(this, Edit1->text());
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}

void Tunpakdlg::Button3Click()
{
    // Opens the help file at a fixed topic with the dialog as parent. F1 reaches the same call.
    showHelp(QStringLiteral("fscout.hlp"), 7012, this);
}

void Tunpakdlg::keyPressEvent(QKeyEvent *event)
{
    // F1 is consumed here and never reaches the base class. Every other key goes to QDialog, so
    // Escape still cancels and Return triggers the default Ok button.
    if (event->key() == Qt::Key_F1) {
        Button3Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
