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
// Rows of a merge: the case-folded key beside its path, so a sort folds each path once,
// not on every compare.
struct Keyed {
    QStringView key;
    QString path;
    bool operator<(const Keyed &o) const { return before(key, path, o.key, o.path); }
    // One pass over the keys; the exact text only breaks ties.
    static bool before(QStringView k1, const QString &p1, QStringView k2, const QString &p2)
    {
        const int c = k1.compare(k2);
        return c != 0 ? c < 0 : p1 < p2;
    }
};

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Folds every text into one buffer and returns the keys, in the order of `texts`, as views
// into it. ASCII text is folded in place; anything else as QString::toCaseFolded does.
std::vector<QStringView> foldInto(QString &buffer, const auto &texts)
{
    qsizetype total = 0;
    for (QStringView t : texts)
        total += t.size();
    buffer.reserve(total);
    std::vector<qsizetype> ends;
    ends.reserve(texts.size());
    for (QStringView t : texts) {
        if (isAscii(t)) {
            const qsizetype at = buffer.size();
            buffer.resize(at + t.size());
            char16_t *out = reinterpret_cast<char16_t *>(buffer.data()) + at;
            for (QChar c : t) {
                const char16_t u = c.unicode();
                *out++ = (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
            }
        } else {
            buffer.append(t.toString().toCaseFolded());
        }
        ends.push_back(buffer.size());
    }
    std::vector<QStringView> keys;
    keys.reserve(ends.size());
    qsizetype start = 0;
    for (qsizetype end : ends) {
        keys.emplace_back(buffer.constData() + start, end - start);
        start = end;
    }
    return keys;
}
} // namespace

int CollectedList::AddItemsToListView(const QStringList &batch)
{
    QStringList fresh;
    // Grown geometrically: an exact reserve per batch would rehash the whole table each time.
    const qsizetype need = m_held.size() + batch.size();
    if (need > m_held.capacity())
        m_held.reserve(std::max(need, 2 * m_held.capacity()));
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
    QString buffer;
    const std::vector<QStringView> freshKeys = foldInto(buffer, fresh);
    m_keyChars += buffer.size();
    m_keyBuffers.push_back(std::move(buffer)); // moving the QString keeps its characters in place
    std::vector<Keyed> sorted;
    sorted.reserve(fresh.size());
    for (qsizetype i = 0; i < fresh.size(); ++i)
        sorted.push_back({freshKeys[size_t(i)], std::move(fresh[i])});
    std::sort(sorted.begin(), sorted.end()); // the order is total: equal entries are the same text

    // Merged from the back into the list grown in place: rows before the first insertion
    // point are not touched, so adding behind a large list costs what the batch costs.
    const qsizetype added = qsizetype(fresh.size());
    qsizetype held = m_paths.size();
    // First of the first `end` held rows that `k` goes before (held rows go first on ties),
    // `end` when none. Galloping from the end: a batch landing in a few places costs a few
    // searches, not a compare per held row.
    const auto insertionPoint = [&](qsizetype end, const Keyed &k) {
        const auto goesBefore = [&](qsizetype i) {
            return Keyed::before(k.key, k.path, m_keys[size_t(i)], m_paths.at(i));
        };
        qsizetype lo = 0, hi = end;
        for (qsizetype step = 1;; step *= 2) {
            const qsizetype probe = end - step;
            if (probe < 0)
                break;
            if (!goesBefore(probe)) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (goesBefore(mid))
                hi = mid;
            else
                lo = mid + 1;
        }
        return lo;
    };
    beginResetModel();
    m_paths.resize(held + added);
    m_keys.resize(size_t(held + added));
    qsizetype out = held + added;
    for (qsizetype b = added; b > 0; --b) {
        Keyed &k = sorted[size_t(b - 1)];
        const qsizetype to = insertionPoint(held, k);
        if (to < held) {
            std::move_backward(m_paths.begin() + to, m_paths.begin() + held, m_paths.begin() + out);
            std::copy_backward(m_keys.begin() + to, m_keys.begin() + held, m_keys.begin() + out);
            out -= held - to;
            held = to;
        }
        --out;
        m_paths[out] = std::move(k.path);
        m_keys[size_t(out)] = k.key;
    }
    compactKeys();
    endResetModel();
}

// Many small buffers, or buffers mostly of removed rows' keys, are folded into one again.
void CollectedList::compactKeys()
{
    qsizetype live = 0;
    for (QStringView k : m_keys)
        live += k.size();
    if (m_keyBuffers.size() <= 32 && m_keyChars <= 2 * live + 4096)
        return;
    QString buffer;
    m_keys = foldInto(buffer, m_keys); // already folded: copied as they are
    m_keyBuffers.clear();
    m_keyChars = buffer.size();
    m_keyBuffers.push_back(std::move(buffer));
}

void CollectedList::sortPaths(QStringList &paths)
{
    QString buffer;
    const std::vector<QStringView> keys = foldInto(buffer, paths);
    std::vector<Keyed> k;
    k.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i)
        k.push_back({keys[size_t(i)], std::move(paths[i])});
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
    QStringList kept;
    std::vector<QStringView> keptKeys;
    kept.reserve(m_paths.size() - rows.size());
    keptKeys.reserve(size_t(m_paths.size() - rows.size()));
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
        keptKeys.push_back(m_keys[size_t(i)]);
    }
    beginResetModel();
    m_paths = std::move(kept);
    m_keys = std::move(keptKeys);
    compactKeys();
    endResetModel();
}

void CollectedList::clear()
{
    beginResetModel();
    m_paths.clear();
    m_keys.clear();
    m_keyBuffers.clear();
    m_keyChars = 0;
    m_held.clear();
    endResetModel();
}
