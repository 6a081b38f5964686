/*
 * Loads the settings dialog's values from the settings store, gives each the text it is stored as,
 * and writes them back. load reads the view and index options and then calls reloadRuleOptions,
 * which the dialog also calls on its own after the rule editor closes. Each read in load and
 * reloadRuleOptions goes through readText, which turns a failed read into a name in unreadable
 * plus an error text. save skips those names, and takeChangedValues drops a name once the form's
 * text for it differs from what was shown, so only a user change overwrites a value that could not
 * be read.
 */
#include "explorer/settings/settingsvalues.h"

#include "explorer/shared/rulebase.h"
#include "platform/settingsstore.h"
#include "platform/textfile.h"

#include <QDir>

const QString SettingsValues::explorerKey = QStringLiteral("\\Software\\BRCT\\Tessaly");
const QString SettingsValues::indexKey = QStringLiteral("\\Software\\BRCT\\Tessaly\\metaindex");
const QString SettingsValues::searchKey = QStringLiteral("\\Software\\BRCT\\Tessaly\\siftmoor");
const QString SettingsValues::builderKey = QStringLiteral("\\Software\\BRCT\\KOVAMSO");

namespace {

// The stored forms of a flag. Reads compare with One, so any other text, "0" or "yes" alike, reads
// as off; where an absent value defaults to One, it reads as on.
const QString One = QStringLiteral("1");
const QString Zero = QStringLiteral("0");

QString flag(bool on)
{
    return on ? One : Zero;
}

// Reads one value as text; an integer value gives its decimal text. A value that cannot be
// read is noted and gives nullopt, so the rest of the sweep goes on.
std::optional<QString> readText(SettingsStore &store, const QString &key, const QString &name, SettingsValues &values)
{
    // An absent value comes back from the store as nullopt without being noted, so load tells
    // "absent" from "failed" by looking the name up in unreadable.
    try {
        return store.readText(key, name);
    } catch (const SettingsError &e) {
        // Lower-cased so that the stored name "Subd" and texts()' key "subd" meet in the same set
        // entry.
        values.unreadable.insert(name.toLower());
        values.readErrors << e.text();
        return std::nullopt;
    }
}

// Leading and trailing blanks allowed, as a whole number; nullopt otherwise.
std::optional<int> wholeNumber(const QString &text)
{
    // " 3 " gives 3; "3.5", "" or "three" give nullopt.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

// Only ".." as a whole step is refused: "templates/../x.htm" fails, "a..b.htm" passes. Native
// separators are turned into '/' before the split.
bool SettingsValues::isUsableTemplatePath(const QString &path)
{
    if (path.isEmpty())
        return true;
    const QStringList steps = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    return !steps.contains(QStringLiteral(".."));
}

void SettingsValues::load(SettingsStore &store, const QString &programRoot)
{
    // Cleared, so a value that reads cleanly now is written again by save.
    unreadable.clear();
    readErrors.clear();
    store.createKey(explorerKey);
    // A read value gains a trailing '/': "C:/docs" becomes "C:/docs/"; an empty value stays empty.
    if (const auto v = readText(store, explorerKey, QStringLiteral("bPath"), *this)) {
        bPath = *v;
        if (!bPath.isEmpty() && !bPath.endsWith(QLatin1Char('/')))
            bPath += QLatin1Char('/');
    } else if (!unreadable.contains(QStringLiteral("bpath"))) {
        // Only an absent value falls back to programRoot; an unreadable one leaves bPath as it
        // was.
        bPath = programRoot;
    }
    // An absent value defaults to One, so loc and ltext read as on until something else is stored.
    showLocation = readText(store, explorerKey, QStringLiteral("loc"), *this).value_or(One) == One;
    textBottom = readText(store, explorerKey, QStringLiteral("ltext"), *this).value_or(One) == One;
    {
        const QString vs = readText(store, explorerKey, QStringLiteral("vs"), *this).value_or(One);
        const int n = wholeNumber(vs).value_or(1);
        // "7" gives 4, "-3" gives 0, and text that is not a number gives 1, the same as an absent
        // value.
        viewStyle = n > 4 ? 4 : (n < 1 ? 0 : n);
    }

    store.createKey(indexKey);
    if (const auto v = readText(store, indexKey, QStringLiteral("Subd"), *this))
        subDirectory = *v;
    if (const auto v = readText(store, indexKey, QStringLiteral("ifile"), *this))
        indexFile = *v;
    // "9" is bounded to 5 and "0" to 1. Text such as "two" is noted like a failed read, so columns
    // keeps its value and save leaves the stored text alone.
    if (const auto v = readText(store, indexKey, QStringLiteral("nc"), *this)) {
        if (const std::optional<int> n = wholeNumber(*v)) {
            columns = qBound(1, *n, 5);
        } else {
            unreadable.insert(QStringLiteral("nc"));
            readErrors << QStringLiteral("'%1' is not a valid integer value").arg(*v);
        }
    }
    // Unlike loc and ltext, an absent multipage or usetemplates reads as off.
    multipage = readText(store, indexKey, QStringLiteral("multipage"), *this).value_or(QString()) == One;
    useTemplates = readText(store, indexKey, QStringLiteral("usetemplates"), *this).value_or(QString()) == One;
    if (const auto v = readText(store, indexKey, QStringLiteral("spt"), *this))
        singlePageTemplate = *v;
    if (const auto v = readText(store, indexKey, QStringLiteral("mptc"), *this))
        categoryTemplate = *v;
    if (const auto v = readText(store, indexKey, QStringLiteral("mptd"), *this))
        detailTemplate = *v;

    // Both keys are only created here; no value under them is read.
    store.createKey(searchKey);
    store.createKey(builderKey);
    reloadRuleOptions(store);
}

void SettingsValues::reloadRuleOptions(SettingsStore &store)
{
    // The four rule names are cleared so a re-read after the rule editor starts fresh; a read that
    // fails again puts its name back.
    for (const char *name : {"autosize", "multiline", "pname", "schema"})
        unreadable.remove(QString::fromLatin1(name));
    store.createKey(RuleBase::keyPath);
    // autoSize keeps its previous value when absent, whereas multiLine and protectName fall to
    // false.
    if (const auto v = readText(store, RuleBase::keyPath, QStringLiteral("autosize"), *this))
        autoSize = *v == One;
    multiLine = readText(store, RuleBase::keyPath, QStringLiteral("multiline"), *this).value_or(QString()) == One;
    protectName = readText(store, RuleBase::keyPath, QStringLiteral("pname"), *this).value_or(QString()) == One;
    // Rebuilt on each call, so rule bases the editor added or removed appear in the combo's list.
    ruleBases.clear();
    RuleBase::listNames(ruleBases);
    schema.clear();
    if (const auto v = readText(store, RuleBase::keyPath, QStringLiteral("schema"), *this))
        schema = *v;
}

// Keys are lower case to match unreadable. bpath passes through trimAnsi here exactly as save
// writes it, so a comparison sees the text that would be stored.
QMap<QString, QString> SettingsValues::texts() const
{
    return {
        {QStringLiteral("bpath"), trimAnsi(bPath)},
        {QStringLiteral("loc"), flag(showLocation)},
        {QStringLiteral("ltext"), flag(textBottom)},
        {QStringLiteral("vs"), QString::number(viewStyle)},
        {QStringLiteral("subd"), subDirectory},
        {QStringLiteral("ifile"), indexFile},
        {QStringLiteral("nc"), QString::number(columns)},
        {QStringLiteral("multipage"), flag(multipage)},
        {QStringLiteral("usetemplates"), flag(useTemplates)},
        {QStringLiteral("spt"), singlePageTemplate},
        {QStringLiteral("mptc"), categoryTemplate},
        {QStringLiteral("mptd"), detailTemplate},
        {QStringLiteral("autosize"), flag(autoSize)},
        {QStringLiteral("multiline"), flag(multiLine)},
        {QStringLiteral("pname"), flag(protectName)},
        {QStringLiteral("schema"), schema},
    };
}

void SettingsValues::takeChangedValues(const SettingsValues &shown)
{
    const QMap<QString, QString> now = texts();
    const QMap<QString, QString> before = shown.texts();
    // Both maps come from texts(), so they have the same keys. Example: nc was unreadable, the
    // form showed 2 and now holds 3, so "nc" leaves unreadable and save writes 3.
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (it.value() != before.value(it.key()))
            unreadable.remove(it.key());
}

QStringList SettingsValues::save(SettingsStore &store) const
{
    // A value that could not be read is left as it is stored.
    const auto write = [&](const QString &key, const QString &name, const QString &value) {
        if (!unreadable.contains(name.toLower()))
            store.writeString(key, name, value);
    };
    // An empty folder is never written, so the stored default folder stays.
    const QString folder = trimAnsi(bPath);
    if (!folder.isEmpty())
        write(explorerKey, QStringLiteral("bPath"), folder);
    write(explorerKey, QStringLiteral("loc"), flag(showLocation));
    write(explorerKey, QStringLiteral("ltext"), flag(textBottom));
    write(explorerKey, QStringLiteral("vs"), QString::number(viewStyle));

    write(indexKey, QStringLiteral("Subd"), subDirectory);
    write(indexKey, QStringLiteral("iFile"), indexFile);
    write(indexKey, QStringLiteral("nc"), QString::number(columns));
    write(indexKey, QStringLiteral("multipage"), flag(multipage));
    write(indexKey, QStringLiteral("usetemplates"), flag(useTemplates));
    write(indexKey, QStringLiteral("spt"), singlePageTemplate);
    write(indexKey, QStringLiteral("mptc"), categoryTemplate);
    write(indexKey, QStringLiteral("mptd"), detailTemplate);

    write(RuleBase::keyPath, QStringLiteral("autosize"), flag(autoSize));
    write(RuleBase::keyPath, QStringLiteral("multiline"), flag(multiLine));
    write(RuleBase::keyPath, QStringLiteral("pname"), flag(protectName));
    QStringList notSaved;
    // An unreadable schema is neither written nor reported.
    if (unreadable.contains(QStringLiteral("schema")))
        return notSaved;
    // When storeCurrent returns true the schema needs no report; otherwise the stored name is read
    // so the report can say which name stays.
    if (RuleBase::storeCurrent(store, schema))
        return notSaved;
    // Only a rule base on disk is recorded: say so rather than let the old name stand unseen.
    const std::optional<QString> kept = store.readText(RuleBase::keyPath, QStringLiteral("schema"));
    // Example: schema "Q" with no such rule base gives the first line; an empty schema while "R"
    // is stored gives the second line naming "R"; both empty gives no line.
    if (!schema.isEmpty()) {
        notSaved << QStringLiteral("Default Schema \"%1\" was not saved: there is no rule base of that name in %2.")
                        .arg(schema, QDir::toNativeSeparators(RuleBase::folder()));
    } else if (kept && !kept->isEmpty()) {
        notSaved << QStringLiteral("Default Schema was not saved: no name is given, so \"%1\" stays the default schema.")
                        .arg(*kept);
    }
    return notSaved;
}
