#pragma once
// The tags of the contents index: the sorted tag check list, whose entries are
// unchecked, checked or grayed (the description and classification tags), and
// the two chosen tags. The window mirrors it in its check list and drop-downs.
#include "explorer/contentsindex/indexprofile.h"

#include <QList>
#include <QString>
#include <QStringList>

class TagSelection {
public:
    enum class State { Unchecked, Checked, Grayed };
    struct Entry {
        QString text;
        State state = State::Unchecked;
        bool operator==(const Entry &) const = default;
    };

    const QList<Entry> &entries() const { return m_entries; }
    // The index chosen in the description and classification drop-downs, -1 for none.
    int descriptionIndex() const { return m_dIndex; }
    int classificationIndex() const { return m_cIndex; }
    QString DescriptionTag;
    QString ClassificationTag;

    // Replaces the list with the profile's tags and chooses its two tags.
    void load(const IndexProfile &profile);
    // The two tags and the entries in their canonical form, the two tags' entries grayed.
    void normalise();
    // Normalises, then the profile to save.
    IndexProfile toProfile();
    // The displayed tags: entries checked or grayed, in list order.
    QStringList displayTags() const;

    void chooseDescription(int index);
    void chooseClassification(int index);
    // A click on an entry's check box; the two tags' entries stay grayed.
    void clickCheck(int index);
    void selectAll();
    void clearAll();
    // The names the tag editor hands back, one per grid row.
    void applyEditedNames(const QStringList &rows);

    // Adds an entry at its sorted place and returns its index.
    int insertSorted(const QString &text, State state);

private:
    void chooseTag(int index, int &chosen, QString &tag);
    void rechoose();
    int findEntry(const QString &text) const;

    QList<Entry> m_entries;
    int m_dIndex = -1;
    int m_cIndex = -1;
};
