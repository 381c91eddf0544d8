/*
 * Shows a laid-out document in a print preview under a toolbar, and sends the same document to a
 * PDF or a printer. The preview holds no pages of its own: when it needs them it emits
 * paintRequested, and paintPages draws the shared document onto the printer it hands over. Page
 * changes run both ways, from the toolbar to the preview and, through syncPage, from the preview
 * back to the page box. Errors thrown while exporting or printing end as the failed() signal.
 */
#include "platform/report/reportviewer.h"
#include "platform/report/reporterror.h"
#include "platform/report/reportlayout.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace zorv::report {

ReportViewer::ReportViewer(std::shared_ptr<const Document> doc, QWidget* parent)
    : QWidget(parent), m_doc(std::move(doc)), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // Closing the window deletes the object, so it must be created with new, and a caller's
    // pointer to it dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_doc->title);
    preparePrinter(*m_printer, *m_doc);

    auto* bar = new QToolBar(this);
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportViewer::paintPages);

    bar->addAction(tr("First"), this, [this] { setCurrentPage(1); });
    bar->addAction(tr("Previous"), this, [this] { setCurrentPage(currentPage() - 1); });
    m_page = new QSpinBox(bar);
    // A document without pages still gets the range 1 to 1, as page numbers start at 1.
    m_page->setRange(1, std::max(1, pageCount()));
    bar->addWidget(m_page);
    m_of = new QLabel(tr(" of %1 ").arg(pageCount()), bar);
    bar->addWidget(m_of);
    bar->addAction(tr("Next"), this, [this] { setCurrentPage(currentPage() + 1); });
    bar->addAction(tr("Last"), this, [this] { setCurrentPage(pageCount()); });
    bar->addSeparator();
    bar->addAction(tr("Zoom In"), this, &ReportViewer::zoomIn);
    bar->addAction(tr("Zoom Out"), this, &ReportViewer::zoomOut);
    bar->addAction(tr("Fit Width"), this, &ReportViewer::fitWidth);
    bar->addAction(tr("Whole Page"), this, &ReportViewer::fitPage);
    bar->addSeparator();
    bar->addAction(tr("Print..."), this, &ReportViewer::printAsked);
    bar->addAction(tr("Export PDF..."), this, &ReportViewer::exportPdfAsked);

    // A number entered in the box moves the preview; nothing is done when the preview already
    // shows that page.
    connect(m_page, &QSpinBox::valueChanged, this, [this](int p) {
        if (m_preview->currentPage() != p)
            m_preview->setCurrentPage(p);
    });
    // Keeps the page box right when the preview changes page by itself, for instance by scrolling.
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportViewer::syncPage);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addWidget(m_preview, 1);
    m_preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    m_preview->fitToWidth();
    // This makes the preview emit paintRequested, so the connection to paintPages has to be in
    // place by now.
    m_preview->updatePreview();
    resize(900, 700);
}

// Defined here, where QPrinter is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
ReportViewer::~ReportViewer() = default;

void ReportViewer::paintPages(QPrinter* printer)
{
    QPainter p(printer);
    // Page indexes count from 0 here, unlike the toolbar's page numbers: three pages give 0 and 2.
    paintDocument(p, *printer, *m_doc, 0, int(m_doc->pages.size()) - 1);
}

void ReportViewer::syncPage()
{
    // Without the blocker setValue would emit valueChanged, whose handler drives the preview
    // again.
    const QSignalBlocker block(m_page);
    m_page->setValue(m_preview->currentPage());
}

int ReportViewer::pageCount() const { return int(m_doc->pages.size()); }
int ReportViewer::currentPage() const { return m_preview->currentPage(); }

void ReportViewer::setCurrentPage(int page)
{
    // The toolbar relies on this clamp: Previous on page 1 asks for 0 and stays on 1, Next on page
    // 3 of 3 asks for 4 and stays on 3.
    page = std::clamp(page, 1, std::max(1, pageCount()));
    m_preview->setCurrentPage(page);
    syncPage();
}

double ReportViewer::zoomFactor() const { return m_preview->zoomFactor(); }
void ReportViewer::zoomIn() { m_preview->zoomIn(1.25); }
void ReportViewer::zoomOut() { m_preview->zoomOut(1.25); }
void ReportViewer::fitWidth() { m_preview->fitToWidth(); }
void ReportViewer::fitPage() { m_preview->fitInView(); }

bool ReportViewer::exportPdf(const QString& file)
{
    try {
        writePdf(*m_doc, file);
        return true;
    } catch (const std::exception& e) {
        Q_EMIT failed(QString::fromStdString(e.what()));
        return false;
    }
}

void ReportViewer::exportPdfAsked()
{
    const QString file = QFileDialog::getSaveFileName(this, tr("Export PDF"), m_doc->name + QStringLiteral(".pdf"),
                                                      tr("PDF files (*.pdf)"));
    // The name is empty when the dialog was cancelled, which is not reported as a failure.
    if (!file.isEmpty())
        exportPdf(file);
}

void ReportViewer::printAsked()
{
    // A printer of its own, so that what is chosen in the dialog does not alter the one the
    // preview draws with.
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, *m_doc);
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, std::max(1, pageCount()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    try {
        printDocument(*m_doc, printer);
    } catch (const std::exception& e) {
        Q_EMIT failed(QString::fromStdString(e.what()));
    }
}

} // namespace zorv::report

#include "moc_reportviewer.cpp"
