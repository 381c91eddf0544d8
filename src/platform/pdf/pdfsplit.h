#pragma once
#include "platform/pdf/pdfpassword.h"

#include <QString>
#include <vector>

// Copies runs of pages of one PDF into PDF files of their own.
namespace zorv::pdf {

struct PageSlice {
    int first = 0;   // 0-based page of the input
    int count = 0;   // pages from `first`
    QString output;  // the file written (overwritten)
};

// Writes each slice of `input` as a complete PDF (its pages, the fonts and images they use and the
// input's document information). The input is read once for every slice. One result per slice,
// in order; a slice outside the input's pages, or a file that cannot be written, fails alone and
// leaves no file behind.
std::vector<PdfResult> splitPdf(const QString& input, const std::vector<PageSlice>& slices);

} // namespace zorv::pdf
