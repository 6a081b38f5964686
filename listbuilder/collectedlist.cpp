#include "listbuilder/collectedlist.h"

#include <algorithm>
#include <vector>

CollectedList::CollectedList(QObject *parent)
    : QAbstractListModel(parent)
{
}

int CollectedList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_paths.size());
}

QVariant CollectedList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_paths.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_paths.at(index.row());
    return {};
}

bool CollectedList::lessThan(const QString &a, const QString &b)
{
    const QString ka = a.toCaseFolded(), kb = b.toCaseFolded();
    return ka != kb ? ka < kb : a < b;
}

namespace {
// A path with its case-folded key, so a sort folds each path once, not on every compare.
struct Keyed {
    QString key;
    QString path;
    bool operator<(const Keyed &o) const { return key != o.key ? key < o.key : path < o.path; }
};

std::vector<Keyed> keyed(const QStringList &paths)
{
    std::vector<Keyed> out;
    out.reserve(paths.size());
    for (const QString &p : paths)
        out.push_back({p.toCaseFolded(), p});
    return out;
}
} // namespace

int CollectedList::AddItemsToListView(const QStringList &batch)
{
    QStringList fresh;
    for (const QString &path : batch) {
        auto it = m_held.find(path);
        if (it != m_held.end())
            continue;
        m_held.insert(path, 1);
        fresh.append(path);
    }
    const int added = int(fresh.size());
    mergeIn(std::move(fresh));
    return added;
}

void CollectedList::appendAll(const QStringList &entries)
{
    for (const QString &path : entries)
        ++m_held[path];
    mergeIn(entries);
}

void CollectedList::mergeIn(QStringList fresh)
{
    if (fresh.isEmpty())
        return;
    std::vector<Keyed> added = keyed(fresh);
    std::stable_sort(added.begin(), added.end());
    const std::vector<Keyed> held = keyed(m_paths);
    QStringList merged;
    merged.reserve(m_paths.size() + fresh.size());
    auto a = held.cbegin(), b = added.cbegin();
    while (a != held.cend() || b != added.cend()) {
        if (b == added.cend() || (a != held.cend() && !(*b < *a)))
            merged.append((a++)->path);
        else
            merged.append((b++)->path);
    }
    beginResetModel();
    m_paths = std::move(merged);
    endResetModel();
}

void CollectedList::sortPaths(QStringList &paths)
{
    std::vector<Keyed> k = keyed(paths);
    std::stable_sort(k.begin(), k.end());
    for (qsizetype i = 0; i < paths.size(); ++i)
        paths[i] = std::move(k[i].path);
}

void CollectedList::removeRowsAt(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    QStringList kept;
    kept.reserve(m_paths.size() - rows.size());
    auto next = rows.cbegin();
    for (int i = 0; i < m_paths.size(); ++i) {
        if (next != rows.cend() && *next == i) {
            ++next;
            auto it = m_held.find(m_paths.at(i));
            if (it != m_held.end() && --it.value() <= 0)
                m_held.erase(it);
            continue;
        }
        kept.append(m_paths.at(i));
    }
    beginResetModel();
    m_paths = std::move(kept);
    endResetModel();
}

void CollectedList::clear()
{
    beginResetModel();
    m_paths.clear();
    m_held.clear();
    endResetModel();
}
