/*
 * Runs the interactive spell check over a private copy of a text. showEvent schedules advance(0),
 * and advance asks nextProblem for the next unknown or repeated word at or after a position. Words
 * stored by Change All are replaced without stopping; any other problem is shown in context with
 * suggestions. Each button slot acts on m_current and calls advance again from a position it
 * chooses, while replaceCurrent edits m_text and records the earlier text for undo. When no
 * problem remains, finish accepts the dialog, and the caller then reads text() and cancelled().
 */
#include "explorer/builder/spellcheckdialog.h"

#include "platform/messages.h"
#include "platform/spelling.h"
#include "platform/textfile.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

SpellCheckDialog::SpellCheckDialog(SpellChecker &checker, const QString &text, QWidget *parent)
    : QDialog(parent)
    , m_checker(checker)
    , m_text(text)
{
    setWindowTitle(QStringLiteral("Spell Check"));
    auto *grid = new QGridLayout(this);
    m_kind = new QLabel(QStringLiteral("Not in Dictionary:"));
    m_context = new QLabel;
    m_context->setTextFormat(Qt::RichText);
    m_context->setWordWrap(true);
    m_context->setMinimumWidth(280);
    grid->addWidget(m_kind, 0, 0);
    grid->addWidget(m_context, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Change To:")), 2, 0);
    m_changeTo = new QLineEdit;
    grid->addWidget(m_changeTo, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Suggestions:")), 4, 0);
    m_suggestions = new QListWidget;
    grid->addWidget(m_suggestions, 5, 0);
    // Picking a suggestion copies it into the Change To box; a double click changes the word at
    // once.
    connect(m_suggestions, &QListWidget::currentTextChanged, m_changeTo, &QLineEdit::setText);
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, &SpellCheckDialog::change);

    auto *buttons = new QVBoxLayout;
    auto add = [&](const QString &caption, void (SpellCheckDialog::*slot)()) {
        auto *b = new QPushButton(caption);
        // Auto-default is turned off on each button so that only Change, made the default below,
        // answers Enter.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    add(QStringLiteral("&Ignore"), &SpellCheckDialog::ignoreOnce);
    m_ignoreAllButton = add(QStringLiteral("I&gnore All"), &SpellCheckDialog::ignoreAll);
    QPushButton *changeButton = add(QStringLiteral("&Change"), &SpellCheckDialog::change);
    changeButton->setDefault(true);
    m_changeAllButton = add(QStringLiteral("Change A&ll"), &SpellCheckDialog::changeAll);
    m_addButton = add(QStringLiteral("&Add"), &SpellCheckDialog::addWord);
    m_undoButton = add(QStringLiteral("&Undo"), &SpellCheckDialog::undo);
    buttons->addStretch();
    add(QStringLiteral("Cancel"), &SpellCheckDialog::cancel);
    grid->addLayout(buttons, 0, 1, 6, 1);
    // Undo has nothing to restore until the first replacement.
    m_undoButton->setEnabled(false);
}

SpellCheckDialog::Problem SpellCheckDialog::nextProblem(const SpellChecker &checker, const QString &text, int from)
{
    const QList<SpellingWord> words = spellingWords(text);
    QString previous;
    int previousEnd = -1;
    // Words before `from` are still walked so that previous and previousEnd are right when the
    // scan reaches `from`; a repeat at `from` is found even though its first copy lies before it.
    for (const SpellingWord &w : words) {
        const QString word = text.mid(w.start, w.length);
        // A repeat is the same word with only blanks between.
        const bool adjacent = previousEnd >= 0 && trimAnsi(text.mid(previousEnd, w.start - previousEnd)).isEmpty();
        // The compare ignores case: in "the The cat" the second word is a repeat, and "cat" then
        // goes to the dictionary check.
        const bool repeated = adjacent && word.compare(previous, Qt::CaseInsensitive) == 0;
        previous = word;
        previousEnd = w.start + w.length;
        if (w.start < from)
            continue;
        if (repeated)
            return {w.start, w.length, true};
        if (!checker.check(word))
            return {w.start, w.length, false};
    }
    // The default Problem has start -1, which advance takes as the end of the check.
    return {};
}

void SpellCheckDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        // Start once the dialog runs, so a text without problems closes it at once.
        QTimer::singleShot(0, this, [this] { advance(0); });
    }
}

