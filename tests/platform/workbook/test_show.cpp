#include "platform/workbook/showworkbook.h"
#include "platform/workbook/workbookwriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zorv::workbook;

TEST(ShowWorkbook, NeedsADisplay)
{
    const struct {
        const char* platform;
        const char* display;
        const char* wayland;
        bool shows;
    } cases[] = {
        {"xcb", ":0", "", true},          {"wayland", "", "wayland-0", true}, {"xcb", "", "", false},
        {"offscreen", ":0", "", false},   {"minimal", ":0", "wayland-0", false}, {"OFFSCREEN", ":0", "", false},
        {"offscreen:fontengine=freetype", ":0", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayAvailable(QString::fromLatin1(c.platform), QString::fromLatin1(c.display), QString::fromLatin1(c.wayland)), c.shows)
            << c.platform << " " << c.display << " " << c.wayland;
}

TEST(ShowWorkbook, DoesNothingOffscreen)
{
    // The tests run on the offscreen platform.
    EXPECT_FALSE(canShowWorkbook());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("shown.xlsx"));
    WorkbookWriter w;
    w.addSheet(QStringLiteral("S")).setText(1, 1, QStringLiteral("x"));
    w.save(file);
    EXPECT_FALSE(showWorkbook(file));
    EXPECT_FALSE(showWorkbook(dir.filePath(QStringLiteral("missing.xlsx"))));
}
