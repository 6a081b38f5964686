#pragma once
// The collected list: full paths kept sorted, so that adding a large batch costs one sort
// and one merge, not a scan per path, and a path held is found beside where it would go.
#include <QAbstractListModel>
#include <QStringList>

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
    bool contains(const QString &path) const;

    // Sorts `paths` into display order: by their case-folded text, ties broken by the exact text.
    static void sortPaths(QStringList &paths);

private:
    // Merges `fresh` in; with `skipHeld`, paths already held or repeated are left out.
    // Returns how many rows it added.
    int mergeIn(const QStringList &fresh, bool skipHeld);

    QStringList m_paths; // in display order
};
