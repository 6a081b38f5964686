/*
 * Reads and writes the builder's options as string values under one registry key, through
 * RegistryKey. read starts from defaults and replaces each one with the stored value if there is
 * one. write updates most values only when they already exist, always writes llist, and writes
 * pvocab whenever the vocabulary is non-empty. Flags are stored as "1" or "0" and read as true
 * only for exactly "1".
 */
#include "explorer/shared/buildersettings.h"

#include "platform/settingsstore.h"

QString LookupListAppend;
QString CurrentVocabulary;

const QString BuilderSettings::KeyPath = QStringLiteral("\\Software\\BRCT\\KOVAMSO");

namespace {

const QString One = QStringLiteral("1");

QString flag(bool on) { return on ? One : QStringLiteral("0"); }

} // namespace

BuilderOptions BuilderSettings::read(SettingsStore &store)
{
    RegistryKey key(store, KeyPath);
    BuilderOptions o;

    // An empty stored llist counts as missing, so a stored "" reads as "1", while a stored "0"
    // stays "0".
    o.lookupListAppend = One;
    if (auto v = key.readText(QStringLiteral("llist")))
        o.lookupListAppend = v->isEmpty() ? One : *v;

    // autosize stays nullopt when the value is absent, whereas the other flags read as false.
    if (auto v = key.readText(QStringLiteral("autosize")))
        o.autoSize = (*v == One);

    o.multiLine = key.readText(QStringLiteral("multiline")).value_or(QString()) == One;
    o.removeBlank = key.readText(QStringLiteral("rblank")).value_or(QString()) == One;
    o.protectName = key.readText(QStringLiteral("pname")).value_or(QString()) == One;

    if (auto v = key.readText(QStringLiteral("schema")))
        o.schema = *v;

    if (auto v = key.readText(QStringLiteral("pvocab")))
        o.currentVocabulary = *v;
    else
        o.currentVocabulary = QStringLiteral("default");
    return o;
}

void BuilderSettings::write(SettingsStore &store, const BuilderOptionsState &s)
{
    RegistryKey key(store, KeyPath);
    if (key.valueExists(QStringLiteral("Autosize")))
        key.writeString(QStringLiteral("Autosize"), flag(s.autoSize));
    if (key.valueExists(QStringLiteral("rblank")))
        key.writeString(QStringLiteral("rblank"), flag(s.removeBlank));
    // An empty schema text never overwrites a stored schema.
    if (key.valueExists(QStringLiteral("schema")) && !s.schemaText.isEmpty())
        key.writeString(QStringLiteral("schema"), s.schemaText);
    if (!s.currentVocabulary.isEmpty())
        key.writeString(QStringLiteral("pvocab"), s.currentVocabulary);
    if (key.valueExists(QStringLiteral("multiline")))
        key.writeString(QStringLiteral("multiline"), flag(s.multiLine));
    if (key.valueExists(QStringLiteral("pname")))
        key.writeString(QStringLiteral("pname"), flag(s.protectName));
    // llist is the only value written without a check, so the first write creates it.
    key.writeString(QStringLiteral("llist"), s.lookupListAppend);
}
