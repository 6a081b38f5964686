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
    const qsizetype total = m_paths.size() + qsizetype(added.size());
    QStringList paths, keys;
    paths.reserve(total);
    keys.reserve(total);
    qsizetype a = 0;
    auto b = added.begin();
    const auto heldFirst = [&] {
        const QString &key = m_keys.at(a);
        return key != b->key ? key < b->key : !(b->path < m_paths.at(a));
    };
    while (a < m_paths.size() || b != added.end()) {
        if (b == added.end() || (a < m_paths.size() && heldFirst())) {
            paths.append(m_paths.at(a));
            keys.append(m_keys.at(a));
            ++a;
        } else {
            paths.append(std::move(b->path));
            keys.append(std::move(b->key));
            ++b;
        }
    }
    beginResetModel();
    m_paths = std::move(paths);
    m_keys = std::move(keys);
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
    QStringList kept, keptKeys;
    kept.reserve(m_paths.size() - rows.size());
    keptKeys.reserve(m_paths.size() - rows.size());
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
        keptKeys.append(m_keys.at(i));
    }
    beginResetModel();
    m_paths = std::move(kept);
    m_keys = std::move(keptKeys);
    endResetModel();
}

void CollectedList::clear()
{
    beginResetModel();
    m_paths.clear();
    m_keys.clear();
    m_held.clear();
    endResetModel();
}
