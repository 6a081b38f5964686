/*
 * Keeps the tag check list behind the index window in step with the two chosen tags. Entries stay
 * sorted without regard to case. The entries that match DescriptionTag and ClassificationTag are
 * grayed, and m_dIndex and m_cIndex point at them, or hold -1 when there is no match. load fills
 * the list from a profile. The choose and click methods change entry states while keeping the
 * chosen entries grayed. applyEditedNames merges an edited name list and finds the chosen entries
 * again. toProfile makes the names canonical and turns the list back into a profile, where grayed
 * entries are saved as unchecked.
 */
#include "explorer/contentsindex/tagselection.h"

#include "explorer/shared/propertynames.h"
#include "platform/textfile.h"

namespace {

bool sameTag(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Empty text matches nothing, so an unset tag never picks a blank entry.
int TagSelection::findEntry(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < m_entries.size(); ++i)
        if (sameTag(m_entries.at(i).text, text))
            return i;
    return -1;
}

int TagSelection::insertSorted(const QString &text, State state)
{
    // The list sorts without regard to case; an equal name goes after those already there.
    int at = int(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        // Example: adding "author" to [Author, Title] inserts at 1, because "Author" compares
        // equal, not greater.
        if (QString::compare(m_entries.at(i).text, text, Qt::CaseInsensitive) > 0) {
            at = i;
            break;
        }
    }
    m_entries.insert(at, {text, state});
    return at;
}

void TagSelection::load(const IndexProfile &profile)
{
    m_entries.clear();
    for (const IndexProfileTag &tag : profile.tags) {
        // An empty name is kept as an empty entry, which sorts first.
        const QString name = tag.name.isEmpty() ? tag.name : CanonicalPropertyName(tag.name);
        insertSorted(name, tag.checked ? State::Checked : State::Unchecked);
    }
    // The tags are looked up only after all inserts, because each insert can move entries already
    // placed.
    m_dIndex = findEntry(profile.descriptionTag);
    if (m_dIndex >= 0)
        m_entries[m_dIndex].state = State::Grayed;
    m_cIndex = findEntry(profile.classificationTag);
    if (m_cIndex >= 0)
        m_entries[m_cIndex].state = State::Grayed;
    // Takes the entry's spelling. A profile tag "title" with the entry "Title" gives "Title", and
    // a tag with no matching entry becomes empty.
    DescriptionTag = m_dIndex >= 0 ? m_entries.at(m_dIndex).text : QString();
    ClassificationTag = m_cIndex >= 0 ? m_entries.at(m_cIndex).text : QString();
}

void TagSelection::normalise()
{
    DescriptionTag = CanonicalPropertyName(DescriptionTag);
    ClassificationTag = CanonicalPropertyName(ClassificationTag);
    for (Entry &entry : m_entries) {
        const QString trimmed = trimAnsi(entry.text);
        // Blank entries are left as they are, state included.
        if (trimmed.isEmpty())
            continue;
        entry.text = CanonicalPropertyName(trimmed);
        // Both sides have been made canonical before this comparison.
        if (sameTag(entry.text, ClassificationTag) || sameTag(entry.text, DescriptionTag))
            entry.state = State::Grayed;
        else if (entry.state == State::Grayed)
            entry.state = State::Unchecked; // a grayed entry is not checked
    }
}

IndexProfile TagSelection::toProfile()
{
    normalise();
    IndexProfile profile;
    profile.descriptionTag = DescriptionTag;
    profile.classificationTag = ClassificationTag;
    for (const Entry &entry : m_entries)
        profile.tags.append({trimAnsi(entry.text), entry.state == State::Checked});
    return profile;
}

QStringList TagSelection::displayTags() const
{
    QStringList tags;
    for (const Entry &entry : m_entries)
        if (entry.state != State::Unchecked)
            tags << entry.text;
    return tags;
}

void TagSelection::chooseTag(int index, int &chosen, QString &tag)
{
    // An index out of range changes nothing, and the previous choice stays.
    if (index < 0 || index >= m_entries.size())
        return;
    // The previously chosen entry goes to unchecked, not back to the check mark it had before.
    const int previous = findEntry(tag);
    if (previous >= 0)
        m_entries[previous].state = State::Unchecked;
    tag = m_entries.at(index).text;
    m_entries[index].state = State::Grayed;
    chosen = index;
}

void TagSelection::chooseDescription(int index)
{
    chooseTag(index, m_dIndex, DescriptionTag);
}

void TagSelection::chooseClassification(int index)
{
    chooseTag(index, m_cIndex, ClassificationTag);
}

void TagSelection::clickCheck(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    Entry &entry = m_entries[index];
    // On a chosen tag's entry the toggle is overridden at once, so a click there has no effect.
    entry.state = entry.state == State::Checked ? State::Unchecked : State::Checked;
    if (index == m_dIndex || index == m_cIndex)
        entry.state = State::Grayed;
}

void TagSelection::selectAll()
{
    // Grayed entries are left untouched, both here and in clearAll.
    for (Entry &entry : m_entries)
        if (entry.state == State::Unchecked)
            entry.state = State::Checked;
}

void TagSelection::clearAll()
{
    for (Entry &entry : m_entries)
        if (entry.state == State::Checked)
            entry.state = State::Unchecked;
}

void TagSelection::applyEditedNames(const QStringList &rows)
{
    QStringList kept;
    for (const QString &row : rows)
        kept << trimAnsi(row);
    // Walks backwards so that removeAt does not shift entries not yet visited. An entry survives
    // only if some trimmed row matches its trimmed name.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        bool found = false;
        for (const QString &row : kept)
            found = found || sameTag(row, trimAnsi(m_entries.at(i).text));
        if (!found)
            m_entries.removeAt(i);
    }
    // Blank rows are skipped. A new name is inserted unchecked, and an existing name takes the
    // row's canonical spelling.
    for (int r = int(kept.size()) - 1; r >= 0; --r) {
        if (kept.at(r).isEmpty())
            continue;
        const QString name = CanonicalPropertyName(kept.at(r));
        const int at = findEntry(name);
        if (at < 0) {
            insertSorted(name, State::Unchecked);
            continue;
        }
        Entry &entry = m_entries[at];
        entry.text = name;
        if (sameTag(name, ClassificationTag) || sameTag(name, DescriptionTag))
            entry.state = State::Grayed;
        else if (entry.state == State::Grayed)
            entry.state = State::Unchecked;
    }
    // Removals and inserts moved the entries, so both indices are found again. A tag whose entry
    // was removed becomes empty with index -1.
    rechoose();
}

void TagSelection::rechoose()
{
    m_dIndex = findEntry(DescriptionTag);
    m_cIndex = findEntry(ClassificationTag);
    DescriptionTag = m_dIndex >= 0 ? CanonicalPropertyName(m_entries.at(m_dIndex).text) : QString();
    ClassificationTag = m_cIndex >= 0 ? CanonicalPropertyName(m_entries.at(m_cIndex).text) : QString();
}