void SpellCheckDialog::advance(int from)
{
    for (;;) {
        m_current = nextProblem(m_checker, m_text, from);
        if (m_current.start < 0) {
            finish();
            return;
        }
        const QString word = m_text.mid(m_current.start, m_current.length);
        // Stored Change All words are replaced without being shown, and repeats never are. The
        // replacement is scanned again from its start, so a replacement the dictionary does not
        // know stops the check there.
        if (!m_current.repeated && m_changeAll.contains(word)) {
            replaceCurrent(m_changeAll.value(word));
            from = m_current.start; // replaced words are examined again
            continue;
        }
        break;
    }
    const QString word = m_text.mid(m_current.start, m_current.length);
    m_kind->setText(m_current.repeated ? QStringLiteral("Repeated Word:") : QStringLiteral("Not in Dictionary:"));
    // The context is up to 40 characters on each side, escaped so that characters such as < in the
    // text show as written in the rich-text label; only the word itself is bold and red.
    const int ctxStart = qMax(0, m_current.start - 40);
    const QString before = m_text.mid(ctxStart, m_current.start - ctxStart).toHtmlEscaped();
    const QString after = m_text.mid(m_current.start + m_current.length, 40).toHtmlEscaped();
    m_context->setText(before + QStringLiteral("<b><font color=red>") + word.toHtmlEscaped() + QStringLiteral("</font></b>") + after);
    m_suggestions->clear();
    if (m_current.repeated) {
        m_changeTo->clear(); // changing to nothing deletes the repeat
    } else {
        m_suggestions->addItems(m_checker.suggest(word, MaxSuggestions));
        // Selecting row 0 fills Change To through the currentTextChanged connection; with no
        // suggestions the word itself is offered.
        if (m_suggestions->count() > 0)
            m_suggestions->setCurrentRow(0);
        else
            m_changeTo->setText(word);
    }
    // A repeat can only be ignored once or changed.
    m_addButton->setEnabled(!m_current.repeated);
    m_changeAllButton->setEnabled(!m_current.repeated);
    m_ignoreAllButton->setEnabled(!m_current.repeated);
}

void SpellCheckDialog::replaceCurrent(const QString &replacement)
{
    // Each step keeps the whole text before the change and the position to resume from; only the
    // newest MaxUndo (20) steps are kept.
    m_undo.append({m_text, m_current.start});
    while (m_undo.size() > MaxUndo)
        m_undo.removeFirst();
    int start = m_current.start;
    int length = m_current.length;
    if (replacement.isEmpty()) {
        // Deleting a word takes the blanks before it along.
        while (start > 0 && m_text.at(start - 1).isSpace()) {
            --start;
            ++length;
        }
    }
    m_text.replace(start, length, replacement);
    m_current.start = start;
    // m_current now spans the replacement, so advance(m_current.start) checks it again; after a
    // deletion its length is 0.
    m_current.length = int(replacement.size());
    m_undoButton->setEnabled(true);
}

void SpellCheckDialog::ignoreOnce()
{
    if (m_current.start < 0)
        return;
    advance(m_current.start + m_current.length);
}

void SpellCheckDialog::ignoreAll()
{
    if (m_current.start < 0)
        return;
    // The word goes to the checker's ignore list, and the scan restarts at the same word.
    m_checker.ignore(m_text.mid(m_current.start, m_current.length));
    advance(m_current.start);
}

void SpellCheckDialog::change()
{
    if (m_current.start < 0)
        return;
    const QString replacement = m_changeTo->text();
    // Changing a word to itself acts as Ignore. For a repeat, an empty box deletes it and any
    // other text replaces it.
    if (!m_current.repeated && replacement == m_text.mid(m_current.start, m_current.length)) {
        ignoreOnce();
        return;
    }
    replaceCurrent(replacement);
    advance(m_current.start);
}

void SpellCheckDialog::changeAll()
{
    if (m_current.start < 0)
        return;
    // The key is the word exactly as it appears in the text; advance later replaces each stored
    // word with this Change To text without stopping.
    m_changeAll.insert(m_text.mid(m_current.start, m_current.length), m_changeTo->text());
    change();
}

void SpellCheckDialog::addWord()
{
    if (m_current.start < 0)
        return;
    try {
        m_checker.addToUserDictionary(m_text.mid(m_current.start, m_current.length));
    } catch (const FileError &e) {
        // A word that cannot be stored in the user dictionary is reported, and the check still
        // moves on.
        appMessages().error(e.text());
    }
    advance(m_current.start);
}

void SpellCheckDialog::undo()
{
    if (m_undo.isEmpty())
        return;
    // Restores the text as it was before the last change and resumes at that change's start.
    const Step step = m_undo.takeLast();
    m_text = step.text;
    m_undoButton->setEnabled(!m_undo.isEmpty());
    advance(step.position);
}

void SpellCheckDialog::cancel()
{
    m_cancelled = true;
    reject();
}

void SpellCheckDialog::finish()
{
    m_current = {};
    // The dialog is accepted before the completion message, so the message shows once the check
    // has closed.
    accept();
    appMessages().information(QStringLiteral("The spelling check is complete."));
}

void SpellCheckDialog::placeBeside(const QWidget *control)
{
    if (!control)
        return;
    adjustSize();
    const QRect target(control->mapToGlobal(QPoint(0, 0)), control->size());
    const QScreen *screen = control->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The dialog goes 8 pixels below the control; if it would pass the screen bottom it goes
    // above, and if that passes the top it goes to the right. Without a screen a 1024 by 768 area
    // is assumed.
    QPoint pos(target.left(), target.bottom() + 8);
    if (pos.y() + height() > avail.bottom())
        pos.setY(target.top() - height() - 8);
    if (pos.y() < avail.top())
        pos = QPoint(target.right() + 8, target.top());
    // The clamp keeps the left edge on the screen, and also the right edge when the dialog is
    // narrower than the screen.
    pos.setX(qBound(avail.left(), pos.x(), qMax(avail.left(), avail.right() - width())));
    move(pos);
}
