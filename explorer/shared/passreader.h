#pragma once
// The property reader of one kind of a pass over documents. Every pass reports a reader
// that cannot be made the same way: the box "Unable To Launch Microsoft Office Application".
#include <QString>
#include <functional>
#include <memory>

class Messages;
class ProgressSink;
class PropertyReader;
struct DocumentBatches;

using ReaderMaker = std::function<std::unique_ptr<PropertyReader>()>;

// The new reader; nullptr after showing the box, with the reason in `failure`.
std::unique_ptr<PropertyReader> LaunchPropertyReader(const ReaderMaker &make, Messages &messages, QString *failure = nullptr);

// Shows the progress bar of a pass over `batches` under the pass's own `caption` (never the
// last pass's), counting .mdb paths although they are never opened (as the bar always did),
// and lets pending events run; returns that total.
int ShowPassProgress(ProgressSink &progress, const DocumentBatches &batches, const QString &caption);

// The caption of the passes that only read documents (search, index).
extern const QString ReadingCaption;
