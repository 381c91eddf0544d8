#include "core/workfolders.h"
#include "foundation/common/messages.h"

#include <QFile>
#include <QFileInfo>

namespace zorv {

bool Delete_File(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return true;
    if (!file.remove()) {
        Messages::plain(file.errorString());
        return false;
    }
    return true;
}

} // namespace zorv
