#pragma once
// The List Editor: edits the builder's lookup lists, lists/<name>.txt.
#include "explorer/vocabulary/valuelisteditor.h"

class QComboBox;

class TSrchFrm : public ValueListEditor {
    Q_OBJECT
public:
    explicit TSrchFrm(QWidget *parent = nullptr);

    QComboBox *ComboBox1 = nullptr;
    // Full path of the list being edited; "N" when none is chosen.
    QString CurrentListFile = QStringLiteral("N");

    void ComboBox1Change();

protected:
    QString currentFile() const override { return CurrentListFile; }
    void reportNoFile() override;
};
