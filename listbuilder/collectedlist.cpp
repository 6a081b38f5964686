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
    bool operator<(const Keyed &o) const { return before(key, path, o.key, o.path); }
    // One pass over the keys; the exact text only breaks ties.
    static bool before(const QString &k1, const QString &p1, const QString &k2, const QString &p2)
    {
        const int c = k1.compare(k2);
        return c != 0 ? c < 0 : p1 < p2;
    }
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
    m_held.reserve(m_held.size() + batch.size());
    for (const QString &path : batch) {
        int &held = m_held[path];
        if (held)
            continue;
        held = 1;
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
    std::sort(added.begin(), added.end()); // the order is total: equal entries are the same text
    const qsizetype held = m_paths.size();
    // First held row at or after `from` that `k` goes before; held rows go first on ties.
    // Galloping, so a batch that lands in a few places costs a few searches, not a compare
    // per held row.
    const auto insertionPoint = [&](qsizetype from, const Keyed &k) {
        qsizetype lo = from, step = 1, hi = from;
        while (hi < held && !Keyed::before(k.key, k.path, m_keys.at(hi), m_paths.at(hi))) {
            lo = hi + 1;
            hi = from + step;
            step *= 2;
        }
        hi = std::min(hi, held);
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (Keyed::before(k.key, k.path, m_keys.at(mid), m_paths.at(mid)))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    beginResetModel();
    QStringList paths, keys;
    paths.reserve(held + qsizetype(added.size()));
    keys.reserve(held + qsizetype(added.size()));
    qsizetype a = 0;
    for (Keyed &k : added) {
        const qsizetype to = insertionPoint(a, k);
        for (; a < to; ++a) {
            paths.append(std::move(m_paths[a]));
            keys.append(std::move(m_keys[a]));
        }
        paths.append(std::move(k.path));
        keys.append(std::move(k.key));
    }
    for (; a < held; ++a) {
        paths.append(std::move(m_paths[a]));
        keys.append(std::move(m_keys[a]));
    }
    m_paths = std::move(paths);
    m_keys = std::move(keys);
    endResetModel();
}

void CollectedList::sortPaths(QStringList &paths)
{
    std::vector<Keyed> k = keyed(paths);
    std::sort(k.begin(), k.end());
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
