#pragma once
#include "portal/documents/documentuploads.h"

// The report engine's writers of the portal's PDF documents.
namespace zorv::portal {

// Each employee's salary slip of the month, his tax computation of the year with the month's
// slip, and his monthly register of paid leave, each as one PDF.
DocumentWriters reportDocumentWriters();

// Registers the document upload routines (OSALARY_SLIP, OCOMPUTATION, OLEAVE_STMT, OFORM16)
// with the report engine's writers; called once at start-up.
void registerDocumentUploadRoutines();

} // namespace zorv::portal
