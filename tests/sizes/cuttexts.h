/*
 * Each check function measures one kind of widget against its present geometry. When the text
 * needs more room, it appends one line to the shared list giving the widget, its text, the room it
 * has and the room it needs. cutTexts walks every visible child of the given top-level window and
 * picks the check by the widget's class, then adds the title-bar check. Group boxes are checked
 * outside that choice, because their title is a separate test. Widths come from the widget's own
 * font metrics and style metrics, so the results follow the font in use.
 */
#pragma once
// The texts a window shows cut at its size, measured with the window's own fonts: its title in
// the title bar, labels, buttons, box titles, tabs, column captions, and the words of read-only
// text panes (a pane too narrow for a word splits or hides it).
#include "platform/windowsizes.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>

namespace cuttexts {

// Label for a report line: the class name, then the object name when one is set, e.g. "QPushButton
// ok".
inline QString nameOf(const QWidget *w)
{
    const QString name = w->objectName().isEmpty() ? QString() : QLatin1Char(' ') + w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + name;
}

// Measured with TextShowMnemonic, so the & shortcut marker is not counted as text.
inline int textWidth(const QWidget *w, const QString &text)
{
    return w->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

inline void checkButton(const QAbstractButton *button, QStringList &cut)
{
    if (button->text().isEmpty())
        return;
    int need = 0;
    // For check boxes and radio buttons, the size hint already covers both the indicator and the
    // text.
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
        need = button->sizeHint().width();
    } else if (const auto *tool = qobject_cast<const QToolButton *>(button)) {
        // Icon-only tool buttons have no visible text to cut.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        need = tool->sizeHint().width();
    } else {
        // The push button's own hint without the style's least width of a button.
        need = textWidth(button, button->text()) + button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
            + 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        // An icon sits before the text and adds its width plus a 4-pixel gap.
        if (!button->icon().isNull())
            need += button->iconSize().width() + 4;
    }
    // E.g. a 75-wide button whose text needs 82 gives "QPushButton ok "Apply": 75 wide, needs 82".
    if (need > button->width())
        cut << QStringLiteral("%1 \"%2\": %3 wide, needs %4").arg(nameOf(button), button->text()).arg(button->width()).arg(need);
}

inline void checkLabel(const QLabel *label, QStringList &cut)
{
    // Labels that show images are skipped, since their width is not text.
    if (label->text().isEmpty() || label->text().contains(QStringLiteral("<img")))
        return;
    // A wrapping label is not cut in width, so its height at the present width is compared with
    // its real height instead.
    if (label->wordWrap()) {
        const int need = label->heightForWidth(label->width());
        if (need > label->height())
            cut << QStringLiteral("%1 \"%2\": %3 high, needs %4").arg(nameOf(label), label->text()).arg(label->height()).arg(need);
        return;
    }
    // Otherwise the label needs the width of its minimum size hint.
    const int need = label->minimumSizeHint().width();
    if (need > label->width())
        cut << QStringLiteral("%1 \"%2\": %3 wide, needs %4").arg(nameOf(label), label->text()).arg(label->width()).arg(need);
}

inline void checkGroupBox(const QGroupBox *box, QStringList &cut)
{
    if (box->title().isEmpty())
        return;
    // Builds the style option the box paints with, so the style places the label as it would on
    // screen, after any check box.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxLabel | (box->isCheckable() ? QStyle::SC_GroupBoxCheckBox : QStyle::SC_None);
    option.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    option.textAlignment = box->alignment();
    const QRect labelRect = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // The label is drawn from its left edge: what lies beyond the box's right edge is lost.
    const int need = labelRect.left() + textWidth(box, box->title()) + 2;
    if (need > box->width())
        cut << QStringLiteral("%1 \"%2\": %3 wide, needs %4").arg(nameOf(box), box->title()).arg(box->width()).arg(need);
}

inline void checkHeader(const QHeaderView *header, QStringList &cut)
{
    const QAbstractItemModel *model = header->model();
    // Only column captions are checked; vertical headers and headers without a model are skipped.
    if (!model || header->orientation() != Qt::Horizontal)
        return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int visible = header->viewport()->width();
    // Each section is visited by logical index; hidden sections and empty captions are skipped.
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const QString text = model->headerData(logical, Qt::Horizontal).toString();
        if (text.isEmpty())
            continue;
        QFont font = header->font();
        const QVariant modelFont = model->headerData(logical, Qt::Horizontal, Qt::FontRole);
        // A font the model sets for this caption overrides the header's own font.
        if (modelFont.canConvert<QFont>())
            font = qvariant_cast<QFont>(modelFont);
        const int need = QFontMetrics(font).horizontalAdvance(text) + 2 * margin;
        const int start = header->sectionViewportPosition(logical);
        const int size = header->sectionSize(logical);
        // Where the caption stands in its section, and whether the view shows that place.
        Qt::Alignment align = header->defaultAlignment();
        const QVariant modelAlign = model->headerData(logical, Qt::Horizontal, Qt::TextAlignmentRole);
        if (modelAlign.isValid())
            align = Qt::Alignment(modelAlign.toInt());
        // E.g. a centred caption that needs 60 in a section of 100 starting at 10 starts at 10 +
        // (100 - 60) / 2 = 30.
        int left = start;
        if (align & Qt::AlignHCenter)
            left = start + (size - need) / 2;
        else if (align & Qt::AlignRight)
            left = start + size - need;
        // Reported when the section is narrower than the caption, or when the caption starts left
        // of the view or ends past its right edge, as happens after scrolling or when the columns
        // are wider than the view.
        if (need > size || left < 0 || left + need > visible)
            cut << QStringLiteral("%1 caption \"%2\": %3 wide from %4 in a view of %5, needs %6")
                       .arg(nameOf(header->parentWidget()), text).arg(size).arg(start).arg(visible).arg(need);
    }
}

