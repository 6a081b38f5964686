#pragma once
// "Output Page(s) Settings": the options that shape the contents index pages. Copies
// them from the contents index builder when shown and back on "&Ok" only.
#include "explorer/contentsindex/indexsettings.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLineEdit;
class QLabel;
class QRadioButton;
class QSpinBox;
class QTabWidget;

class Tmidxsettings : public QDialog {
    Q_OBJECT
public:
    // `options` are the builder window's; written only by "&Ok".
    explicit Tmidxsettings(IndexOutputSettings &options, QWidget *parent = nullptr);
    ~Tmidxsettings() override;

    QTabWidget *PageControl = nullptr;
    QRadioButton *RadioButton1 = nullptr; // single page
    QRadioButton *RadioButton2 = nullptr; // multiple pages
    QSpinBox *ColumnsEdit = nullptr;
    QCheckBox *cbHideUnknown = nullptr;
    QLabel *SubdLabel = nullptr;
    QLineEdit *SubdEdit = nullptr;
    QLineEdit *IndexFileEdit = nullptr;
    QCheckBox *cbUseTemplates = nullptr;
    QLineEdit *sptEdit = nullptr;
    QLineEdit *mptcEdit = nullptr;
    QLineEdit *mptdEdit = nullptr;

    // Runs the open dialog: (initial folder, preselected name) -> chosen path or "".
    std::function<QString(const QString &, const QString &)> chooseTemplate;

    void FormShow();
    void RadioButton1Click();
    void Button2Click(); // "&Ok"
    void Button1Click(); // "&Cancel"
    void Button3Click(); // "He&lp"
    void sptEditButtonClick();
    void mptcEditButtonClick();
    void mptdEditButtonClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void copyFromBuilder();
    void browse(QLineEdit *edit);

    IndexOutputSettings &m_options;
};

extern Tmidxsettings *midxsettings;
