#pragma once
#include "core/TicketPrint.h"

#include <QDialog>
#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;

// "票据预览": a filled ticket as it will print, page by page; "打印" sends it
// to the printer of the print settings (with the print dialog when they ask
// for it), "退出" closes.
class TForm_TicketPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_TicketPreview(const TicketRun &run, QWidget *parent = nullptr);
    ~TForm_TicketPreview() override;

    int pageCount() const;
    void rebuild();
    void print();

private:
    void paint(QPrinter *printer);

    TicketRun m_run;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview;
    QLabel *m_status;
};
