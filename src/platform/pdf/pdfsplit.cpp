#include "platform/pdf/pdfsplit.h"

#include "platform/pdf/ownerfile_p.h"

#include <QFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace zorv::pdf {

std::vector<PdfResult> splitPdf(const QString& input, const std::vector<PageSlice>& slices)
{
    std::vector<PdfResult> results(slices.size());
    // Read from memory: the slices fetch the input's objects in no particular order.
    QFile file(input);
    if (!file.open(QIODevice::ReadOnly)) {
        for (PdfResult& r : results)
            r.error = QStringLiteral("Cannot read the PDF file : %1 (%2)").arg(input, file.errorString());
        return results;
    }
    const QByteArray data = file.readAll();
    file.close();
    const QByteArray description = QFile::encodeName(input);
    QPDF source;
    std::vector<QPDFPageObjectHelper> pages;
    QPDFObjectHandle info;
    try {
        source.setSuppressWarnings(true);
        source.processMemoryFile(description.constData(), data.constData(), size_t(data.size()));
        pages = QPDFPageDocumentHelper(source).getAllPages();
        info = source.getTrailer().getKey("/Info");
    } catch (const std::exception& e) {
        for (PdfResult& r : results)
            r.error = QStringLiteral("Cannot read the PDF file : %1 (%2)").arg(input, QString::fromLocal8Bit(e.what()));
        return results;
    }
    for (size_t i = 0; i < slices.size(); ++i) {
        const PageSlice& s = slices[i];
        PdfResult& r = results[i];
        if (s.count <= 0 || s.first < 0 || size_t(s.first) + size_t(s.count) > pages.size()) {
            r.error = QStringLiteral("No such pages in the PDF file : %1 (pages %2 to %3 of %4)")
                          .arg(input)
                          .arg(s.first + 1)
                          .arg(s.first + s.count)
                          .arg(pages.size());
            continue;
        }
        try {
            QPDF out;
            out.emptyPDF();
            QPDFPageDocumentHelper outPages(out);
            for (int p = s.first; p < s.first + s.count; ++p)
                outPages.addPage(pages[size_t(p)], false);
            if (info.isDictionary())
                out.getTrailer().replaceKey("/Info", out.copyForeignObject(info));
            QPDFWriter writer(out);
            writer.setOutputMemory();
            // The page streams are compressed already: copied as they are.
            writer.setStreamDataMode(qpdf_s_preserve);
            writer.write();
            const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
            const QString error = writeOwnerOnlyFile(s.output, reinterpret_cast<const char*>(written->getBuffer()),
                                                     static_cast<qint64>(written->getSize()));
            if (error.isEmpty())
                r.ok = true;
            else
                r.error = QStringLiteral("Cannot write the file : %1 (%2)").arg(s.output, error);
        } catch (const std::exception& e) {
            r.error = QStringLiteral("Cannot write the file : %1 (%2)").arg(s.output, QString::fromLocal8Bit(e.what()));
        }
    }
    return results;
}

} // namespace zorv::pdf
