#pragma once
#include <QString>

// Files of the work folders.
namespace zorv {

// Deletes the file when it exists; a failure shows its description in a plain box. False on
// failure.
bool Delete_File(const QString& path);

} // namespace zorv
