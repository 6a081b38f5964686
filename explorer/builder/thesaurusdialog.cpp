/*
 * Shows thesaurus meanings and synonyms for a word and lets the user pick a replacement. lookUp
 * fills the meanings list and keeps one cleaned synonym list per meaning in m_synonymLists.
 * Selecting a meaning calls showSynonyms with its row, and selecting a synonym copies it into the
 * Replace with box. Look Up and a double click on a synonym start a new lookup; Replace accepts
 * the dialog, after which replacement() returns the box text.
 */
#include "explorer/builder/thesaurusdialog.h"

#include "platform/spelling.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

ThesaurusDialog::ThesaurusDialog(const Thesaurus &thesaurus, const QString &word, QWidget *parent)
    : QDialog(parent)
    , m_thesaurus(thesaurus)
{
    setWindowTitle(QStringLiteral("Thesaurus Lookup:"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *grid = new QGridLayout(this);
    m_lookedUp = new QLabel;
    grid->addWidget(m_lookedUp, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Meanings:")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Synonyms:")), 1, 1);
    m_meanings = new QListWidget;
    m_synonyms = new QListWidget;
    grid->addWidget(m_meanings, 2, 0);
    grid->addWidget(m_synonyms, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Replace with:")), 3, 0, 1, 2);
    m_replaceWith = new QLineEdit;
    grid->addWidget(m_replaceWith, 4, 0, 1, 2);

    auto *box = new QDialogButtonBox;
    QPushButton *replace = box->addButton(QStringLiteral("&Replace"), QDialogButtonBox::AcceptRole);
    QPushButton *lookUpButton = box->addButton(QStringLiteral("&Look Up"), QDialogButtonBox::ActionRole);
    box->addButton(QDialogButtonBox::Cancel);
    replace->setDefault(true);
    grid->addWidget(box, 5, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Look Up searches whatever the Replace with box holds, so a typed word can be looked up.
    connect(lookUpButton, &QPushButton::clicked, this, [this] { lookUp(m_replaceWith->text()); });
    connect(m_meanings, &QListWidget::currentRowChanged, this, &ThesaurusDialog::showSynonyms);
    connect(m_synonyms, &QListWidget::currentTextChanged, this, [this](const QString &s) {
        // Clearing the synonym list can report an empty current text; this check keeps the box
        // from being blanked then.
        if (!s.isEmpty())
            m_replaceWith->setText(s);
    });
    connect(m_synonyms, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { lookUp(item->text()); });

    lookUp(word);
    // Set after lookUp, so the box starts with the word that was looked up.
    m_replaceWith->setText(word);
}

void ThesaurusDialog::lookUp(const QString &word)
{
    m_meanings->clear();
    m_synonyms->clear();
    // The synonym lists are cleared together with the meanings so that meaning rows and list
    // indices stay aligned.
    m_synonymLists.clear();
    const QList<Thesaurus::Meaning> meanings = m_thesaurus.lookup(word);
    m_lookedUp->setText(meanings.isEmpty() ? QStringLiteral("No synonyms found for: ") + word
                                           : QStringLiteral("Looked up: ") + word);
    for (const Thesaurus::Meaning &m : meanings) {
        // "(noun)|home|house" shows as "(noun) home".
        QStringList parts = m.definition.split(QLatin1Char('|'));
        m_meanings->addItem(parts.join(QLatin1Char(' ')));
        QStringList syns;
        for (const QString &s : m.synonyms) {
            QString clean = s;
            // The tags are cut before the duplicate check, so "house (similar term)" and "house"
            // become a single entry.
            clean.remove(QStringLiteral(" (generic term)"));
            clean.remove(QStringLiteral(" (similar term)"));
            clean.remove(QStringLiteral(" (related term)"));
            clean.remove(QStringLiteral(" (antonym)"));
            if (!clean.isEmpty() && !syns.contains(clean))
                syns << clean;
        }
        m_synonymLists << syns;
    }
    if (!meanings.isEmpty())
        m_meanings->setCurrentRow(0);
}

void ThesaurusDialog::showSynonyms(int meaning)
{
    m_synonyms->clear();
    // The range check covers row -1, which is reported when the meanings list has no current row.
    if (meaning >= 0 && meaning < m_synonymLists.size())
        m_synonyms->addItems(m_synonymLists.at(meaning));
}

QString ThesaurusDialog::replacement() const
{
    return m_replaceWith->text();
}
