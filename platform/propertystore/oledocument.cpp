#include "oledocument.h"

#include "codepage.h"
#include "compoundfile.h"
#include "propertyvalue.h"

#include <cstring>

namespace {

struct BuiltIn {
    const char16_t *name;
    bool documentSummary;
    quint32 id;
};
// "Version" is the document's own version text (PIDDSI_DOCVERSION), which people write;
// the writing program's version number (PIDDSI_VERSION) is left as it is.
constexpr BuiltIn kBuiltIns[10] = {
    {u"Title", false, 2},     {u"Subject", false, 3},   {u"Author", false, 4},   {u"Keywords", false, 5},
    {u"Comments", false, 6},  {u"LastEditedBy", false, 8}, {u"Category", true, 2}, {u"Manager", true, 14},
    {u"Company", true, 15},   {u"Version", true, 29},
};

int builtInIndex(const QString &name)
{
    // Callers mostly spell the names as listed: the exact compare is the cheap one.
    for (int i = 0; i < 10; ++i) {
        if (name == QStringView(kBuiltIns[i].name))
            return i;
    }
    for (int i = 0; i < 10; ++i) {
        if (name.compare(QStringView(kBuiltIns[i].name), Qt::CaseInsensitive) == 0)
            return i;
    }
    throw PropertyError(QStringLiteral("Unknown property: %1").arg(name));
}

// Ids 0 and 1 are the dictionary and code page; 0x80000000 and up are reserved.
bool isUserPropertyId(quint32 id) { return id >= 2 && id < 0x80000000u; }
constexpr quint32 kLinkBit = 0x01000000u; // a linked property's source lives at id | kLinkBit

QString folded(const QString &name) { return name.toCaseFolded(); }

// The format ends strings at a null character; a text holding one is refused, not cut.
void checkText(const QString &text)
{
    if (text.contains(QChar(0)))
        throw PropertyError(QStringLiteral("A property text cannot hold a null character."));
}

} // namespace

OleDocument::OleDocument(const QString &path, CompoundFile::Properties read)
    : m_path(path), m_hasFile(true), m_identity(read.identity), m_summaryStream(std::move(read.summary)),
      m_documentSummaryStream(std::move(read.documentSummary))
{
    load();
}

namespace {

std::optional<CompoundFile::PropertyStream> ownCopy(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return std::nullopt;
    return CompoundFile::PropertyStream{QByteArray(bytes->constData(), bytes->size()), {}};
}

std::optional<PropertySet> parsed(const std::optional<CompoundFile::PropertyStream> &stream)
{
    if (!stream)
        return std::nullopt;
    // A view: the stream is ours, and a commit fills in its unread bytes in place.
    return PropertySet::parse(QByteArray::fromRawData(stream->bytes.constData(), stream->bytes.size()));
}

} // namespace

OleDocument::OleDocument(const QString &path, std::optional<QByteArray> summary,
                         std::optional<QByteArray> documentSummary)
    : m_path(path), m_summaryStream(ownCopy(summary)), m_documentSummaryStream(ownCopy(documentSummary))
{
    load();
}

OleDocument::~OleDocument()
{
    try {
        commit();
    } catch (...) {
        // Release cannot report; callers who care call commit() first.
    }
}

void OleDocument::load()
{
    m_summary.reset();
    m_documentSummary.reset();
    m_customs.clear();
    m_summary = parsed(m_summaryStream);
    m_documentSummary = parsed(m_documentSummaryStream);

    for (int i = 0; i < 10; ++i) {
        const BuiltIn &b = kBuiltIns[i];
        const auto &set = b.documentSummary ? m_documentSummary : m_summary;
        const PropertySection *section =
            set ? set->section(b.documentSummary ? PropertySet::documentSummaryFmtid() : PropertySet::summaryFmtid())
                : nullptr;
        const PropertySection::Entry *e = section ? section->find(b.id) : nullptr;
        m_builtIns[i] = e ? PropertyValue::toText(e->data, section->codePage()).value_or(QString()) : QString();
    }

    if (const PropertySection *user = m_documentSummary ? m_documentSummary->section(PropertySet::userDefinedFmtid())
                                                        : nullptr) {
        for (const auto &[id, name] : user->names()) {
            const PropertySection::Entry *e = user->find(id);
            if (!e || !isUserPropertyId(id))
                continue;
            m_customs.push_back({name, id, PropertyValue::toText(e->data, user->codePage())});
        }
    }
    m_indexed = false;
}

