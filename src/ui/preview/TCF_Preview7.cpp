/*
 * Shows a report in a dialog with page navigation, zoom and printing. The viewer asks for its
 * pages through a signal; the first request after showing, or the page edit taking the focus, lays
 * the report out on the printer the viewer shares, and later requests only paint. The page edit is
 * meant to hold the focus and steers the viewer: the event filter turns its keys into page changes
 * and scrolling, and changes in the viewer are written back to it. The page count is 0 until a
 * layout has succeeded, which keeps page navigation idle.
 */
#include "ui/preview/TCF_Preview7.h"
#include "platform/ui/GuardedEvents.h"
#include "platform/ui/DialogService.h"
#include "ui/base/ToolBarStrip.h"
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

using kel::ui::guarded;

namespace {

// The order matters: AdrockComboBox1Change() matches the first three by position and reads any
// other item as a number followed by one percent sign.
const QStringList kZoomItems = {
    QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
    QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
    QStringLiteral("100%"), QStringLiteral("150%")};

// Vertical increments that Page Up and Page Down move within a page.
constexpr int kPageKeySteps = 10;

} // namespace

TCF_Preview7::TCF_Preview7(QWidget* owner)
    : kel::ui::GuardedEvents<QDialog>(owner), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("CF_Preview7"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowState(Qt::WindowMaximized);
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto strip = kel::ui::ToolBarStrip::create(this, 70, 26);
    layout->addWidget(strip.Panel_ToolBar);
    B_Sair = strip.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                             kel::ui::standardGlyph(QStyle::SP_DialogCloseButton));
    B_Imprime = strip.addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                QStringLiteral("Imprimir o relatório"), kel::ui::standardGlyph(QStyle::SP_FileIcon));
    strip.addSeparator(QStringLiteral("Separator1"), 8);
    SpeedButton3 = strip.addButton(QStringLiteral("SpeedButton3"), {}, QStringLiteral("Primeira página"),
                                   kel::ui::standardGlyph(QStyle::SP_MediaSkipBackward));
    SpeedButton4 = strip.addButton(QStringLiteral("SpeedButton4"), {}, QStringLiteral("Página anterior"),
                                   kel::ui::standardGlyph(QStyle::SP_MediaSeekBackward));
    SpeedButton5 = strip.addButton(QStringLiteral("SpeedButton5"), {}, QStringLiteral("Próxima página"),
                                   kel::ui::standardGlyph(QStyle::SP_MediaSeekForward));
    SpeedButton6 = strip.addButton(QStringLiteral("SpeedButton6"), {}, QStringLiteral("Última página"),
                                   kel::ui::standardGlyph(QStyle::SP_MediaSkipForward));
    for (QToolButton* b : {SpeedButton3, SpeedButton4, SpeedButton5, SpeedButton6})
        b->setMinimumWidth(26);
    strip.addSeparator(QStringLiteral("Separator2"), 8);

    Label_Paginacao = new QLabel(QStringLiteral("Paginação"), strip.ToolBar1);
    strip.buttons->addWidget(Label_Paginacao);
    NumEdit1 = new TNumEdit(strip.ToolBar1);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignmentProperty(Qt::AlignCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setFixedWidth(60);
    strip.buttons->addWidget(NumEdit1);
    strip.addSeparator(QStringLiteral("Separator3"), 8);

    Label_Zoom = new QLabel(QStringLiteral("Zoom"), strip.ToolBar1);
    strip.buttons->addWidget(Label_Zoom);
    AdrockComboBox1 = new QComboBox(strip.ToolBar1);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->addItems(kZoomItems);
    strip.buttons->addWidget(AdrockComboBox1);
    strip.addStretch();

    ppViewer1 = new QPrintPreviewWidget(m_printer.get(), this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // Neither the viewer nor its inner view takes the focus, so a click on a page leaves the
    // keyboard with NumEdit1.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
    layout->addWidget(ppViewer1, 1);
    if (QGraphicsView* v = view()) {
        v->setFocusPolicy(Qt::NoFocus);
        // The filter on the inner view is there for its resizes, which keepPlaceAcrossResize() has
        // to catch before the pages are refitted.
        kel::ui::installGuardedEventFilter(v, this);
    }

    L_Status = new QLabel(QStringLiteral("..."), this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(L_Status);

    // The page number edit is the first control that takes the focus.
    setTabOrder(NumEdit1, AdrockComboBox1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = kel::ui::addMenuItem(this, PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                                    QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    IrParaPagina1 = kel::ui::addMenuItem(this, PopupMenu1, QStringLiteral("IrParaPagina1"),
                                         QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = kel::ui::addMenuItem(this, PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"),
                                 QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    Sair1 = kel::ui::addMenuItem(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"),
                                 QKeySequence(Qt::Key_Escape));

    // Menu items for printing and leaving click the buttons, so both ways run the same handler and
    // a disabled button blocks both.
    connect(Imprime1, &QAction::triggered, B_Imprime, &QToolButton::click);
    connect(IrParaPagina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    connect(Sair1, &QAction::triggered, B_Sair, &QToolButton::click);

    connect(B_Sair, &QToolButton::clicked, this, [this] { guarded([this] { B_SairClick(); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { guarded([this] { B_ImprimeClick(); }); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { guarded([this] { GotoPage(1); }); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { guarded([this] { GotoPage(CurrentPage() - 1); }); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { guarded([this] { GotoPage(CurrentPage() + 1); }); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { guarded([this] { GotoPage(m_pageCount); }); });
    // The activated signal comes from a choice by the user, not from setCurrentIndex(), so code
    // that sets the index must call the handler itself.
    connect(AdrockComboBox1, &QComboBox::activated, this, [this] { guarded([this] { AdrockComboBox1Change(); }); });
    connect(ppViewer1, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) {
        guarded([this, p] { paintRequested(p); });
    });
    // Scrolling in the viewer can change the current page, and this keeps the edit and the status
    // line in step with it.
    connect(ppViewer1, &QPrintPreviewWidget::previewChanged, this, [this] { viewerChanged(); });

    kel::ui::installGuardedEventFilter(NumEdit1, this);
    setNumEdit1Value(1);
}

TCF_Preview7::~TCF_Preview7() = default;

void TCF_Preview7::setReport(std::shared_ptr<kel::report::Report> report)
{
    m_report = std::move(report);
    // The new report is laid out at the next paint request or when the edit is entered, not here.
    m_generated = false;
    if (m_report && !m_report->title().isEmpty())
        m_printer->setDocName(m_report->title());
}

void TCF_Preview7::Execute(kel::report::Report& report)
{
    // The caller keeps the report; the preview only borrows it while shown.
    setReport(std::shared_ptr<kel::report::Report>(&report, [](kel::report::Report*) {}));
    setModal(true);
    kel::ui::dialogs().execModal(*this);
    // Drops the borrowed pointer before the caller's report can go away. A late paint request then
    // finds no report and paints nothing.
    m_report.reset();
}

int TCF_Preview7::NumEdit1Value() const
{
    // The page is the whole part of the edit's number.
    const double v = NumEdit1->Value();
    // The limits are tested first because converting a double outside the range of int is
    // undefined. 2.9 gives 2, and 3000000000 gives INT_MAX.
    return v >= INT_MAX ? INT_MAX : (v <= INT_MIN ? INT_MIN : int(v));
}

void TCF_Preview7::setNumEdit1Value(int value)
{
    NumEdit1->setValue(value);
}

int TCF_Preview7::CurrentPage() const
{
    // Before a layout the viewer's own page number means nothing, so 0 stands for no page.
    return m_pageCount > 0 ? ppViewer1->currentPage() : 0;
}

void TCF_Preview7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window, and must not reset the zoom the user chose.
    if (!event->spontaneous()) {
        guarded([this] { FormShow(); });
        NumEdit1->setFocus(Qt::OtherFocusReason);
    }
}

// Showing a window that is already visible keeps its layout; only a change from hidden to visible
// asks for a new one.
void TCF_Preview7::setVisible(bool visible)
{
    // The generated flag is cleared as the window is shown, before the viewer
    // first asks for its pages.
    if (visible && !isVisible())
        m_generated = false;
    QDialog::setVisible(visible);
}

void TCF_Preview7::FormShow()
{
    // Each opening starts at page width. Setting the index does not emit activated, hence the
    // direct call below.
    AdrockComboBox1->setCurrentIndex(0);
    AdrockComboBox1Change();
}

void TCF_Preview7::ensureGenerated()
{
    if (m_generated)
        return;
    // Set before the work, so that a request arriving during the layout does not start another. If
    // the layout throws, the count stays 0 and it is not tried again until the window is shown
    // anew or gets another report.
    m_generated = true;
    ++m_generateCount;
    m_pageCount = 0;
    if (!m_report)
        return;
    // The paper must be set before printableRect() is read, or the report would be laid out for
    // the previous orientation.
    m_printer->setPageLayout(m_report->pageLayout());
    m_pageCount = std::max(1, m_report->generate(*m_printer, kel::report::printableRect(*m_printer)));
}

// Lays the report out if the edit gets the focus before the viewer has asked for pages. Later
// entries return at once, so coming back to the edit does not move the view.
void TCF_Preview7::NumEdit1Enter()
{
    if (m_generated)
        return;
    ensureGenerated();
    // Makes the viewer request its pages. The layout is already done by now, so that request only
    // paints.
    ppViewer1->updatePreview();
    scrollToPageTop(1);
    viewerChanged();
}

void TCF_Preview7::paintRequested(QPrinter* printer)
{
    ensureGenerated();
    if (m_report)
        kel::report::paintPages(*m_report, *printer, m_pageCount);
}

void TCF_Preview7::viewerChanged()
{
    const int page = CurrentPage();
    // Without a page the edit keeps its number instead of showing 0.
    if (page > 0)
        setNumEdit1Value(page);
    L_Status->setText(m_pageCount > 0 ? QStringLiteral("Página %1 de %2").arg(page).arg(m_pageCount)
                                      : QStringLiteral("..."));
}

void TCF_Preview7::GotoPage(int page)
{
    // Besides there being nowhere to go, std::clamp needs an upper bound not below 1.
    if (m_pageCount <= 0)
        return;
    // Callers may pass numbers out of range: going back from page 1 asks for 0 and stays on 1, and
    // 99 typed in a report of 5 pages goes to 5.
    ppViewer1->setCurrentPage(std::clamp(page, 1, m_pageCount));
    // Called directly because the viewer may already be on that page and report no change, and the
    // number typed would then stay in the edit.
    viewerChanged();
}

void TCF_Preview7::NumEdit1Exit()
{
    GotoPage(NumEdit1Value());
}

void TCF_Preview7::AdrockComboBox1Change()
{
    const QString item = AdrockComboBox1->currentText();
    if (item == kZoomItems[0]) {
        ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
    } else if (item == kZoomItems[1]) {
        ppViewer1->setZoomMode(QPrintPreviewWidget::FitInView);
    } else if (item == kZoomItems[2]) {
        ppViewer1->setZoomFactor(1.0);
    } else {
        // "75%" loses its last character and becomes a factor of 0.75.
        QString percent = item;
        percent.chop(1);
        ppViewer1->setZoomFactor(percent.toDouble() / 100.0);
    }
    // Hands the keyboard back to the edit, where the page and scroll keys are handled.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::B_ImprimeClick()
{
    // Pages can only be painted once their count is known, so a missing layout is made before the
    // dialog opens.
    if (!m_generated)
        NumEdit1Enter();
    QPrintDialog dialog(m_printer.get(), this);
    if (kel::ui::dialogs().execModal(dialog) == QDialog::Accepted)
        ppViewer1->print();
}

void TCF_Preview7::B_SairClick()
{
    close();
}

void TCF_Preview7::contextMenuEvent(QContextMenuEvent* event)
{
    PopupMenu1->popup(event->globalPos());
}

bool TCF_Preview7::eventFilter(QObject* watched, QEvent* event)
{
    // A filter runs before the view handles the event, so the pages still have their old geometry
    // here. The event then goes on to the view as usual.
    if (event->type() == QEvent::Resize && watched == view())
        keepPlaceAcrossResize();
    if (watched == NumEdit1) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Focus events are acted on but not consumed, because the edit needs them for its own
            // cursor and selection.
            guarded([this] { NumEdit1Enter(); });
            break;
        case QEvent::FocusOut:
            guarded([this] { NumEdit1Exit(); });
            break;
        case QEvent::ShortcutOverride: {
            // The window's shortcuts win over the edit's own (Ctrl+Z is the zoom, not undo).
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Print) || key->key() == Qt::Key_Escape
                || (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_G)) {
                event->ignore();
                // Consuming the event keeps the edit from claiming the key. Left ignored, it is
                // then delivered as the window's shortcut.
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            bool handled = false;
            guarded([&] { handled = numEditKey(static_cast<QKeyEvent*>(event)); });
            // Keys not handled, such as digits, return false and are typed into the edit.
            return handled;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The viewer offers no access to its inner view, so it is looked up among its children. Callers
// have to allow for null.
QGraphicsView* TCF_Preview7::view() const
{
    return ppViewer1->findChild<QGraphicsView*>();
}

// The rectangle is in viewport pixels: a top of -200 means the page starts 200 pixels above the
// visible part. It is invalid when there is no such page, which callers test for.
QRect TCF_Preview7::pageRectInView(int page) const
{
    QGraphicsView* v = view();
    if (!v || !v->scene() || page < 1)
        return {};
    // The scene lists its items in stacking order, not page order, so they are sorted from top to
    // bottom. This counts every item as a page and relies on the pages lying one below the other.
    QList<QGraphicsItem*> pages = v->scene()->items();
    std::sort(pages.begin(), pages.end(), [](QGraphicsItem* a, QGraphicsItem* b) {
        return a->sceneBoundingRect().top() < b->sceneBoundingRect().top();
    });
    if (page > pages.size())
        return {};
    return v->mapFromScene(pages[page - 1]->sceneBoundingRect()).boundingRect();
}

void TCF_Preview7::keepPlaceAcrossResize()
{
    // The viewer refits its pages to a new size but keeps its scroll position
    // in pixels, which at the new scale points elsewhere (a preview opened
    // maximized showed its first page cut off at the top). The place within
    // the current page comes back once the viewer has refitted.
    if (m_placePending || m_pageCount <= 0)
        return;
    const int page = CurrentPage();
    const QRect r = pageRectInView(page);
    if (!r.isValid() || r.height() <= 0)
        return;
    // The place is the share of the page above the viewport: a top of -300 on a height of 1000
    // gives 0.3. If the refitted page is 1500 high with its top still at -300, scrolling by -300 +
    // 450 = 150 puts the top at -450, which is 0.3 again.
    const double place = double(-r.top()) / r.height();
    // While a correction is pending, further resizes are skipped, so the place measured before the
    // first of them is the one restored.
    m_placePending = true;
    // The zero timer fires once control is back in the event loop, after the view has handled the
    // resize. The page number is captured because refitting can change the current page, and with
    // this as context the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, this, [this, page, place] {
        m_placePending = false;
        const QRect now = pageRectInView(page);
        if (now.isValid())
            scrollBy(now.top() + qRound(place * now.height()));
    });
}

// A positive dy moves down the document. The scroll bar limits the value to its range, so callers
// need not check the ends.
void TCF_Preview7::scrollBy(int dy)
{
    if (QGraphicsView* v = view())
        v->verticalScrollBar()->setValue(v->verticalScrollBar()->value() + dy);
}

void TCF_Preview7::scrollToPageTop(int page)
{
    const QRect r = pageRectInView(page);
    // The page's top is already its distance from the viewport's top, so scrolling by it brings
    // the page to the upper edge.
    if (r.isValid())
        scrollBy(r.top());
}

void TCF_Preview7::scrollToPageBottom(int page)
{
    QGraphicsView* v = view();
    const QRect r = pageRectInView(page);
    // A page bottom at 900 in a viewport 600 high scrolls down by 300, leaving the page's end at
    // the lower edge.
    if (v && r.isValid())
        scrollBy(r.bottom() - v->viewport()->height());
}

// Returns true for keys used up here, which the edit then never sees. The current page is read
// once at the start, so the target of a page turn does not depend on what the viewer reports
// halfway through.
bool TCF_Preview7::numEditKey(QKeyEvent* key)
{
    QGraphicsView* v = view();
    // An exact comparison: Ctrl together with Shift counts as no Ctrl.
    const bool ctrl = key->modifiers() == Qt::ControlModifier;
    const int page = CurrentPage();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Goes to the typed page as leaving the edit would, but the focus stays.
        NumEdit1Exit();
        return true;
    case Qt::Key_PageUp: {
        const QRect r = pageRectInView(page);
        // Moves up inside the page first and stops at its top: with a single step of 20 and the
        // top at -150, max(-200, -150) scrolls by 150. The next press finds the top at 0 and turns
        // back a page.
        if (v && r.isValid() && r.top() < 0)
            scrollBy(std::max(-kPageKeySteps * v->verticalScrollBar()->singleStep(), r.top()));
        else if (page > 1) {
            GotoPage(page - 1);
            // Shows the end of the previous page, so that reading upwards continues where it left
            // off.
            scrollToPageBottom(page - 1);
        }
        return true;
    }
    case Qt::Key_PageDown: {
        const QRect r = pageRectInView(page);
        const int height = v ? v->viewport()->height() : 0;
        // With a step of 20, a bottom at 900 and a viewport of 600, presses scroll by 200, then by
        // the remaining 100, and the third turns the page.
        if (v && r.isValid() && r.bottom() > height)
            scrollBy(std::min(kPageKeySteps * v->verticalScrollBar()->singleStep(), r.bottom() - height));
        else if (page < m_pageCount) {
            GotoPage(page + 1);
            scrollToPageTop(page + 1);
        }
        return true;
    }
    case Qt::Key_Home:
        // Ctrl moves through the whole report, the plain key only within the current page. The
        // same holds for End.
        if (ctrl)
            GotoPage(1);
        else
            scrollToPageTop(page);
        return true;
    case Qt::Key_End:
        if (ctrl)
            GotoPage(m_pageCount);
        else
            scrollToPageBottom(page);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The arrow keys scroll the view instead of moving the edit's cursor, and are used up even
        // when there is no view.
        if (v) {
            QScrollBar* h = v->horizontalScrollBar();
            h->setValue(h->value() + (key->key() == Qt::Key_Left ? -h->singleStep() : h->singleStep()));
        }
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (v)
            scrollBy(key->key() == Qt::Key_Up ? -v->verticalScrollBar()->singleStep()
                                              : v->verticalScrollBar()->singleStep());
        return true;
    default:
        return false;
    }
}
