#pragma once
#include <QString>

// Open passwords on existing PDF files.
namespace zorv::pdf {

struct PdfResult {
    bool ok = false;
    QString error; // what went wrong, naming the file; blank on success
    explicit operator bool() const { return ok; }
};

// Writes a copy of the PDF `input` to `output`, encrypted with AES-256, that opens only with
// `password`. `input` and `output` may be the same file. The output is written to a temporary
// file beside it and renamed over the target only when whole, so on any failure an existing
// `output` (and the input) stays as it was. A blank password is refused: it would leave the
// copy open to anyone.
PdfResult setOpenPassword(const QString& input, const QString& output, const QString& password);

} // namespace zorv::pdf