int OleDocument::findCustom(const QString &name) const
{
    // Exact case first, so that names differing only in case each stay reachable.
    constexpr size_t kScanned = 16;
    if (m_customs.size() <= kScanned) {
        for (size_t i = 0; i < m_customs.size(); ++i) {
            if (m_customs[i].name == name)
                return int(i);
        }
        for (size_t i = 0; i < m_customs.size(); ++i) {
            if (m_customs[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }
    if (!m_indexed) {
        m_exactIndex.clear();
        m_foldedIndex.clear();
        for (int i = int(m_customs.size()) - 1; i >= 0; --i) {
            m_exactIndex[m_customs[size_t(i)].name] = i;
            m_foldedIndex[folded(m_customs[size_t(i)].name)] = i;
        }
        m_indexed = true;
    }
    if (const auto it = m_exactIndex.constFind(name); it != m_exactIndex.constEnd())
        return *it;
    return m_foldedIndex.value(folded(name), -1);
}

QString OleDocument::builtIn(const QString &name) const
{
    return m_builtIns[builtInIndex(name)];
}

PropertySection &OleDocument::writableSection(bool documentSummary, const QByteArray &fmtid)
{
    auto &set = documentSummary ? m_documentSummary : m_summary;
    if (!set) {
        set = PropertySet::create();
        if (documentSummary)
            set->addSection(PropertySet::documentSummaryFmtid());
    }
    if (PropertySection *s = set->section(fmtid))
        return *s;
    return set->addSection(fmtid);
}

void OleDocument::setBuiltIn(const QString &name, const QString &value)
{
    const int i = builtInIndex(name);
    checkText(value);
    const BuiltIn &b = kBuiltIns[i];
    const QByteArray fmtid = b.documentSummary ? PropertySet::documentSummaryFmtid() : PropertySet::summaryFmtid();
    const auto &set = b.documentSummary ? m_documentSummary : m_summary;
    const PropertySection *existing = set ? set->section(fmtid) : nullptr;
    const PropertySection::Entry *entry = existing ? existing->find(b.id) : nullptr;
    if (value.isEmpty() && !entry)
        return; // absent reads as "" already
    if (entry && m_builtIns[i] == value && PropertyValue::toText(entry->data, existing->codePage()) == value)
        return; // unchanged: nothing to write
    PropertySection &section = writableSection(b.documentSummary, fmtid);
    const bool wide = entry && PropertyValue::type(entry->data) == PropertyValue::LpWStr;
    section.set(b.id, PropertyValue::fromText(value, section.codePage(), wide));
    m_builtIns[i] = value;
}

QStringList OleDocument::customNames() const
{
    QStringList names;
    names.reserve(qsizetype(m_customs.size()));
    for (const Custom &c : m_customs)
        names << c.name;
    return names;
}

bool OleDocument::hasCustom(const QString &name) const
{
    return findCustom(name) >= 0;
}

const OleDocument::Custom &OleDocument::custom(const QString &name) const
{
    const int i = findCustom(name);
    if (i < 0)
        throw PropertyError(QStringLiteral("The document has no custom property \"%1\".").arg(name));
    return m_customs[size_t(i)];
}

QString OleDocument::customValue(const QString &name) const
{
    const Custom &c = custom(name);
    if (!c.text)
        throw PropertyError(QStringLiteral("The custom property \"%1\" has no text form.").arg(name));
    return *c.text;
}

void OleDocument::setCustomValue(const QString &name, const QString &value)
{
    const Custom &c = custom(name);
    checkText(value);
    if (c.text && *c.text == value)
        return;
    PropertySection &user = writableSection(true, PropertySet::userDefinedFmtid());
    const PropertySection::Entry *e = user.find(c.id);
    const quint16 type = e ? PropertyValue::type(e->data) : quint16(PropertyValue::LpStr);
    // A number, date or boolean keeps its type when the text is that type's text form.
    std::optional<QByteArray> data = PropertyValue::fromTextAs(type, value);
    if (!data)
        data = PropertyValue::fromText(value, user.codePage(), type == PropertyValue::LpWStr);
    user.set(c.id, *data);
    m_customs[size_t(findCustom(name))].text = value;
}

void OleDocument::addCustom(const QString &name, const QString &value)
{
    if (name.isEmpty())
        throw PropertyError(QStringLiteral("A custom property needs a name."));
    if (hasCustom(name))
        throw PropertyError(QStringLiteral("The custom property \"%1\" exists.").arg(name));
    checkText(name);
    checkText(value);
    PropertySection &user = writableSection(true, PropertySet::userDefinedFmtid());
    quint32 id = 1;
    for (const auto &e : user.entries()) {
        if (isUserPropertyId(e.id) && e.id < kLinkBit)
            id = std::max(id, e.id);
    }
    for (const auto &n : user.names())
        if (n.first < kLinkBit)
            id = std::max(id, n.first);
    ++id;
    if (id >= kLinkBit)
        throw PropertyError(QStringLiteral("The document has no room for another custom property."));
    user.setName(id, name); // may move the section to code page 1200 first
    user.set(id, PropertyValue::fromText(value, user.codePage()));
    m_customs.push_back({name, id, value});
    m_indexed = false;
}

void OleDocument::removeCustom(const QString &name)
{
    const quint32 id = custom(name).id;
    PropertySection &user = writableSection(true, PropertySet::userDefinedFmtid());
    user.remove(id);
    user.remove(id | kLinkBit);
    user.removeName(id);
    m_customs.erase(m_customs.begin() + findCustom(name));
    m_indexed = false;
}

bool OleDocument::isDirty() const
{
    return (m_summary && m_summary->isModified()) || (m_documentSummary && m_documentSummary->isModified());
}

std::map<QByteArray, QByteArray> OleDocument::pendingStreams() const
{
    // The buffers are kept for the next document once nobody holds them: a new large buffer
    // (a thumbnail) for each document makes the allocator fault its memory in again each time.
    thread_local QByteArray buffers[2];
    std::map<QByteArray, QByteArray> streams;
    const auto put = [&](const std::optional<PropertySet> &set, const char *name, QByteArray &buffer) {
        if (!set || !set->isModified())
            return;
        if (!buffer.isNull() && !buffer.isDetached())
            buffer = QByteArray();
        set->serializeInto(buffer);
        streams[name] = buffer;
    };
    put(m_summary, CompoundFile::summaryStreamName(), buffers[0]);
    put(m_documentSummary, CompoundFile::documentSummaryStreamName(), buffers[1]);
    return streams;
}

void OleDocument::refuseChanged() const
{
    throw PropertyError(QStringLiteral("%1 was changed or replaced after it was %2; it was not written.")
                            .arg(m_path, m_committed ? QStringLiteral("saved") : QStringLiteral("read")));
}

void OleDocument::fillUnread(const OleContainer &whole)
{
    for (auto [stream, name] : {std::pair(&m_summaryStream, CompoundFile::summaryStreamName()),
                                std::pair(&m_documentSummaryStream, CompoundFile::documentSummaryStreamName())}) {
        if (!*stream || (*stream)->unread.empty())
            continue;
        QByteArray &bytes = (*stream)->bytes;
        const int i = whole.child(whole.root(), QLatin1String(name));
        const QByteArray now = i < 0 ? QByteArray() : whole.streamData(whole.entry(i));
        // What was read must be what is there: the unread bytes complete it.
        bool same = now.size() == bytes.size();
        quint32 at = 0;
        for (const auto &[offset, length] : (*stream)->unread) {
            same = same && std::memcmp(now.constData() + at, bytes.constData() + at, offset - at) == 0;
            at = offset + length;
        }
        same = same && std::memcmp(now.constData() + at, bytes.constData() + at, size_t(bytes.size() - at)) == 0;
        if (!same)
            refuseChanged();
        // In place: the sets view these bytes, which only this document holds.
        std::memcpy(bytes.data(), now.constData(), size_t(now.size()));
        (*stream)->unread.clear();
    }
}

void OleDocument::commit()
{
    if (!isDirty())
        return;
    if (!m_hasFile)
        throw PropertyError(QStringLiteral("The properties have no document to be written to."));
    // Every other stream is copied: the whole file is read, and must be the one read before,
    // or the one the last commit wrote.
    const CompoundFile::File whole = CompoundFile::read(m_path);
    if (whole.identity != m_identity)
        refuseChanged();
    fillUnread(whole.container);
    const auto streams = pendingStreams();
    m_identity = CompoundFile::rewrite(m_path, whole, streams);
    m_committed = true;
    // The new streams become this document's own; the sets are parsed again from them.
    if (auto it = streams.find(CompoundFile::summaryStreamName()); it != streams.end())
        m_summaryStream = CompoundFile::PropertyStream{it->second, {}};
    if (auto it = streams.find(CompoundFile::documentSummaryStreamName()); it != streams.end())
        m_documentSummaryStream = CompoundFile::PropertyStream{it->second, {}};
    load();
}

void OleDocument::discard()
{
    if (isDirty())
        load();
}
