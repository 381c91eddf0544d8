#pragma once
#include <QWidget>
#include <memory>

class QLabel;
class QPrintPreviewWidget;
class QPrinter;
class QSpinBox;
class QToolBar;

namespace zorv::report {

struct Document;

// The on-screen viewer of a laid-out report: page navigation, zoom, print and export to PDF.
// Failures of print or export are not shown here: they are sent as failed() for the caller's
// standard error box.
class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(std::shared_ptr<const Document> doc, QWidget* parent = nullptr);
    ~ReportViewer() override;

    int pageCount() const;
    int currentPage() const;              // 1-based
    void setCurrentPage(int page);
    double zoomFactor() const;
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    // Writes the report to `file`; false (and failed()) when it cannot.
    bool exportPdf(const QString& file);
    // Asks for a file name, then exports.
    void exportPdfAsked();
    // Shows the print dialog, then prints.
    void printAsked();

Q_SIGNALS:
    void failed(const QString& text);

private:
    void paintPages(QPrinter* printer);
    void syncPage();

    std::shared_ptr<const Document> m_doc;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    QSpinBox* m_page = nullptr;
    QLabel* m_of = nullptr;
};

} // namespace zorv::report
