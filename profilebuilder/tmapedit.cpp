/*
 * The profile builder's main window. It holds a ProfileGrid as its central widget, a status label,
 * and a toolbar and menus whose actions call the slots below. New and Open load a file into a
 * GridModel taken from the grid and then always put that model back into the grid. Save commits
 * any open edit, asks for a path, saves, and shows the swept model. The file dialogs are called
 * through replaceable std::function choosers. FormCreate sets the program folder and help file at
 * the end of the constructor, before any slot can use them.
 */
#include "profilebuilder/tmapedit.h"

#include "explorer/shared/gridmodel.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "profilebuilder/profilefile.h"
#include "profilebuilder/profilegrid.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {
const char *const AppCaption = "Profile Builder";
constexpr int HelpContext = 2999;
} // namespace

Tmapedit::Tmapedit(QWidget *parent) : QMainWindow(parent), grid1(new ProfileGrid(this)), m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("mapedit"));
    setWindowTitle(QString::fromLatin1(AppCaption));
    resize(607, 424);
    grid1->setObjectName(QStringLiteral("grid1"));
    setCentralWidget(grid1);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(m_status, 1);
    buildMenusAndToolbar();
    m_openChooser = [this](const QString &caption, const QString &folder) {
        return chooseWithDialog(this, false, caption, folder);
    };
    m_saveChooser = [this](const QString &caption, const QString &folder) {
        return chooseWithDialog(this, true, caption, folder);
    };
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

void Tmapedit::FormCreate()
{
    m_programFolder = ProgramFolder();
    m_helpFile = QStringLiteral("pqfpage.HLP");
}

void Tmapedit::buildMenusAndToolbar()
{
    // slot is a generic parameter so that any Tmapedit member function can be passed to connect.
    auto action = [this](const QString &text, const QString &hint, QStyle::StandardPixmap icon, auto slot) {
        auto *a = new QAction(style()->standardIcon(icon), text, this);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };

    QToolBar *bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("RzToolbar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addAction(action(QStringLiteral("New"), QStringLiteral("New Profile"), QStyle::SP_FileIcon,
                          &Tmapedit::RzToolbarButton3Click));
    bar->addAction(action(QStringLiteral("Open"), QStringLiteral("Open Profile"), QStyle::SP_DialogOpenButton,
                          &Tmapedit::RzToolbarButton4Click));
    bar->addAction(action(QStringLiteral("Save"), QStringLiteral("Save current Profile"),
                          QStyle::SP_DialogSaveButton, &Tmapedit::RzToolbarButton16Click));
    bar->addSeparator();
    bar->addAction(action(QStringLiteral("Add Row"), QStringLiteral("Add Row"), QStyle::SP_ArrowDown,
                          &Tmapedit::RzToolbarButton23Click));
    bar->addAction(action(QStringLiteral("Del Row"), QStringLiteral("Delete Row"), QStyle::SP_TrashIcon,
                          &Tmapedit::minusbClick));
    bar->addSeparator();
    bar->addAction(action(QStringLiteral("Exit"), QStringLiteral("Exit the Profile Builder"),
                          QStyle::SP_DialogCloseButton, &Tmapedit::RzToolbarButton1Click));
    QAction *help = action(QStringLiteral("Help"), QStringLiteral("Help"), QStyle::SP_DialogHelpButton,
                           &Tmapedit::RzToolbarButton2Click);
    help->setShortcut(QKeySequence::HelpContents);
    // F1 works anywhere in the window, not just when the toolbar has focus.
    help->setShortcutContext(Qt::WindowShortcut);
    bar->addAction(help);

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("New"), this, &Tmapedit::RzToolbarButton3Click);
    file->addSeparator();
    file->addAction(QStringLiteral("Open Profile ..."), this, &Tmapedit::RzToolbarButton4Click);
    file->addAction(QStringLiteral("Save Profile ..."), this, &Tmapedit::RzToolbarButton16Click);
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"), this, &Tmapedit::Eit1Click);
    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("Help"));
    helpMenu->addAction(QStringLiteral("Using the Profile Builder"), this, &Tmapedit::UsingtheProfileBuilder1Click);
    helpMenu->addAction(QStringLiteral("About ..."), this, &Tmapedit::About1Click);
}

