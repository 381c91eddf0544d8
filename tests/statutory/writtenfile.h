#pragma once
#include "statutory/ecr.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace zorv::test {

// The text of the file a return run wrote, once the run is seen to say so: written, `members`
// members counted, and "Successfully Generated File : " with the file's path.
inline QString writtenFileText(const returns::ReturnFileResult& r, int members)
{
    EXPECT_EQ(r.outcome, returns::ReturnFileResult::Outcome::Written) << r.message.toStdString();
    EXPECT_EQ(r.members, members);
    EXPECT_EQ(r.message, QStringLiteral("Successfully Generated File : ") + r.files.value(0));
    QFile f(r.files.value(0));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << r.files.value(0).toStdString();
    return QString::fromLatin1(f.readAll());
}

} // namespace zorv::test
