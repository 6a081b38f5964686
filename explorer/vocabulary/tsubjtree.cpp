/*
 * Shows one vocabulary's subject tree and copies the path of a chosen term into the caller's
 * subject field. The constructor lists the .bstf files of the lists folder in the combo box, shows
 * CurrentVocabulary and loads it, and each later edit of the combo text reloads the tree through
 * loadVocabulary. A double-click puts the item's path into Edit1; Add appends Edit1 to the target
 * field and Replace overwrites it. Closing runs through done, which stores the combo text in
 * CurrentVocabulary for the next opening.
 */
#include "explorer/vocabulary/tsubjtree.h"

#include "explorer/shared/buildersettings.h"
#include "explorer/shared/listfiles.h"
#include "explorer/vocabulary/subjecttreefile.h"
#include "explorer/shared/vocabularyfiles.h"
#include "platform/help.h"
#include "platform/messages.h"
#include "platform/textfile.h"
#include "platform/windowsizes.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

// m_subj may be null; AddClick and ReplaceClick then leave the field alone.
Tsubjtree::Tsubjtree(QLineEdit *subj, QWidget *parent) : QDialog(parent), m_subj(subj)
{
    setWindowTitle(QStringLiteral("Subject Selector"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));

    auto *group = new QGroupBox(QStringLiteral(" Vocabulary "), this);
    ComboBox1 = new QComboBox(group);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // With NoInsert, typing a name loads that vocabulary without adding it to the list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    auto *gl = new QHBoxLayout(group);
    gl->addWidget(ComboBox1);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // A double-click is not an edit trigger, so it stays free for choosing a term.
    TreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);

    auto *bar = new QToolBar(this);
    const struct {
        const char *text, *hint;
        void (Tsubjtree::*slot)();
    } buttons[] = {
        {"Add", "Add to existing value", &Tsubjtree::AddClick},
        {"Replace", "Replace current value with new value", &Tsubjtree::ReplaceClick},
        {"Close", "Close", nullptr},
        {"Exit", "Exit", nullptr},
        {"Help", "Help", &Tsubjtree::HelpClick},
    };
    for (const auto &b : buttons) {
        QAction *a = bar->addAction(QString::fromLatin1(b.text));
        a->setObjectName(QString::fromLatin1(b.text));
        a->setToolTip(QString::fromLatin1(b.hint));
        // Close and Exit have no slot of their own: both reject, which still reaches done and
        // stores the vocabulary name.
        if (b.slot)
            connect(a, &QAction::triggered, this, b.slot);
        else
            connect(a, &QAction::triggered, this, &QDialog::reject);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->addWidget(Edit1);
    layout->addWidget(group);
    layout->addWidget(TreeView1, 1);
    layout->addWidget(bar);
    setFirstFixedSize(this, QSize(285, 297));

    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { TreeView1DblClick(); });

    // Start: clear the tree, list the vocabularies, show the last one used.
    TreeView1->clear();
    QStringList names;
    ListFilesByExtension(ProgramFolderLists(), QStringLiteral("bstf"), names);
    ComboBox1->addItems(names);
    // Index -1 followed by setEditText shows the stored name even when no listed file matches it.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(CurrentVocabulary);
    loadVocabulary(ComboBox1->currentText());
    // The change signal is connected only after the first load, so the setEditText above does not
    // load the tree a second time.
    connect(ComboBox1, &QComboBox::editTextChanged, this, &Tsubjtree::ComboBox1Change);
}

QString Tsubjtree::ProgramFolderLists()
{
    QString folder = VocabularyFiles::listsFolder();
    // A folder text that ends in a separator loses that last character.
    folder.chop(1); // the listing names the folder without its final separator
    return folder;
}

void Tsubjtree::loadVocabulary(const QString &name)
{
    TreeView1->clear();
    // An unsafe name leaves the tree empty and is reported before any path is built from it.
    if (!isSafeFileName(name)) {
        appMessages().error(VocabularyFiles::unsafeNameText(name));
        return;
    }
    const QString path = VocabularyFiles::subjectTreePath(name);
    SubjectTree tree;
    try {
        tree = SubjectTreeFile::load(path);
    } catch (const FileError &e) {
        appMessages().error(e.text());
        return;
    }
    // The roots are shown before the error check, so a file that is only partly read still shows
    // what was returned, followed by the error.
    SubjectTreeFile::toTreeWidget(tree.roots, *TreeView1);
    if (!tree.ok())
        appMessages().error(tree.error);
}

void Tsubjtree::ComboBox1Change() { loadVocabulary(ComboBox1->currentText()); }

void Tsubjtree::TreeView1DblClick()
{
    QTreeWidgetItem *item = TreeView1->currentItem();
    // This uses the current item, not the clicked one; with no current item Edit1 is cleared.
    Edit1->setText(item ? SubjectTreeFile::pathOf(item, PathSeparator) : QString());
}

void Tsubjtree::AddClick()
{
    if (!m_subj)
        return;
    // Example: field "Animals" with Edit1 "Plants" gives "Animals,Plants"; an empty field takes
    // Edit1 alone, so the text never starts with a comma.
    if (!m_subj->text().isEmpty())
        m_subj->setText(m_subj->text() + QLatin1Char(',') + Edit1->text());
    else
        m_subj->setText(Edit1->text());
}

void Tsubjtree::ReplaceClick()
{
    if (m_subj)
        m_subj->setText(Edit1->text());
    // Replace closes with accept even without a field, while Add keeps the dialog open.
    accept();
}

void Tsubjtree::HelpClick() { showHelp(QStringLiteral("fscout.hlp"), 2002, this); }

void Tsubjtree::done(int result)
{
    // The name is stored before the base class closes the dialog.
    CurrentVocabulary = ComboBox1->currentText();
    QDialog::done(result);
}
