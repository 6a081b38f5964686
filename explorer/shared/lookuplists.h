#pragma once
// The five lookup lists that fill the builder's summary combos (lists/<name>.txt)
// and grow when the user types a value that they do not hold yet.
#include <QString>
#include <QStringList>

class QComboBox;
class Messages;

class LookupLists {
public:
    // In the order they are loaded.
    enum Id { Category, Company, Language, Author, Copyright };
    static constexpr int Count = 5;

    static QString name(Id id); // "category", ...
    static QString filePath(Id id);
    static QString loadErrorText(Id id); // "Error loading category list", ...

    // The order a sorted combo keeps: without regard to case.
    static bool lessThan(const QString &a, const QString &b);
    static int insertPosition(const QStringList &entries, const QString &text);

    // The growth rule: a non-empty text that no entry holds (whole text, any case),
    // and only while appending is on ("1").
    static bool shouldAdd(const QStringList &entries, const QString &text, const QString &append);
};

// The builder's five lookup combos. A list whose file failed to load is never written
// back, so its file is not replaced by the few entries the combo held.
class LookupListCombos {
public:
    void bind(LookupLists::Id id, QComboBox *combo);
    QComboBox *combo(LookupLists::Id id) const { return m_combos[id]; }
    bool writable(LookupLists::Id id) const { return m_writable[id]; }

    // Loads every bound combo from its file, in load order; a failed list shows its
    // error box and the others still load. A missing file leaves the combo as it is.
    void loadAll(Messages &messages);
    void load(LookupLists::Id id, Messages &messages);

    // When focus leaves a combo: adds its text as a sorted entry and rewrites the list's
    // file when the growth rule says so. Failures are silent. True when an entry was added.
    bool addTypedValue(LookupLists::Id id, const QString &append);

private:
    QComboBox *m_combos[LookupLists::Count] = {};
    bool m_writable[LookupLists::Count] = {true, true, true, true, true};
};
