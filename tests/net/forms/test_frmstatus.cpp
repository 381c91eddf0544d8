/*
 * Drives the send-status window through its model alone: begin shows the window, each added status
 * or progress line reaches the list, and end hides it again. A failed result must also give one
 * message box, which the recorder collects so that its text can be compared. The second test pins
 * the fixed geometry.
 */
#include "foundation/common/messages.h"
#include "net/forms/frmstatus.h"
#include "net/sendstatus.h"
#include "tests/support/testsupport.h"

#include <QLabel>
#include <QListView>

using namespace zorv;

TEST(FrmStatus, ShowsTheStepsExplainsAFailureAndHides)
{
    MessageRecorder boxes;
    net::SendStatusModel model;
    frmStatus window(model);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Status"));
    EXPECT_EQ(window.statusList()->model(), &model);

    model.begin();
    EXPECT_TRUE(window.isVisible());
    model.addStatus(QStringLiteral("Connecting to SMTP Server (mail.zorv.in)..."));
    model.addProgress(40);
    model.addStatus(QStringLiteral("Sending Message..."));
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("Sending Message..."));
    // The two status texts and the progress value make three rows in the order added, so begin
    // itself adds none and the 40 stands in row 1.
    EXPECT_EQ(window.statusList()->model()->rowCount(), 3);
    EXPECT_EQ(window.statusList()->model()->index(1, 0).data().toString(), QStringLiteral("40"));

    mail::SendResult failure;
    failure.error = QStringLiteral("Login denied - 535 5.7.8 Authentication credentials invalid");
    model.end(failure);
    ASSERT_EQ(boxes.entries().size(), 1u);
    EXPECT_EQ(boxes.entries().front().title, Messages::applicationTitle());
    // Only an OK button and no icon.
    EXPECT_EQ(boxes.entries().front().kind, MessageSink::Kind::Plain);
    EXPECT_EQ(boxes.last(), QStringLiteral("Your attempt to send mail failed for the following reason(s): \r\n") + failure.error
                                + QStringLiteral("\r\n"));
    EXPECT_FALSE(window.isVisible());
    // Hiding keeps the list and the label.
    EXPECT_EQ(window.statusList()->model()->rowCount(), 3);
    EXPECT_EQ(window.statusLabel()->text(), QStringLiteral("Sending Message..."));

    // A second run on the same window: the earlier failure must not carry over, so the box count
    // stays at 1.
    model.begin();
    model.end(mail::SendResult{true, {}});
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(boxes.entries().size(), 1u); // success shows no box
}

// The window and its two controls stand where their twips put them (15 to a pixel): 4680 by 1035,
// the label at 120, 120, 4455 by 735, the list at 120, 720, 10560 by 255.
TEST(FrmStatus, TheWindowAndItsControlsTakeTheirPlacesAndSizes)
{
    net::SendStatusModel model;
    frmStatus window(model);
    // Equal minimum and maximum sizes fix the window: 4680 / 15 = 312 and 1035 / 15 = 69. The
    // list, 10560 / 15 = 704 wide, reaches past the window's right edge.
    EXPECT_EQ(window.minimumSize(), QSize(312, 69));
    EXPECT_EQ(window.maximumSize(), QSize(312, 69));
    EXPECT_EQ(window.statusLabel()->geometry(), QRect(8, 8, 297, 49));
    EXPECT_EQ(window.statusList()->geometry(), QRect(8, 48, 704, 17));
}