QString Tmapedit::statusText() const
{
    return m_status->text();
}

void Tmapedit::setStatus(const QString &text)
{
    m_status->setText(text);
}

QString Tmapedit::chooseWithDialog(QWidget *parent, bool save, const QString &caption, const QString &folder)
{
    QFileDialog dialog(parent, caption, folder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Brindlecote Profile (*.mdpf *.MDPF)"));
    // The dialog adds "mdpf" to a name typed without a suffix. The filter lists both letter cases
    // so files in either case are shown.
    dialog.setDefaultSuffix(QStringLiteral("mdpf"));
    // A cancelled dialog, or one with no file chosen, returns an empty string, which every caller
    // treats as "do nothing".
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

void Tmapedit::RzToolbarButton3Click()
{
    GridModel model = grid1->toModel();
    const bool loaded = ProfileFile::load(model, ProfileFile::templatePath(m_programFolder), appMessages());
    // setModel runs even after a failed load, so the grid shows whatever load left in the model
    // rather than the old profile.
    grid1->setModel(model);
    // A failed load has said so in its error box; the status does not claim otherwise.
    if (loaded)
        setStatus(QStringLiteral("Opened new profile for editing"));
}

void Tmapedit::RzToolbarButton4Click()
{
    // The extension is added here as well, because a chooser set through setOpenChooser may return
    // a name without one.
    const QString path = ProfileFile::withProfileExtension(
        m_openChooser(QStringLiteral("Open a  Profile"), ProfileFile::profilesFolder(m_programFolder)));
    if (path.isEmpty())
        return;
    GridModel model = grid1->toModel();
    const bool loaded = ProfileFile::load(model, path, appMessages());
    grid1->setModel(model);
    if (!loaded)
        return;
    setStatus(QStringLiteral("Opened ") + path);
    // The title and status change only after a successful load.
    setWindowTitle(QString::fromLatin1(AppCaption) + QStringLiteral(" - ") + path);
}

void Tmapedit::RzToolbarButton16Click()
{
    // The toolbar takes no focus, so a cell still being typed into is committed here.
    grid1->commitEdit();
    // A profile with only its caption row has nothing to save, so no dialog is shown.
    if (grid1->rowCount() + 1 <= 1)
        return;
    const QString path = ProfileFile::withProfileExtension(
        m_saveChooser(QStringLiteral("Save Profile"), ProfileFile::profilesFolder(m_programFolder)));
    if (path.isEmpty())
        return;
    GridModel model = grid1->toModel();
    const bool saved = ProfileFile::save(model, path, appMessages());
    // The swept model is shown again, so blank rows removed by the save also disappear from the
    // grid, even when the write failed.
    grid1->setModel(model);
    if (saved)
        setStatus(QStringLiteral("Saved ") + path);
}

void Tmapedit::RzToolbarButton23Click()
{
    grid1->commitEdit();
    // The new row goes at the current row's position, pushing that row down, or at the top when
    // there is no current row. The Insert key, by contrast, adds a row below the current one.
    grid1->insertDataRow(grid1->currentProfileRow() - 1);
}

void Tmapedit::minusbClick()
{
    grid1->commitEdit();
    // The profile's row count includes the caption row, which is never removed.
    if (grid1->rowCount() + 1 > 1)
        grid1->removeRow(qMin(grid1->currentProfileRow() - 1, grid1->rowCount() - 1));
}

void Tmapedit::RzToolbarButton1Click()
{
    close();
}

void Tmapedit::Eit1Click()
{
    close();
}

void Tmapedit::RzToolbarButton2Click()
{
    // Both help commands open the same help file at the same context.
    showHelp(m_helpFile, HelpContext, this);
}

void Tmapedit::UsingtheProfileBuilder1Click()
{
    showHelp(m_helpFile, HelpContext, this);
}

void Tmapedit::About1Click()
{
    appMessages().information(QStringLiteral("Brindlecote Profile Builder"));
}
