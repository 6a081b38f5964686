/*
 * Fills the five lookup combos from their list files and grows them from text the user types.
 * LookupLists holds the rules that need no widget: file names, a case-blind order, the insert
 * position and the growth rule. LookupListCombos keeps one combo pointer and one writable flag per
 * Id. Every flag starts true; a failed load sets it false, and addTypedValue then changes only the
 * combo and leaves that list's file alone.
 */
#include "explorer/shared/lookuplists.h"

#include "explorer/shared/valuelist.h"
#include "explorer/shared/vocabularyfiles.h"
#include "platform/messages.h"
#include "platform/textfile.h"

#include <QComboBox>
#include <QFileInfo>

#include <algorithm>

QString LookupLists::name(Id id)
{
    static const char *const names[Count] = {"category", "company", "language", "author", "copyright"};
    return QString::fromLatin1(names[id]);
}

QString LookupLists::filePath(Id id)
{
    return VocabularyFiles::resolve(VocabularyFiles::listsFolder(), name(id) + QStringLiteral(".txt"));
}

QString LookupLists::loadErrorText(Id id) { return QStringLiteral("Error loading %1 list").arg(name(id)); }

bool LookupLists::lessThan(const QString &a, const QString &b)
{
    // Ties after case folding fall back to a plain compare, so "abc" and "ABC" still get a fixed
    // order and the sort is total.
    const int c = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
    return c != 0 ? c < 0 : a < b;
}

int LookupLists::insertPosition(const QStringList &entries, const QString &text)
{
    // upper_bound needs entries already in lessThan order; it returns the slot after any equal
    // entry, so a new value goes after its case variants.
    const auto it = std::upper_bound(entries.begin(), entries.end(), text, &LookupLists::lessThan);
    return int(it - entries.begin());
}

bool LookupLists::shouldAdd(const QStringList &entries, const QString &text, const QString &append)
{
    if (text.isEmpty() || append != QLatin1String("1"))
        return false;
    return !entries.contains(text, Qt::CaseInsensitive);
}

namespace {

QStringList entriesOf(const QComboBox &combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

} // namespace

void LookupListCombos::bind(LookupLists::Id id, QComboBox *combo) { m_combos[id] = combo; }

void LookupListCombos::loadAll(Messages &messages)
{
    for (int i = 0; i < LookupLists::Count; ++i)
        load(LookupLists::Id(i), messages);
}

void LookupListCombos::load(LookupLists::Id id, Messages &messages)
{
    QComboBox *combo = m_combos[id];
    if (!combo)
        return;
    // A missing file returns here before the writable flag is touched, so the flag keeps its
    // previous value.
    const QString path = LookupLists::filePath(id);
    if (!QFileInfo::exists(path))
        return;
    QStringList values;
    try {
        values = ValueList::read(path);
    } catch (const FileError &) {
        m_writable[id] = false;
        messages.error(LookupLists::loadErrorText(id));
        return;
    }
    m_writable[id] = true;
    std::stable_sort(values.begin(), values.end(), &LookupLists::lessThan);
    // Read before clear, which empties the edit text; the text is put back once no item is
    // selected.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(values);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

bool LookupListCombos::addTypedValue(LookupLists::Id id, const QString &append)
{
    QComboBox *combo = m_combos[id];
    if (!combo)
        return false;
    const QString text = combo->currentText();
    QStringList entries = entriesOf(*combo);
    if (!LookupLists::shouldAdd(entries, text, append))
        return false;
    const int at = LookupLists::insertPosition(entries, text);
    combo->insertItem(at, text);
    combo->setEditText(text);
    // The local list gets the same insert as the combo, so the file is written in the combo's
    // order.
    entries.insert(at, text);
    if (!m_writable[id])
        return true;
    try {
        ValueList::write(LookupLists::filePath(id), entries);
    } catch (const FileError &) {
        // The entry stays in the combo for this window; the file keeps its old content.
    }
    return true;
}
