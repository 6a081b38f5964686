#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

// The property builder: reads one document's properties into its fields and
// writes them (and the custom grid) to a batch of documents.
class TkbForm : public QDialog
{
    Q_OBJECT
public:
    explicit TkbForm(QWidget *parent = nullptr);
    ~TkbForm() override;

    struct
    {
        QString FileName;
    } SelFile;
    QStringList BatchFiles;

    // Reads SelFile.FileName into the fields and the grid, with the wait window.
    void ReadFileProperties();
};
