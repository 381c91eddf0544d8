#pragma once
#include "taxfixture.h"
#include "tax/savings/declarations.h"
#include "tax/savings/savingsheads.h"

// The tax fixture with investment heads of two years and the perquisite list.
namespace zorv::test {

class SavingsFixture : public TaxFixture {
protected:
    static constexpr int kFy25 = 20252026;
    static constexpr int kFy26 = 20262027;

    void SetUp() override
    {
        TaxFixture::SetUp();
        if (IsSkipped())
            return;
        const char* perks[] = {"Accommodation", "Cars/Other Automative", "Free meals"};
        int srno = 1;
        for (const char* p : perks)
            db().exec(QStringLiteral("INSERT INTO ALLMST (TABLE_NAME, FIELD_NAME, SRNO) VALUES ('PERK12BA', ?, ?)"), {QString::fromLatin1(p), srno++});
    }

    int investHead(int fyId, const QString& name, const QString& section, double limit = 0, int srno = 1)
    {
        return int(db().insert(QStringLiteral("INSERT INTO INVESTH (FY_ID, INVESTH, SECTION, MAX_LIMIT, SRNO, EDPS_ID, RESERVE) VALUES (?, ?, ?, ?, ?, 0, 0)"),
                               {fyId, name, section, limit, srno}));
    }
    double scalar(const QString& sql, const db::Params& params = {}) const { return db().scalar(sql, params).toDouble(); }
    int count(const QString& sql, const db::Params& params = {}) const { return db().scalar(sql, params).toInt(); }

    tax::savings::HeadAmount& headNamed(tax::savings::Declaration& d, const QString& name)
    {
        for (auto& h : d.heads)
            if (h.head.name == name)
                return h;
        ADD_FAILURE() << "no head " << name.toStdString();
        return d.heads.front();
    }
};

} // namespace zorv::test
