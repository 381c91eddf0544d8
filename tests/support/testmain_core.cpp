#include <QCoreApplication>
#include "tests/support/companytemplate.h"

#include <gtest/gtest.h>

// Entry of the test programs that link only the libraries below the screens.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    zorv::test::companytemplate::dropParked();
    return rc;
}
