/*
 * Builds the HTML pages of the contents index from the checked nodes of the category tree. build
 * checks the input and the link settings, fixes the output folder, the index file name and the sub
 * folder levels, then makes the page texts ready from the user's templates or the built-in HTML.
 * WriteCategoryPages walks the nodes once, building the category list and each category's section.
 * In multi-page mode each section becomes its own page through finishCategoryPage, written into
 * the sub folder held open level by level, and the index page is written last. The templates and
 * the back link are kept in members that these steps share, so build must run them in this order.
 */
#include "explorer/contentsindex/indexhtmlbuilder.h"

#include "platform/messages.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Markers are searched for in any letter case, so a template may write them in lower case.
const QString IndexHtmlBuilder::CategoryListMarker = QStringLiteral("<!--TFBT CATEGORYLIST-->");
const QString IndexHtmlBuilder::IndexDetailMarker = QStringLiteral("<!--TFBT INDEXDETAIL-->");
const QString IndexHtmlBuilder::CategoryTitleMarker = QStringLiteral("<!--TFBT CATTITLE-->");
const QString IndexHtmlBuilder::NoFilesNode = QStringLiteral("No Files Found...");

namespace {

// Every line of every page written ends with CR LF.
const QString CrLf = QStringLiteral("\r\n");
const QString CannotGenerate = QStringLiteral("HTML Index cannot be generated.");
const QString TemplateProblems = QStringLiteral("Template file problems encountered.");
const QString TitleLine = QStringLiteral("<TITLE>Brindlecote&#39;s Tallyfold Builder Results</TITLE>");

// A failure that ends the build with the build's error box.
struct BuildFailure {
    // Appended under the general error lines that build shows.
    QString text;
};

// Lines as one text, each ended by CR LF.
QString linesText(const QStringList &lines)
{
    // The total length is summed first so the text is allocated once; {"a", "bc"} reserves 3 + 4 =
    // 7 characters and gives "a\r\nbc\r\n".
    QString text;
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString &line : lines) {
        text += line;
        text += CrLf;
    }
    return text;
}

// Every line ended by CR LF. A page of tens of megabytes is copied only when a value
// brought a bare line break.
QString normaliseLineEnds(const QString &text)
{
    // Clean means empty or ending in CR LF, with each CR followed by LF and no lone LF; "a\nb\r\n"
    // fails at its index 1.
    bool clean = text.isEmpty() || text.endsWith(CrLf);
    for (qsizetype i = 0; clean && i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r'))
            clean = i + 1 < text.size() && text.at(++i) == QLatin1Char('\n');
        else if (c == QLatin1Char('\n'))
            clean = false;
    }
    // A text that is not clean is rebuilt from its lines, each given CR LF.
    return clean ? text : linesText(splitLines(text));
}

// The template with the first occurrence of each marker (any letter case) replaced by its
// lines, in one pass: the inserted text is escaped, so it never holds a marker itself.
QString fillMarkers(const QString &page, QList<QPair<QString, const QStringList *>> fills)
{
    struct Place {
        qsizetype at;
        qsizetype length;
        const QStringList *lines;
    };
    // Places are found in the original page, so the copy below reads only text that was already
    // there.
    QList<Place> places;
    qsizetype size = page.size();
    for (const auto &fill : fills) {
        // Only the first occurrence counts; a marker the page lacks is skipped and adds nothing.
        const qsizetype at = page.indexOf(fill.first, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        places.append({at, fill.first.size(), fill.second});
        for (const QString &line : *fill.second)
            size += line.size() + 2;
    }
    // Sorting by position lets the page be copied forward once, whatever order the fills were
    // given in.
    std::sort(places.begin(), places.end(), [](const Place &a, const Place &b) { return a.at < b.at; });
    QString out;
    out.reserve(size);
    qsizetype from = 0;
    for (const Place &place : places) {
        // Copies the text between the end of the last marker and this one.
        out += QStringView(page).mid(from, place.at - from);
        for (const QString &line : *place.lines) {
            out += line;
            out += CrLf;
        }
        from = place.at + place.length;
    }
    // Copies the rest of the page after the last marker.
    out += QStringView(page).mid(from);
    return out;
}

QString escape(const QString &text)
{
    return IndexEntryWriter::escapeHtml(text);
}

bool holds(const QString &text, const QString &marker)
{
    return text.contains(marker, Qt::CaseInsensitive);
}

} // namespace

