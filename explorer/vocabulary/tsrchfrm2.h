#pragma once
// The Custom Field Data Editor: edits the drop-down values of one custom field,
// data/<field name>.dat. One instance lives for the whole run.
#include "explorer/vocabulary/valuelisteditor.h"

class QLineEdit;

class TSrchFrm2 : public ValueListEditor {
    Q_OBJECT
public:
    explicit TSrchFrm2(QWidget *parent = nullptr);

    // Read-only box with the full path of the value file; the opener fills it.
    QLineEdit *ComboBox1 = nullptr;
    // The file Save writes, taken from ComboBox1 when the window is shown; "N" at first.
    QString CurrentDataFile = QStringLiteral("N");

    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    QString currentFile() const override { return CurrentDataFile; }
};

// The run's instance, created at start-up.
extern TSrchFrm2 *SrchFrm2;
