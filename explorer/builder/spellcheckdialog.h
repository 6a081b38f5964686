#pragma once
// The interactive spell check of one field: walks the words, stops at each unknown or
// repeated word and offers suggestions, change, ignore and the user dictionary.
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class SpellChecker;

class SpellCheckDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaxSuggestions = 50;
    static constexpr int MaxUndo = 20;

    SpellCheckDialog(SpellChecker &checker, const QString &text, QWidget *parent = nullptr);

    // The text with the corrections made so far.
    QString text() const { return m_text; }
    bool cancelled() const { return m_cancelled; }
    // Moves the dialog so that it does not cover `control`.
    void placeBeside(const QWidget *control);

    // One place the check stops at.
    struct Problem {
        int start = -1;
        int length = 0;
        bool repeated = false; // the same word twice in a row
    };
    // The first problem at or after `from`, or start -1; `ignoredRepeats` are starts to pass by.
    static Problem nextProblem(const SpellChecker &checker, const QString &text, int from);

    QLineEdit *changeTo() const { return m_changeTo; }
    QListWidget *suggestions() const { return m_suggestions; }

public Q_SLOTS:
    void ignoreOnce();
    void ignoreAll();
    void change();
    void changeAll();
    void addWord();
    void undo();
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void advance(int from);
    void replaceCurrent(const QString &replacement);
    void finish();

    SpellChecker &m_checker;
    QString m_text;
    Problem m_current;
    QMap<QString, QString> m_changeAll;
    struct Step {
        QString text;
        int position;
    };
    QList<Step> m_undo;
    bool m_cancelled = false;
    bool m_started = false;

    QLabel *m_kind = nullptr;
    QLabel *m_context = nullptr;
    QLineEdit *m_changeTo = nullptr;
    QListWidget *m_suggestions = nullptr;
    QPushButton *m_undoButton = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_changeAllButton = nullptr;
    QPushButton *m_ignoreAllButton = nullptr;
};
