/*
 * Turns a FileChoice into a configured QFileDialog and runs it modally, converting the stored
 * filter with qtFilter first. The chosen paths come back with native separators, or as an empty
 * list when the dialog is not accepted.
 */
#include "explorer/common/filechoice.h"

#include <QDir>
#include <QFileDialog>

QString FileChoice::qtFilter(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in name/patterns pairs, and a trailing name with no patterns is dropped. For
    // example, "Text|*.txt|All|*.*" becomes "Text (*.txt *.TXT);;All (*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts.at(i);
        // "Results List *.rls" and "HTML Files (*.html;*.htm)" already name their patterns.
        if (name.endsWith(QLatin1Char(')')) && name.contains(QStringLiteral(" (")))
            name.truncate(name.lastIndexOf(QStringLiteral(" (")));
        QStringList patterns;
        for (const QString &p : parts.at(i + 1).split(QLatin1Char(';')))
            patterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        // Extensions match without regard to case.
        QStringList upper;
        for (const QString &p : patterns)
            if (p != QLatin1String("*") && p.toUpper() != p)
                upper << p.toUpper();
        filters << name + QStringLiteral(" (") + (patterns + upper).join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QStringList FileChoice::run(QWidget *parent, const FileChoice &choice)
{
    QFileDialog dialog(parent, choice.title, choice.folder);
    dialog.setObjectName(choice.objectName);
    if (!choice.filter.isEmpty())
        dialog.setNameFilter(qtFilter(choice.filter));
    dialog.setDefaultSuffix(choice.defaultSuffix);
    dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Directory mode wins over save, and save wins over multiple; mustExist is read only for a
    // single-file open.
    if (choice.directory) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else if (choice.save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (choice.multiple)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(choice.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!choice.fileName.isEmpty())
        dialog.selectFile(choice.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList paths;
    for (const QString &p : dialog.selectedFiles())
        paths << QDir::toNativeSeparators(p);
    return paths;
}
