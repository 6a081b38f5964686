#pragma once
// The Subject Selector: shows one vocabulary (lists/<name>.bstf) as a tree and puts
// the ":"-joined path of a chosen term into the builder's Subject field.
#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class Tsubjtree : public QDialog {
    Q_OBJECT
public:
    // `subj` is the builder's Subject field; the vocabulary comes from CurrentVocabulary.
    explicit Tsubjtree(QLineEdit *subj, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QString PathSeparator = QStringLiteral(":");

    void AddClick();
    void ReplaceClick();
    void TreeView1DblClick();
    void ComboBox1Change();
    void HelpClick();

protected:
    void done(int result) override;

private:
    void loadVocabulary(const QString &name);
    static QString ProgramFolderLists();
    QLineEdit *m_subj;
};
