#pragma once
// Where the builder's vocabularies live under the program folder, and the one rule
// for names that come from the user or from shared files.
#include <QString>

namespace VocabularyFiles {
QString listsFolder();   // <program folder>lists/
QString schemasFolder(); // <program folder>schemas/
QString dataFolder();    // <program folder>data/

// folder + fileName, or the file of the folder whose name matches without regard to
// case: the Windows programs named the same list "Category.txt" and "category.txt".
QString resolve(const QString &folder, const QString &fileName);

// lists/<name>.bstf, data/<field>.dat; empty when the name is not a safe file name.
QString subjectTreePath(const QString &vocabulary);
QString dataFilePath(const QString &fieldName);

// The message for a name refused because it holds a path separator or "..".
QString unsafeNameText(const QString &name);
} // namespace VocabularyFiles
