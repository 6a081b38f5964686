/*
 * Puts the package procedures' questions and progress on screen. chooseEntries fills a Tunpakdlg
 * from the request and reads the choices back, and askPassword asks through Tpass in entry-only
 * mode. Both dialogs are modal children of the owner given to the constructor, and a cancelled
 * dialog yields an empty optional. The log and its window belong to the global Form1.
 */
#include "explorer/packages/qtpackagehostui.h"

#include "explorer/packages/tform1.h"
#include "explorer/packages/tpass.h"
#include "explorer/packages/tunpakdlg.h"
#include "explorer/window/startup.h"
#include "platform/shellopen.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMimeDatabase>

QtPackageHostUi::QtPackageHostUi(QWidget *owner) : m_owner(owner)
{
    createLongLivedWindows();
}

std::optional<PackageHostUi::Selection> QtPackageHostUi::chooseEntries(const Request &request)
{
    Tunpakdlg dialog(m_owner);
    const QString count = QString::number(request.entries.size());
    if (request.opening) {
        dialog.setWindowTitle(QStringLiteral("Select which files to open from package"));
        dialog.GroupBox2->setTitle(QStringLiteral(" Selected filenames will be opened "));
        dialog.CheckBox1->setText(QStringLiteral("Show this dialog when extracting/opening files."));
        dialog.setColumnCaption(count + QStringLiteral(" Files Available for Open"));
        dialog.CheckBox3->setChecked(true);
    } else {
        dialog.setColumnCaption(count + QStringLiteral(" Files Available for Extract"));
        dialog.CheckBox3->setChecked(false);
    }
    dialog.GroupBox1->hide();
    dialog.CheckBox2->hide();
    // CheckBox3 only shows whether the files are being opened or extracted, as set above, so the
    // user cannot change it.
    dialog.CheckBox3->setEnabled(false);
    dialog.CheckBox5->setChecked(request.folderNames);
    for (const QString &entry : request.entries)
        dialog.addEntry(entry);
    dialog.Edit1->setText(request.folder);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    Selection selection;
    selection.entries = dialog.checkedEntries();
    selection.folder = dialog.Edit1->text();
    selection.saveFolder = dialog.CheckBox2->isChecked();
    selection.showDialog = dialog.CheckBox1->isChecked();
    selection.folderNames = dialog.CheckBox5->isChecked();
    return selection;
}

std::optional<QString> QtPackageHostUi::askPassword()
{
    Tpass pass(m_owner);
    // 1 hides the confirmation field, so whatever was typed in Edit1 is returned without a second
    // entry.
    pass.EntryOnly = 1;
    if (pass.exec() != QDialog::Accepted)
        return std::nullopt;
    return pass.Edit1->text();
}

PackageLog &QtPackageHostUi::log()
{
    return Form1->log();
}

void QtPackageHostUi::showLog()
{
    Form1->show();
    Form1->raise();
}

void QtPackageHostUi::setBusy(bool busy)
{
    // QApplication keeps override cursors on a stack, so each setBusy(true) needs one
    // setBusy(false) to bring the normal cursor back.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtPackageHostUi::processEvents()
{
    QApplication::processEvents();
}

bool QtPackageHostUi::openDocument(const QString &path, QString &program)
{
    // program is filled before the open is tried, so a caller can still name the program in its
    // message when shellOpenFile fails.
    program = QStringLiteral("the desktop's program for ") + QMimeDatabase().mimeTypeForFile(path).name();
    return shellOpenFile(path);
}
