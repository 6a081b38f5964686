#pragma once
// "Extraction Status": the log of the package procedures, created hidden at start-up,
// shown when a procedure ends and hidden again by Close.
#include "explorer/packages/packagelog.h"

#include <QWidget>

class QFrame;
class QPlainTextEdit;
class QPushButton;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);

    QFrame *Panel1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Close"

    // Memo1's lines as the log the reader writes to.
    PackageLog &log() { return m_log; }

public slots:
    void Button1Click();

private:
    class MemoLog : public PackageLog {
    public:
        explicit MemoLog(TForm1 &form) : m_form(form) {}
        void clear() override;
        void processEvents() override;

    protected:
        void addLine(const QString &line) override;

    private:
        TForm1 &m_form;
    };
    MemoLog m_log{*this};
};

extern TForm1 *Form1;
