#include "masters/forms/masterrights.h"
#include "security/forms/currentrights.h"
#include "ui/menuform.h"
#include "core/menutable.h"
#include "core/forms/formopenings.h"

namespace zorv {

namespace {

// The mode field of the form that the menu table names ("MTABLE_NAME", ...); null for a name the
// form does not have.
const QString* modeField(const MenuForm& form, const QString& name)
{
    if (name == QLatin1String("MTABLE_NAME"))
        return &form.MTABLE_NAME;
    if (name == QLatin1String("MDOC_TYPE"))
        return &form.MDOC_TYPE;
    if (name == QLatin1String("MCATEGORY"))
        return &form.MCATEGORY;
    if (name == QLatin1String("MSRNO"))
        return &form.MSRNO;
    if (name == QLatin1String("MMODE"))
        return &form.MMODE;
    return nullptr;
}

} // namespace

QString openingMenuItem(const MenuForm& form)
{
    for (const FormOpening& o : formOpenings()) {
        if (o.form.compare(form.formName(), Qt::CaseInsensitive) != 0)
            continue;
        bool matches = true;
        for (const auto& [field, value] : o.mode) {
            const QString* mine = modeField(form, field);
            if (!mine || mine->compare(value, Qt::CaseInsensitive) != 0) {
                matches = false;
                break;
            }
        }
        if (matches)
            return o.item;
    }
    return {};
}

security::Right saveRight(const QString& mode)
{
    return mode == QLatin1String("M") ? security::Right::Edit : security::Right::Add;
}

bool mayWrite(const QString& menuItem, security::Right right)
{
    return security::checkRight(menuItem, right);
}

} // namespace zorv
