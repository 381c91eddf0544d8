#include "ui/rightsswitch.h"

#include <QAbstractButton>

namespace zorv {

void Apply_User_Rights(const RightsSource& source, const QString& menuName, QAbstractButton* add,
                       QAbstractButton* edit, QAbstractButton* del)
{
    const MenuRights r = source.rights(menuName);
    if (add)
        add->setEnabled(r.add);
    if (edit)
        edit->setEnabled(r.edit);
    if (del)
        del->setEnabled(r.del);
}

} // namespace zorv
