#pragma once
// "Thesaurus Lookup:": the meanings of a word and their synonyms; the user picks a
// replacement or looks up another word.
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class Thesaurus;

class ThesaurusDialog : public QDialog {
    Q_OBJECT
public:
    ThesaurusDialog(const Thesaurus &thesaurus, const QString &word, QWidget *parent = nullptr);

    // The text to put in place of the word; empty when there is none.
    QString replacement() const;

    QListWidget *meanings() const { return m_meanings; }
    QListWidget *synonyms() const { return m_synonyms; }
    QLineEdit *replaceWith() const { return m_replaceWith; }

public Q_SLOTS:
    void lookUp(const QString &word);

private:
    void showSynonyms(int meaning);

    const Thesaurus &m_thesaurus;
    QList<QStringList> m_synonymLists;
    QLabel *m_lookedUp = nullptr;
    QListWidget *m_meanings = nullptr;
    QListWidget *m_synonyms = nullptr;
    QLineEdit *m_replaceWith = nullptr;
};