// An empty writer falls back to replaceFileAtomic.
IndexHtmlBuilder::IndexHtmlBuilder(Messages &messages, PageWriter writer)
    : m_messages(messages)
    , m_write(writer ? std::move(writer) : PageWriter(&replaceFileAtomic))
{
}

QStringList IndexHtmlBuilder::AddDefaultHeader()
{
    return {QStringLiteral("<HTML>"),
            QStringLiteral("<HEAD>"),
            TitleLine,
            QStringLiteral("<meta name=\"generator\" content=\"Tallyfold Builder, http://www.brindlecote.com\">"),
            QStringLiteral("<meta name=\"classification\" content=\"Index\">"),
            QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"),
            QStringLiteral("</HEAD>"),
            QStringLiteral("<BODY aLink=\"#ff0000\" bgColor=\"#FFFFFF\" link=\"#000099\" text=\"#000000\" vLink=\"#663366\">")};
}

QStringList IndexHtmlBuilder::AddDefaultFooter()
{
    // The leading empty string becomes a blank line before the rule.
    return {QString(), QStringLiteral("<HR>"), QStringLiteral("<i>Index created with Tallyfold&#153; Builder</i>"),
            QStringLiteral("</BODY>"), QStringLiteral("</HTML>")};
}

QStringList IndexHtmlBuilder::SetDefaultCategoryTemplate()
{
    return AddDefaultHeader() << CategoryListMarker << AddDefaultFooter();
}

QStringList IndexHtmlBuilder::SetDefaultSinglePageTemplate()
{
    return AddDefaultHeader() << CategoryListMarker << IndexDetailMarker << AddDefaultFooter();
}

QStringList IndexHtmlBuilder::SetDefaultDetailTemplate(const QString *category)
{
    const QStringList header = AddDefaultHeader();
    // The detail page rebuilds its head: header.mid(3) drops the HTML, HEAD and default title
    // lines so that this title takes their place.
    QStringList lines {QStringLiteral("<HTML>"), QStringLiteral("<HEAD>")};
    // With no category, the title keeps the title marker, which finishCategoryPage replaces on
    // each page.
    lines << QStringLiteral("<TITLE>Brindlecote&#39;s Tallyfold Builder Results - %1</TITLE>")
                 .arg(category ? escape(*category) : CategoryTitleMarker);
    lines << header.mid(3);
    lines << IndexDetailMarker << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return lines;
}