inline void checkTabs(const QTabBar *tabs, QStringList &cut)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        const QRect rect = tabs->tabRect(i);
        // The needed width is the text plus half the style's horizontal tab padding. A tab that
        // reaches the bar's right edge is reported too, since it is drawn partly off the bar.
        const int need = textWidth(tabs, tabs->tabText(i))
            + tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs) / 2;
        if (rect.width() < need || rect.right() >= tabs->width())
            cut << QStringLiteral("%1 tab \"%2\": %3 wide, needs %4").arg(nameOf(tabs), tabs->tabText(i)).arg(rect.width()).arg(need);
    }
}

inline void checkPaneWords(const QAbstractScrollArea *pane, const QString &text, qreal margin, QStringList &cut)
{
    // The pane's width for text once a vertical scroll bar takes its place.
    const int have = pane->viewport()->width() - int(2 * margin)
        - (pane->verticalScrollBar()->isVisible() ? 0 : pane->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString &word : text.split(blanks, Qt::SkipEmptyParts)) {
        const int need = pane->fontMetrics().horizontalAdvance(word);
        // Only the first word that is too wide is reported for each pane.
        if (need > have) {
            cut << QStringLiteral("%1 word \"%2\": %3 wide, needs %4").arg(nameOf(pane), word).arg(have).arg(need);
            return;
        }
    }
}

} // namespace cuttexts

// Every text of `window` (shown, laid out) that is cut at its present size; empty when all fit.
inline QStringList cutTexts(const QWidget *window)
{
    using namespace cuttexts;
    QStringList cut;
    // The title bar is checked only for framed windows; titleBarWidth gives the width a title
    // needs.
    if (!window->windowTitle().isEmpty() && !(window->windowFlags() & Qt::FramelessWindowHint)) {
        const int need = titleBarWidth(window->windowTitle());
        if (need > window->width())
            cut << QStringLiteral("title \"%1\": %2 wide, needs %3").arg(window->windowTitle()).arg(window->width()).arg(need);
    }
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        // Skips hidden children and widgets in their own top-level windows, such as dialogs
        // parented to this one.
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            checkButton(button, cut);
        else if (const auto *label = qobject_cast<const QLabel *>(w))
            checkLabel(label, cut);
        else if (const auto *header = qobject_cast<const QHeaderView *>(w))
            checkHeader(header, cut);
        else if (const auto *tabs = qobject_cast<const QTabBar *>(w))
            checkTabs(tabs, cut);
        else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w); plain && plain->isReadOnly())
            checkPaneWords(plain, plain->toPlainText(), plain->document()->documentMargin(), cut);
        else if (const auto *rich = qobject_cast<const QTextEdit *>(w); rich && rich->isReadOnly())
            checkPaneWords(rich, rich->toPlainText(), rich->document()->documentMargin(), cut);
        // Outside the else chain: QGroupBox matches none of the classes above, and its title is
        // checked on its own.
        if (const auto *box = qobject_cast<const QGroupBox *>(w))
            checkGroupBox(box, cut);
    }
    return cut;
}
