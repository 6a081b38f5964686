#include "platform/windowsizes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace {

// The window manager's icon, three buttons and the bar's margins; its font is often bold.
constexpr int TitleBarButtons = 120;

} // namespace

int titleBarWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + TitleBarButtons;
}

QSize neededSize(QWidget *window)
{
    window->ensurePolished();
    // A splitter takes in its children's new least sizes only when its posted request runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *layout = window->layout())
        layout->activate();
    QSize need = window->minimumSizeHint().expandedTo(QSize(0, 0));
    if (!window->windowTitle().isEmpty())
        need.setWidth(std::max(need.width(), titleBarWidth(window->windowTitle())));
    return need;
}

void setFirstSize(QWidget *window, QSize size, QSize minimum)
{
    const QSize need = neededSize(window);
    if (minimum.isValid())
        window->setMinimumSize(minimum.expandedTo(need));
    window->resize(size.expandedTo(need));
}

void setFirstFixedSize(QWidget *window, QSize size)
{
    window->setFixedSize(size.expandedTo(neededSize(window)));
}

void growToNeeds(QWidget *window)
{
    const QSize need = neededSize(window);
    if (window->minimumSize() == window->maximumSize()) {
        window->setFixedSize(window->size().expandedTo(need));
        return;
    }
    window->setMinimumSize(window->minimumSize().expandedTo(need));
    window->resize(window->size().expandedTo(need));
}

namespace {

template <typename Pane>
void keepWordsWholeIn(Pane *pane)
{
    pane->setWordWrapMode(QTextOption::WordWrap);
    QObject::connect(pane, &Pane::textChanged, pane, [pane] {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        const QFontMetrics metrics = pane->fontMetrics();
        int widest = 0;
        for (const QString &word : pane->toPlainText().split(blanks, Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        // The word, the page's margins, the frame and a vertical scroll bar beside it; a word
        // longer than a pane may be is left to the scroll bar.
        const int width = std::min(widest + int(2 * pane->document()->documentMargin()) + 2 * pane->frameWidth()
                                       + pane->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pane) + 2,
                                   400);
        if (width <= pane->minimumWidth())
            return;
        pane->setMinimumWidth(width);
        pane->setMaximumWidth(std::max(pane->maximumWidth(), width));
        // Once the layouts above have taken in the new width.
        if (pane->window() != pane)
            QTimer::singleShot(0, pane, [pane] { growToNeeds(pane->window()); });
    });
}

} // namespace

void keepWordsWhole(QPlainTextEdit *pane) { keepWordsWholeIn(pane); }

void keepWordsWhole(QTextEdit *pane) { keepWordsWholeIn(pane); }

int captionWidth(const QHeaderView *header, int logical)
{
    const QString caption = header->model() ? header->model()->headerData(logical, header->orientation()).toString() : QString();
    // The caption, the section's margins, and room for a sort mark.
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(caption) + 4 * margin
        + header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
}