QString IndexHtmlBuilder::declareUtf8(const QString &html)
{
    // Group 1 keeps everything up to the charset value; the value ends at a quote, space,
    // semicolon, '>' or '/'.
    static const QRegularExpression declared(
        QStringLiteral("(<meta\\b[^>]*?charset\\s*=\\s*[\"']?)([^\"'\\s;>/]+)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression head(QStringLiteral("<head\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    if (out.contains(declared)) {
        // Every declared charset is replaced, leaving the rest of each meta tag as written.
        out.replace(declared, QStringLiteral("\\1utf-8"));
        return out;
    }
    // With no declaration, a meta line goes right after the first head tag; a page with no head
    // tag is left as it is.
    const QRegularExpressionMatch match = head.match(out);
    if (match.hasMatch())
        out.insert(match.capturedEnd(),
                   CrLf + QStringLiteral("<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"));
    return out;
}

bool IndexHtmlBuilder::loadTemplate(const QString &file, QString &buffer)
{
    try {
        // Line ends are normalised before the charset is set; a FileError from reading makes the
        // load fail.
        buffer = declareUtf8(normaliseLineEnds(readTextFile(file)));
        return true;
    } catch (const FileError &) {
        return false;
    }
}

bool IndexHtmlBuilder::prepareMultiPageTemplates(const QString &mptc, const QString &mptd)
{
    // A template counts only when it names a regular file.
    const bool mptcExists = !mptc.isEmpty() && QFileInfo(mptc).isFile();
    const bool mptdExists = !mptd.isEmpty() && QFileInfo(mptd).isFile();
    QString problems;
    if (mptc.isEmpty())
        problems += CrLf + QStringLiteral("The template file for the category list has not been specified.");
    else if (!mptcExists)
        problems += CrLf + QStringLiteral("The template file for the category list, ") + mptc + QStringLiteral(", does not exist.");
    if (mptd.isEmpty())
        problems += CrLf + QStringLiteral("The template file for the index detail has not been specified.");
    else if (!mptdExists)
        problems += CrLf + QStringLiteral("The template file for the index detail, ") + mptd + QStringLiteral(", does not exist.");
    // The first prompt appears only when a template is missing or unspecified; Cancel stops before
    // anything is loaded.
    if (!problems.isEmpty()
        && m_messages.ask(Messages::Kind::Warning,
                          TemplateProblems + problems + CrLf
                              + QStringLiteral("Using default settings for missing or unspecified template files."),
                          Messages::Ok | Messages::Cancel)
            == Messages::Cancel)
        return false;

    problems.clear();
    // The built-in category template is used when the file is missing or cannot be loaded; only a
    // load failure is reported again.
    if (!mptcExists || !loadTemplate(mptc, m_main)) {
        if (mptcExists)
            problems += CrLf + QStringLiteral("File: ") + mptc + QStringLiteral(" could not be loaded.");
        m_main = linesText(SetDefaultCategoryTemplate());
    }
    if (mptd.isEmpty() || !loadTemplate(mptd, m_detail)) {
        if (!mptd.isEmpty())
            problems += CrLf + QStringLiteral("File: ") + mptd + QStringLiteral(" could not be loaded.");
        m_detail = linesText(SetDefaultDetailTemplate(nullptr));
    }
    if (!problems.isEmpty()
        && m_messages.ask(Messages::Kind::Warning,
                          TemplateProblems + problems + CrLf + QStringLiteral("Using default settings for problem templates."),
                          Messages::Ok | Messages::Cancel)
            == Messages::Cancel)
        return false;

    problems.clear();
    // The built-in templates always hold their markers, so only a loaded file can fail here, and
    // this check offers no way to go on.
    if (!holds(m_main, CategoryListMarker))
        problems += CrLf + QStringLiteral("File: ") + mptc + QStringLiteral(" does not have the required category template comment.");
    if (!holds(m_detail, IndexDetailMarker))
        problems += CrLf + QStringLiteral("File: ") + mptd + QStringLiteral(" does not have the required index template comment.");
    if (!problems.isEmpty()) {
        m_messages.warning(TemplateProblems + problems + CrLf + QStringLiteral("Cannot continue with HTML Index Build process."));
        return false;
    }
    return true;
}

bool IndexHtmlBuilder::prepareSinglePageTemplate(const QString &spt)
{
    const bool exists = !spt.isEmpty() && QFileInfo(spt).isFile();
    const QString useDefaults = CrLf + QStringLiteral("Using default settings for the HTML index.");
    QString problems;
    if (spt.isEmpty())
        problems = CrLf + QStringLiteral("The template file for the HTML index has not been specified.");
    else if (!exists)
        problems = CrLf + QStringLiteral("The template file for the HTML index, ") + spt + QStringLiteral(", does not exist.");
    if (!problems.isEmpty()
        && m_messages.ask(Messages::Kind::Warning, TemplateProblems + problems + useDefaults, Messages::Ok | Messages::Cancel)
            == Messages::Cancel)
        return false;

    problems.clear();
    if (!exists || !loadTemplate(spt, m_main)) {
        if (exists)
            problems += CrLf + QStringLiteral("File: ") + spt + QStringLiteral(" could not be loaded.");
        m_main = linesText(SetDefaultSinglePageTemplate());
    }
    if (!problems.isEmpty()
        && m_messages.ask(Messages::Kind::Warning, TemplateProblems + problems + useDefaults, Messages::Ok | Messages::Cancel)
            == Messages::Cancel)
        return false;

    problems.clear();
    if (!holds(m_main, CategoryListMarker))
        problems += CrLf + QStringLiteral("File: ") + spt + QStringLiteral(" does not have the required category template comment.");
    if (!holds(m_main, IndexDetailMarker))
        problems += CrLf + QStringLiteral("File: ") + spt + QStringLiteral(" does not have the required index template comment.");
    if (!problems.isEmpty()) {
        m_messages.warning(TemplateProblems + problems + CrLf + QStringLiteral("Cannot continue with HTML Index Build process."));
        return false;
    }
    return true;
}

IndexHtmlReport IndexHtmlBuilder::build(const IndexHtmlInput &input)
{
    IndexHtmlReport report;
    // No nodes, only the placeholder node, or no index: nothing to index.
    if (input.nodes.isEmpty() || (input.nodes.size() == 1 && input.nodes.first().text == NoFilesNode) || !input.index) {
        m_messages.error(CannotGenerate + CrLf + QStringLiteral("There are no files to index."));
        return report;
    }

    const IndexOutputSettings &output = input.output;
    m_multiPage = output.multiPage;
    // The current settings, with the drive-path choice taken from the settings the entries were
    // read with.
    const IndexLinkSettings now {input.startFolder, input.readLinks.useDrivePath, m_multiPage, output.subFolder};
    if (!now.sameLinks(input.readLinks)) {
        // The entries' links were made for another place; pages written now would link nowhere.
        m_messages.error(CannotGenerate + CrLf
                         + QStringLiteral("The starting folder or the page settings have changed since the list was built.")
                         + CrLf + QStringLiteral("Build the list again before building the HTML index."));
        return report;
    }
    m_root = now.outputRoot();
    const QString indexName = trimAnsi(output.indexFile);
    // A name that comes out empty or unsafe stops the build before anything is written.
    if (m_root.isEmpty() || indexName.isEmpty() || !isSafeFileName(indexName)) {
        m_messages.error(CannotGenerate + CrLf + QStringLiteral("The index file name \"") + output.indexFile
                         + QStringLiteral("\" is not a valid file name."));
        return report;
    }
    m_indexFile = indexName + QStringLiteral(".html");
    m_subLevels.clear();
    m_subFolder.clear();
    // The sub folder exists only in multi-page mode; "a/b" gives the levels {"a", "b"} and the
    // prefix "a/b/".
    if (m_multiPage) {
        bool ok = false;
        m_subLevels = IndexLinkSettings::subFolderLevels(output.subFolder, &ok);
        if (!ok) {
            m_messages.error(CannotGenerate + CrLf + QStringLiteral("The sub directory name \"") + output.subFolder
                             + QStringLiteral("\" is not a folder below the starting folder."));
            return report;
        }
        if (!m_subLevels.isEmpty())
            m_subFolder = m_subLevels.join(QLatin1Char('/')) + QLatin1Char('/');
    }

    m_useTemplates = output.useTemplates;
    // Cleared so nothing from an earlier build can reach these pages.
    m_main.clear();
    m_detail.clear();
    if (m_useTemplates) {
        const bool ready = m_multiPage ? prepareMultiPageTemplates(trimAnsi(output.mptc), trimAnsi(output.mptd))
                                       : prepareSinglePageTemplate(trimAnsi(output.spt));
        if (!ready)
            return report;
    } else {
        m_main = linesText(m_multiPage ? SetDefaultCategoryTemplate() : SetDefaultSinglePageTemplate());
    }
    // A column count out of range is pulled to the nearest bound.
    m_columns = std::clamp(output.columns, IndexSettings::MinColumns, IndexSettings::MaxColumns);

    // Category pages go first and the index page last, as the report's page list promises; m_main
    // holds the filled index page after WriteCategoryPages.
    report.indexPage = m_root + m_indexFile;
    try {
        WriteCategoryPages(input, report);
        m_write(report.indexPage, encodeText(normaliseLineEnds(m_main)));
        report.pages << report.indexPage;
    } catch (const BuildFailure &failure) {
        report.result = IndexHtmlReport::Result::Failed;
        m_messages.error(CannotGenerate + CrLf + QStringLiteral("An Error occurred while generating HTML.") + CrLf + failure.text);
        return report;
    } catch (const std::exception &e) {
        // A FileError from the writer gives its own text; other exceptions give what().
        const auto *file = dynamic_cast<const FileError *>(&e);
        report.result = IndexHtmlReport::Result::Failed;
        m_messages.error(CannotGenerate + CrLf + QStringLiteral("An Error occurred while generating HTML.") + CrLf
                         + (file ? file->text() : QString::fromStdString(e.what())));
        return report;
    }
    // Category pages that failed leave the result Written; they are listed in one message instead.
    report.result = IndexHtmlReport::Result::Written;
    if (!report.failedPages.isEmpty()) {
        QString text = QStringLiteral("The HTML index is not complete: these category pages could not be written.");
        for (const QString &page : report.failedPages)
            text += CrLf + page;
        m_messages.error(text);
    }
    return report;
}

namespace {

// The sub folder, opened level by level from the start folder without following a link.
class HeldFolder {
public:
    HeldFolder(const QString &root, const QStringList &levels)
    {
        // The root is opened as a folder; each level is opened relative to the one before with
        // O_NOFOLLOW, and the previous descriptor closed.
        m_fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (const QString &name : levels) {
            // Once a level fails the descriptor stays -1 and ok() reports false.
            if (m_fd < 0)
                return;
            const int next = ::openat(m_fd, QFile::encodeName(name).constData(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ::close(m_fd);
            m_fd = next;
        }
    }
    ~HeldFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    bool ok() const { return m_fd >= 0; }
    // A path to `name` in the held folder itself, whatever now bears the folder's name;
    // `plain` where the system offers no such path.
    QString pathOf(const QString &name, const QString &plain) const
    {
        // The descriptor's entry under /proc names the open folder itself; without it the plain
        // path is used.
        const QString held = QStringLiteral("/proc/self/fd/%1").arg(m_fd);
        return ::access(QFile::encodeName(held).constData(), F_OK) == 0 ? held + QLatin1Char('/') + name : plain;
    }

private:
    int m_fd = -1;
};

} // namespace

QString IndexHtmlBuilder::subFolderProblem() const
{
    // Each level is a real folder below the start folder: a link there (planted in a shared
    // folder) would send the pages anywhere the user may write.
    QString level = m_root;
    // Checks each level in turn: root "/x/" with {"a", "b"} checks "/x/a", then "/x/a/b".
    for (const QString &name : m_subLevels) {
        level += name;
        const QByteArray native = QFile::encodeName(level);
        struct stat st {};
        if (::lstat(native.constData(), &st) != 0) {
            // A missing level is made; its mode is filtered by the process umask.
            if (::mkdir(native.constData(), 0777) != 0)
                return CrLf + level + QStringLiteral(" cannot be made.");
        } else if (S_ISLNK(st.st_mode)) {
            return CrLf + level + QStringLiteral(" is a link, not a folder.");
        } else if (!S_ISDIR(st.st_mode)) {
            return CrLf + level + QStringLiteral(" is not a folder.");
        }
        level += QLatin1Char('/');
    }
    return {};
}

void IndexHtmlBuilder::finishCategoryPage(QStringList &sections, const QString &category, const QString &pageName,
                                          IndexHtmlReport &report)
{
    // The back link closes the section, after its documents.
    sections << QStringLiteral("[ <A href=\"#top\">Top</A> | <A href=\"%1\">%2</A> ]").arg(m_backAddress, m_backText);
    QString page = m_detail;
    const QString title = escape(category);
    // Every title marker is replaced; the search resumes after the inserted title, which, escaped,
    // cannot hold a marker.
    for (qsizetype at = page.indexOf(CategoryTitleMarker, 0, Qt::CaseInsensitive); at >= 0;
         at = page.indexOf(CategoryTitleMarker, at + title.size(), Qt::CaseInsensitive))
        page.replace(at, CategoryTitleMarker.size(), title);
    // Only the first detail marker receives the sections.
    page = fillMarkers(page, {{IndexDetailMarker, &sections}});
    const QString file = m_root + m_subFolder + pageName;
    try {
        // The sub folder may have been swapped for a link since it was made: it is opened again
        // level by level without following one, and written into held open, so a link swapped
        // in by its name afterwards is never gone through either.
        const HeldFolder held(m_root, m_subLevels);
        // A folder that cannot be held is reported like a page that cannot be written.
        if (!held.ok())
            throw FileError(file);
        m_write(held.pathOf(pageName, file), encodeText(normaliseLineEnds(page)));
        report.pages << file;
    } catch (const FileError &) {
        m_messages.error(QStringLiteral("Could Not Create File: ") + CrLf + file);
        // The failure is recorded and the walk goes on with the next category.
        report.failedPages << file;
    }
    // Cleared so the next category starts its own page.
    sections.clear();
}

void IndexHtmlBuilder::WriteCategoryPages(const IndexHtmlInput &input, IndexHtmlReport &report)
{
    const CategoryIndex &index = *input.index;
    if (m_multiPage) {
        // Category pages sit one "../" per level below the index: sub folder "a/b" gives "../../"
        // and the encoded index file name.
        m_backAddress = QStringLiteral("../").repeated(m_subLevels.size()) + IndexEntryWriter::encodeRelative(m_indexFile);
        m_backText = QStringLiteral("Back to Tally Fold Index");
        const QString folder = m_root + m_subFolder;
        // Checked before any page is written; a problem is shown, then thrown so build stops with
        // its error box.
        const QString problem = subFolderProblem();
        if (!problem.isEmpty()) {
            m_messages.error(QStringLiteral("Could Not Create Directory: ") + CrLf + folder + problem);
            throw BuildFailure {QStringLiteral("Could Not Create Directory: ") + folder + problem};
        }
    } else {
        m_backAddress = QStringLiteral("#top");
        m_backText = QStringLiteral("Top");
    }

    QStringList list;
    list << QStringLiteral("<TABLE border=0 cellPadding=3 cellSpacing=0 width=\"100%\">");
    // The header spans every column of the list.
    list << QStringLiteral("<TR><TH colspan=\"%1\" align=left bgColor=\"#336699\">&nbsp;<FONT color=white><A NAME=\"#Top\"></A>"
                           "Category List <I>( Based on the %2 tag )</I></FONT></TH></TR>")
                .arg(m_columns)
                .arg(escape(input.classificationTag));
    list << QStringLiteral("<TR><TD colspan=\"%1\"></TD></TR>").arg(m_columns);
    if (m_columns == 1)
        list << QStringLiteral("<TR><TD><UL>");

    // Points into the index's documents rather than copying their entry text.
    struct Collected {
        int position;
        const QString *text;
    };
    QList<Collected> collected;
    QStringList sections;
    // Documents are sorted by their place in the category, ties keeping node order, and numbered
    // from 1 into the sections.
    auto flush = [&] {
        std::stable_sort(collected.begin(), collected.end(),
                         [](const Collected &a, const Collected &b) { return a.position < b.position; });
        for (int i = 0; i < collected.size(); ++i)
            sections << QStringLiteral("<DL><DT><B>%1. </B>").arg(i + 1) + *collected.at(i).text;
        collected.clear();
    };

    int counter = 1;
    int current = -1;
    QString currentName;
    QString pageName;
    const QList<IndexTreeNode> &nodes = input.nodes;
    // Category nodes start a new category; the nodes after one, up to the next, are its documents.
    for (int n = 0; n < nodes.size(); ++n) {
        const IndexTreeNode &node = nodes.at(n);
        if (node.state == Qt::Unchecked)
            continue;
        if (!node.category) {
            // Documents before any category, or under a category not found in the index, are
            // skipped.
            if (current < 0)
                continue;
            const QList<IndexDocument> &documents = index.categories().at(current).documents;
            // The node's data is the document's 1-based place; anything out of range is skipped.
            const int position = node.data - 1;
            if (position >= 0 && position < documents.size())
                collected.append({position, &documents.at(position).entryText});
            continue;
        }

        // A new category closes the previous one: its documents enter its section, and in
        // multi-page mode its page is written.
        flush();
        if (m_multiPage && !sections.isEmpty())
            finishCategoryPage(sections, currentName, pageName, report);
        currentName = node.text;
        // A name not found leaves current at -1, so this node adds no list entry and its documents
        // are skipped.
        current = index.find(currentName);
        if (current < 0)
            continue;
        // Page names come from the category's place in the index: the third category gives
        // "tfb_idxp_3.html".
        pageName = QStringLiteral("tfb_idxp_%1.html").arg(current + 1);
        const QString address = m_multiPage ? IndexEntryWriter::encodeRelative(m_subFolder + pageName)
                                            : QLatin1Char('#') + QString::fromLatin1(QUrl::toPercentEncoding(currentName));
        int count = 0;
        // A partly checked category counts its checked documents up to the next category node;
        // otherwise it counts all its documents.
        if (node.state == Qt::PartiallyChecked) {
            for (int d = n + 1; d < nodes.size() && !nodes.at(d).category; ++d)
                count += nodes.at(d).state == Qt::Checked ? 1 : 0;
        } else {
            count = int(index.categories().at(current).documents.size());
        }

        const QString name = escape(currentName);
        if (m_columns == 1) {
            list << QStringLiteral("    <LI><A href=\"%1\"><B>%2</B></A><I>(%3)</I>").arg(escape(address), name, QString::number(count));
        } else {
            // Cells fill rows of m_columns: with 3 columns and 4 categories the first row is
            // closed here and the second stays open for the closing line after the loop.
            if (counter == 1)
                list << QStringLiteral("  <TR>");
            list << QStringLiteral("    <TD><A href=\"%1\"><B>%2</B></A><I>(%3)</I></TD>").arg(escape(address), name, QString::number(count));
            if (counter == m_columns) {
                list << QStringLiteral("  </TR>");
                counter = 1;
            } else {
                ++counter;
            }
        }
        // Without templates each category page gets the built-in detail template with its own
        // title.
        if (m_multiPage && !m_useTemplates)
            m_detail = linesText(SetDefaultDetailTemplate(&currentName));

        sections << QStringLiteral("<TABLE border=0 cellPadding=3 cellSpacing=0 width=\"100%\">");
        sections << QStringLiteral("<TR><TH align=left bgColor=\"#336699\">&nbsp;<FONT color=\"#FFFFFF\">");
        // In one page, the name is also the anchor that the list's "#" address points to.
        if (m_multiPage)
            sections << QStringLiteral("%1&nbsp;&nbsp;&nbsp;%2 Documents").arg(name, QString::number(count));
        else
            sections << QStringLiteral("<A name=\"%1\">%1</A>&nbsp;&nbsp;&nbsp;%2 Documents").arg(name, QString::number(count));
        sections << QStringLiteral("</FONT></TH></TR>");
        sections << QStringLiteral("<TR><TD align=right><A href=\"%1\">[ %2 ]</A></TR></TABLE>").arg(m_backAddress, m_backText);
    }

    if (m_columns == 1)
        list << QStringLiteral("</UL></TR>");
    else
        list << QStringLiteral("  </TR>");
    list << QStringLiteral("</TABLE>");
    // Adds the last category's documents, which no following category node flushed.
    flush();

    if (m_multiPage) {
        // The last category's page is written here, as no later category closes it.
        if (!sections.isEmpty())
            finishCategoryPage(sections, currentName, pageName, report);
        // The index page gets only the list; the sections went to the category pages.
        m_main = fillMarkers(m_main, {{CategoryListMarker, &list}});
    } else {
        if (!sections.isEmpty())
            sections << QStringLiteral("[ <A href=\"#top\">Top</A> ]");
        // Both markers are filled in one pass of the single page.
        m_main = fillMarkers(m_main, {{IndexDetailMarker, &sections}, {CategoryListMarker, &list}});
    }
}
