#include <QCoreApplication>
#include "platform/db/lockwait.h"
#include "tests/support/companytemplate.h"

#include <gtest/gtest.h>

// Entry of the test programs that link only the libraries below the screens.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Waits for a lock pass simulated time: no test waits in real time or depends on it.
    zorv::db::setLockWaitClock(zorv::db::LockWaitClock::simulated());
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    zorv::test::companytemplate::dropParked();
    return rc;
}
