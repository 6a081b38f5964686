#pragma once
// The rule grid of the rule-base editor: row 0 holds the captions, every further row one
// rule. Cells keep their whole text; with multi-line cells off a cell shows and edits only
// its first line: the lines after it stay in the cell until that line is changed, and then
// the new line is the cell's whole text.
#include <QTableWidget>

class GridModel;

class RuleGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit RuleGrid(QWidget *parent = nullptr);

    bool multiLine() const { return m_multiLine; }
    void setMultiLine(bool on); // row height 30 on, 18 off
    void setDefaultRowHeight(int height);
    bool protectName() const { return m_protectName; }
    void setProtectName(bool on) { m_protectName = on; }
    bool canEditCell(int col, int row) const; // grid1CanEditCell
    void setAutoSize(bool on);

    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString &text);
    GridModel toModel() const;
    void fromModel(const GridModel &grid);

    void endCellEdit(); // the text being typed reaches the cell
    void insertRuleRow(); // an empty row at the current row's place (Add Row, Insert)
    void removeRuleRow(); // the current rule row (Delete Row)
    void moveNext();      // Enter: the next cell from left to right; after the last, a new row

    // The text a cell shows: the first line only when multi-line cells are off.
    static QString shownText(const QString &text, bool multiLine);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void copyCells(bool cut);
    void pasteCells();

    bool m_multiLine = false;
    bool m_protectName = false;
    int m_rowHeight = 18;
};
