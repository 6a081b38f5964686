#pragma once
// The builder's Load Defaults and Write Defaults commands on steps 1 and 2, over the
// fields they fill, with the messages the builder shows.
class Messages;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// The nine step 2 fields that summary.def holds.
struct SummaryFieldWidgets {
    QLineEdit *title = nullptr;      // Edit2
    QComboBox *category = nullptr;   // edit3
    QLineEdit *subject = nullptr;    // subj
    QComboBox *company = nullptr;    // Edit6
    QComboBox *author = nullptr;     // Edit5
    QPlainTextEdit *comments = nullptr; // ComEdit
    QComboBox *copyright = nullptr;  // Edit4
    QComboBox *language = nullptr;   // Edit7
    QLineEdit *documentNumber = nullptr; // Edit8
};

namespace BuilderDefaults {
// Step 1 Load Defaults: both memos emptied, then filled from kw.def and desc.def when
// they exist; a file that cannot be read is passed over silently.
void loadStep1(QPlainTextEdit *keywords, QPlainTextEdit *description);
// Step 1 Write Defaults.
void writeStep1(const QPlainTextEdit *keywords, const QPlainTextEdit *description, Messages &messages);
// Step 2 Load Defaults: without summary.def the nine fields are emptied; a file that
// cannot be read is reported and changes nothing.
void loadStep2(const SummaryFieldWidgets &fields, Messages &messages);
// Step 2 Write Defaults.
void writeStep2(const SummaryFieldWidgets &fields, Messages &messages);
} // namespace BuilderDefaults
