#include "platform/pdf/pdfpassword.h"

#include "platform/pdf/ownerfile_p.h"

#include <QFile>
#include <QFileInfo>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace zorv::pdf {

namespace {

PdfResult failure(const QString& text)
{
    return PdfResult{false, text};
}

// A PDF starts with "%PDF-" within its first kilobyte.
bool hasPdfHeader(QFile& file)
{
    return file.read(1024).contains("%PDF-");
}

} // namespace

PdfResult setOpenPassword(const QString& input, const QString& output, const QString& password)
{
    if (password.isEmpty())
        return failure(QStringLiteral("No password given for the PDF file : %1").arg(output));
    if (output.trimmed().isEmpty())
        return failure(QStringLiteral("No output file given for the PDF file : %1").arg(input));

    QFile in(input);
    if (!QFileInfo(input).isFile())
        return failure(QStringLiteral("File not found : %1").arg(input));
    if (!in.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("Cannot read the file : %1 (%2)").arg(input, in.errorString()));
    if (!hasPdfHeader(in))
        return failure(QStringLiteral("Not a PDF file : %1").arg(input));
    in.close();

    std::shared_ptr<Buffer> encrypted;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        const QByteArray inputName = QFile::encodeName(input);
        pdf.processFile(inputName.constData());

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        const QByteArray pw = password.toUtf8();
        // The owner password is the open password too: without one, anyone could open the
        // file as its owner with a blank password.
        writer.setR6EncryptionParameters(pw.constData(), pw.constData(), true, true, true, true, true, true,
                                         qpdf_r3p_full, true);
        writer.write();
        encrypted = writer.getBufferSharedPointer();
    } catch (const std::exception& e) {
        return failure(QStringLiteral("Cannot protect the PDF file : %1 (%2)").arg(input, QString::fromLocal8Bit(e.what())));
    }

    const QString error = writeOwnerOnlyFile(output, reinterpret_cast<const char*>(encrypted->getBuffer()),
                                             static_cast<qint64>(encrypted->getSize()));
    if (!error.isEmpty())
        return failure(QStringLiteral("Cannot write the file : %1 (%2)").arg(output, error));
    return PdfResult{true, {}};
}

} // namespace zorv::pdf
