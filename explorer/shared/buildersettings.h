#pragma once
// The builder's options under \Software\BRCT\KOVAMSO. All values are strings; only
// llist and pvocab are ever created, the others are written back only when present.
#include <QString>
#include <optional>

class SettingsStore;

// Shared by every builder window of one run.
extern QString LookupListAppend;  // "1": typed values grow the lookup lists
extern QString CurrentVocabulary; // base name of lists/<name>.bstf last used

struct BuilderOptions {
    QString lookupListAppend = QStringLiteral("1");
    std::optional<bool> autoSize; // nullopt: no value, the box stays as designed
    bool multiLine = false;
    bool removeBlank = false;     // rblank
    bool protectName = false;     // pname
    std::optional<QString> schema;
    QString currentVocabulary = QStringLiteral("default");
};

// What the window holds when it closes.
struct BuilderOptionsState {
    bool autoSize = false;
    bool multiLine = false;
    bool removeBlank = false;
    bool protectName = false;
    QString schemaText;        // scname's text
    QString currentVocabulary;
    QString lookupListAppend;
};

class BuilderSettings {
public:
    static const QString KeyPath; // "\Software\BRCT\KOVAMSO"

    // GetDefaults: what the registry says, with the defaults for missing values.
    static BuilderOptions read(SettingsStore &store);
    // SetDefaults: writes in the builder's order; throws SettingsError when the store cannot be written.
    static void write(SettingsStore &store, const BuilderOptionsState &state);
};
