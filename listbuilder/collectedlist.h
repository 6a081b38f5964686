#pragma once
// The collected list: full paths kept sorted, with a hash of what it holds so that
// adding a large batch costs one sort and one merge, not a scan per path.
#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QStringView>

#include <vector>

class CollectedList : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CollectedList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Adds every path of `batch` that the list does not hold yet (exact, with case),
    // in order; returns how many it added.
    int AddItemsToListView(const QStringList &batch);
    // Adds all of `entries`, those already held included (a loaded list is not checked).
    void appendAll(const QStringList &entries);
    // Removes the entries at `rows`.
    void removeRowsAt(QList<int> rows);
    void clear();

    const QStringList &paths() const { return m_paths; }
    int count() const { return int(m_paths.size()); }
    bool contains(const QString &path) const { return m_held.contains(path); }

    // Display order: without regard to case, ties broken by the exact text.
    static bool lessThan(const QString &a, const QString &b);
    // Sorts `paths` into display order.
    static void sortPaths(QStringList &paths);

private:
    void mergeIn(QStringList fresh);
    void compactKeys();

    QStringList m_paths;
    // m_paths case-folded, folded once when a path comes in. The keys live side by side in
    // a few large buffers rather than one allocation each: a large list sorts and merges
    // with far fewer cache misses.
    std::vector<QStringView> m_keys;
    std::vector<QString> m_keyBuffers; // never changed once made: m_keys point into them
    qsizetype m_keyChars = 0;          // characters held in m_keyBuffers
    QHash<QString, int> m_held;        // path -> how many entries hold it
};
