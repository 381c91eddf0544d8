#pragma once
// Internal to the workbook layer: the file a writer saves to, written under a temporary name
// beside it and moved over it only when complete, so a failure leaves no half file.
#include <QFileInfo>
#include <QString>
#include <QTemporaryFile>

namespace zorv::workbook {

class SaveTarget {
public:
    // Refuses a name that is no file or whose folder is missing, then opens the temporary file.
    explicit SaveTarget(const QString& file);

    QTemporaryFile& temp() { return m_temp; }
    QByteArray tempName() const { return QFile::encodeName(m_temp.fileName()); }

    // "Cannot write the workbook "<file>": <detail>."
    [[noreturn]] void fail(const QString& detail) const;

    // Makes the temporary file its owner's alone (0600), whatever the mode of a file it
    // replaces, and moves it over the target.
    void commit();

private:
    QFileInfo m_info;
    QString m_shown;
    QTemporaryFile m_temp;
};

} // namespace zorv::workbook
