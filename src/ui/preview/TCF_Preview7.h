#pragma once
#include "ui/controls/TNumEdit.h"
#include "ui/preview/Report.h"
#include "platform/ui/GuardedEvents.h"
#include <QDialog>
#include <memory>

class QAction;
class QComboBox;
class QGraphicsView;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QToolButton;

// The report preview: a page viewer with a tool bar (close, print, page
// buttons, page number, zoom list), a status line and keyboard navigation in
// the page number edit. The report is laid out once per show, when the page
// number edit first takes the focus (it is the first control of the tab order).
class TCF_Preview7 : public kel::ui::GuardedEvents<QDialog> {
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget* owner = nullptr);
    ~TCF_Preview7() override;

    // Shows the report in the preview, modal (through the dialog service).
    void Execute(kel::report::Report& report);
    // The report shown; the preview shares its ownership.
    void setReport(std::shared_ptr<kel::report::Report> report);
    kel::report::Report* report() const { return m_report.get(); }

    QPrintPreviewWidget* ppViewer1;
    QLabel* L_Status;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QToolButton* SpeedButton3;   // first page
    QToolButton* SpeedButton4;   // previous page
    QToolButton* SpeedButton5;   // next page
    QToolButton* SpeedButton6;   // last page
    QLabel* Label_Paginacao;
    TNumEdit* NumEdit1;          // page number: whole numbers, thousands separated
    QLabel* Label_Zoom;
    QComboBox* AdrockComboBox1;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* IrParaPagina1;
    QAction* Zoom1;
    QAction* Sair1;

    bool Generated() const { return m_generated; }
    int GenerateCount() const { return m_generateCount; }   // layout passes since creation
    int PageCount() const { return m_pageCount; }
    int CurrentPage() const;                                // 1-based

    // Handlers.
    virtual void FormShow();
    virtual void NumEdit1Enter();
    virtual void NumEdit1Exit();
    virtual void AdrockComboBox1Change();
    virtual void B_ImprimeClick();
    virtual void B_SairClick();
    void GotoPage(int page);   // 1-based, kept within the pages
    int NumEdit1Value() const;
    void setNumEdit1Value(int value);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintRequested(QPrinter* printer);
    void ensureGenerated();
    void viewerChanged();
    bool numEditKey(QKeyEvent* key);
    QGraphicsView* view() const;
    QRect pageRectInView(int page) const;   // viewport coordinates of a page (1-based)
    void scrollToPageTop(int page);
    void scrollToPageBottom(int page);
    void scrollBy(int dy);
    void keepPlaceAcrossResize();

    std::unique_ptr<QPrinter> m_printer;
    std::shared_ptr<kel::report::Report> m_report;
    bool m_generated = false;
    int m_generateCount = 0;
    int m_pageCount = 0;
    bool m_placePending = false;
};
