#pragma once
#include <QString>
#include <stdexcept>

namespace zorv::workbook {

// The one exception type of the workbook layer. The text names the file where there is one.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace zorv::workbook
