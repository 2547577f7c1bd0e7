// The screen renderer: records of known layout drawn where and how they say,
// checked pixel by pixel on small screens, and kivscr render as a user runs it.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <filesystem>
#include <string>

#include "testing/screen_board.h"
#include "tools/kivscr/screen_text.h"
#include "tools/render/palette.h"
#include "tools/render/screen_renderer.h"

namespace {

using kivrender::PaletteColour;
using kivrender::RenderResult;

class Render : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "render_tests";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
    }

    // Renders a screen given in kivscr's text form on a 100 by 80 screen.
    static RenderResult Draw(const std::string& source, int scale = 1) {
        kivscr::BuildResult built = kivscr::BuildScreen(source);
        EXPECT_TRUE(built.ok) << built.line << ": " << built.error;
        kivrender::RenderOptions options;
        options.width = 100;
        options.height = 80;
        options.scale = scale;
        return kivrender::RenderScreen(built.screen, options);
    }

    static QColor At(const RenderResult& result, int x, int y) {
        return result.image.pixelColor(x, y);
    }

    // The smallest rectangle holding every pixel that is not black.
    static QRect Inked(const QImage& image) {
        QRect area;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) != PaletteColour(0)) area |= QRect(x, y, 1, 1);
            }
        }
        return area;
    }
};

TEST_F(Render, PaletteIsTheStandardSixteenColours) {
    const struct {
        int index;
        QRgb rgb;
    } cases[] = {{0, 0x000000}, {1, 0x0000AA},  {4, 0xAA0000},  {6, 0xAA5500},  {7, 0xAAAAAA},
                 {8, 0x555555}, {12, 0xFF5555}, {14, 0xFFFF55}, {15, 0xFFFFFF}, {16 + 9, 0x5555FF}};
    for (const auto& c : cases) {
        EXPECT_EQ(PaletteColour(c.index).rgb() & 0xFFFFFF, c.rgb) << "colour " << c.index;
    }
}

TEST_F(Render, LineHasItsColourAlongItsWidth) {
    RenderResult result = Draw(
        "screen 1\n"
        "line colour=12 width=3 from=10,40 to=90,40\n"
        "line colour=10 width=1 from=20,10 to=20,30\n");
    EXPECT_EQ(At(result, 50, 40), PaletteColour(12));  // the midpoint
    EXPECT_EQ(At(result, 50, 39), PaletteColour(12));  // within the width
    EXPECT_EQ(At(result, 50, 41), PaletteColour(12));
    EXPECT_EQ(At(result, 50, 43), PaletteColour(0));  // beyond it
    EXPECT_EQ(At(result, 20, 20), PaletteColour(10));
    EXPECT_EQ(At(result, 22, 20), PaletteColour(0));
    EXPECT_EQ(result.drawn, 2);
    EXPECT_EQ(result.skipped, 0);
}

TEST_F(Render, BoxFillsInsideItsOutline) {
    RenderResult result = Draw(
        "screen 1\n"
        "box outline=15 width=2 pattern=0 fg=4 bg=1 rect=10,10,50,40\n"
        "box outline=15 width=0 pattern=18 fg=4 bg=2 rect=60,10,90,40\n");
    EXPECT_EQ(At(result, 30, 25), PaletteColour(4));   // solid foreground
    EXPECT_EQ(At(result, 10, 25), PaletteColour(15));  // the outline, two wide
    EXPECT_EQ(At(result, 11, 25), PaletteColour(15));
    EXPECT_EQ(At(result, 12, 25), PaletteColour(4));
    EXPECT_EQ(At(result, 49, 39), PaletteColour(15));  // x2 and y2 are outside
    EXPECT_EQ(At(result, 50, 40), PaletteColour(0));
    EXPECT_EQ(At(result, 75, 25), PaletteColour(2));  // an empty fill in the background colour
    EXPECT_EQ(At(result, 60, 10), PaletteColour(2));  // no outline
}

TEST_F(Render, FillPatternsPaintHatchesAndSolidFills) {
    // Design p % 19; the odd blocks of 19 swap the colours.
    const struct {
        int pattern;
        int solid;  // -1: a hatch of both colours
    } cases[] = {{0, 4},  {18, 1}, {19, 1},  {37, 4},  {38, 4},  {57, 1}, {64, 4},
                 {1, -1}, {5, -1}, {11, -1}, {15, -1}, {24, -1}, {63, -1}};
    for (const auto& c : cases) {
        RenderResult result =
            Draw("screen 1\nbox outline=0 width=0 pattern=" + std::to_string(c.pattern & 63) +
                 " fg=4 bg=1 rect=0,0,40,40\n");
        bool fg = false, bg = false, other = false;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QColor colour = At(result, x, y);
                fg |= colour == PaletteColour(4);
                bg |= colour == PaletteColour(1);
                other |= colour != PaletteColour(4) && colour != PaletteColour(1);
            }
        }
        EXPECT_FALSE(other) << "pattern " << c.pattern;
        const bool expectFg = c.solid != 1;
        const bool expectBg = c.solid != 4;
        EXPECT_EQ(fg, expectFg) << "pattern " << c.pattern;
        EXPECT_EQ(bg, expectBg) << "pattern " << c.pattern;
    }
}

TEST_F(Render, TextSitsAtItsX1ByItsFlags) {
    // The flags place the line by x1 alone: from it, centred on it, ending on
    // it; the rectangle's width (x2) does not move it.
    const struct {
        const char* flags;
        const char* rect;
        int left, right;  // where the ink may lie
    } cases[] = {
        {"", "50,20,90,32", 50, 100},      {"", "50,20,51,32", 50, 100},
        {"centre", "50,20,90,32", 20, 80}, {"centre", "50,20,51,32", 20, 80},
        {"right", "50,20,90,32", 0, 50},   {"right", "50,20,51,32", 0, 50},
    };
    for (const auto& c : cases) {
        RenderResult result = Draw(std::string("screen 1\ntext font=0,0,12,0 colour=14 ") +
                                   c.flags + " rect=" + c.rect + " \"WWWW\"\n");
        const QRect ink = Inked(result.image);
        ASSERT_TRUE(ink.isValid()) << c.flags;
        EXPECT_GE(ink.left(), c.left) << c.flags << " " << c.rect;
        EXPECT_LE(ink.right(), c.right) << c.flags << " " << c.rect;
        if (std::string(c.flags) == "centre") {
            EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 50, 2.0) << c.rect;
        } else if (std::string(c.flags) == "right") {
            EXPECT_GE(ink.right(), 46) << c.rect;
        } else {
            EXPECT_LE(ink.left(), 52) << c.rect;
        }
        EXPECT_GE(ink.top(), 20) << c.flags;     // the line starts at y1
        EXPECT_LE(ink.bottom(), 33) << c.flags;  // and is one line height high
        EXPECT_GT(ink.width(), 30) << c.flags;   // four wide letters at 12 pixels
    }
    // The colour is the record's, and a larger line height is a larger font.
    RenderResult small = Draw("screen 1\ntext font=0,0,10,0 colour=14 rect=10,10,90,20 \"Kiv\"\n");
    RenderResult large = Draw("screen 1\ntext font=0,0,20,0 colour=14 rect=10,10,90,30 \"Kiv\"\n");
    EXPECT_GT(Inked(large.image).height(), Inked(small.image).height() * 3 / 2);
    bool yellow = false;
    for (int x = 10; x < 40; ++x) {
        for (int y = 10; y < 30; ++y) yellow |= At(large, x, y) == PaletteColour(14);
    }
    EXPECT_TRUE(yellow);
}

TEST_F(Render, LabelBoxesCentreAndRightAlignOnTheirAnchor) {
    // Axis labels: rectangles one unit wide at the anchor x = 50.
    RenderResult centred =
        Draw("screen 1\ntext font=0,0,10,0 colour=15 centre rect=50,10,51,11 \"100\"\n");
    RenderResult right =
        Draw("screen 1\ntext font=0,0,10,0 colour=15 right rect=50,10,51,11 \"100\"\n");
    const QRect c = Inked(centred.image);
    EXPECT_NEAR((c.left() + c.right()) / 2.0, 50, 1.5);
    EXPECT_LE(Inked(right.image).right(), 50);
    EXPECT_GE(Inked(right.image).right(), 47);
}

TEST_F(Render, PieSliceTurnsFromItsStartToItsEnd) {
    // A quarter from straight down toward the right: the lower right quadrant.
    RenderResult result = Draw(
        "screen 1\n"
        "pie outline=15 width=1 pattern=0 fg=10 bg=0 rect=20,0,100,80 start=60,80 end=100,40\n");
    EXPECT_EQ(At(result, 75, 55), PaletteColour(10));
    EXPECT_EQ(At(result, 45, 55), PaletteColour(0));
    EXPECT_EQ(At(result, 75, 25), PaletteColour(0));
    EXPECT_EQ(At(result, 45, 25), PaletteColour(0));
    // Three quarters, the same start: all but the lower left quadrant.
    result = Draw(
        "screen 1\n"
        "pie outline=15 width=1 pattern=0 fg=10 bg=0 rect=20,0,100,80 start=60,80 end=20,40\n");
    EXPECT_EQ(At(result, 75, 55), PaletteColour(10));
    EXPECT_EQ(At(result, 75, 25), PaletteColour(10));
    EXPECT_EQ(At(result, 45, 25), PaletteColour(10));
    EXPECT_EQ(At(result, 45, 55), PaletteColour(0));
}

TEST_F(Render, ShapeTypesDrawRectanglesAndEllipses) {
    const struct {
        const char* record;
        bool centreFilled;
        bool cornerInked;
    } cases[] = {
        // 3: outlined rectangle (colour, width, rectangle at 4)
        {"record 3 0f 01 0a 00 0a 00 46 00 3c 00", false, true},
        // 4: outlined ellipse
        {"record 4 0f 01 0a 00 0a 00 46 00 3c 00", false, false},
        // 7: filled ellipse, laid out as a box
        {"record 7 0f 01 00 04 0a 00 0a 00 46 00 3c 00", true, false},
        // 12: outlined rounded rectangle, corners 20 by 20
        {"record 12 0f 01 0a 00 0a 00 46 00 3c 00 14 00 14 00", false, false},
        // 13: filled rounded rectangle
        {"record 13 0f 01 00 04 0a 00 0a 00 46 00 3c 00 14 00 14 00", true, false},
        // 22: filled rectangle, rectangle at 7
        {"record 22 0f 01 00 04 00 0a 00 0a 00 46 00 3c 00", true, true},
    };
    for (const auto& c : cases) {
        RenderResult result = Draw(std::string("screen 1\n") + c.record + "\n");
        EXPECT_EQ(result.drawn, 1) << c.record;
        EXPECT_EQ(At(result, 40, 35) == PaletteColour(4), c.centreFilled) << c.record;
        EXPECT_EQ(At(result, 10, 10) != PaletteColour(0), c.cornerInked) << c.record;
        // The outline is drawn: the middle of the left edge.
        EXPECT_EQ(At(result, 10, 35), PaletteColour(15)) << c.record;
        EXPECT_EQ(At(result, 5, 35), PaletteColour(0)) << c.record;
    }
}

TEST_F(Render, ButtonsAreShownInABarUnderTheScreen) {
    RenderResult result = Draw(
        "screen 1\n"
        "library \"KIVPROST.DLL\" \"Kiv Pro 1.0 MAIN\"\n"
        "button tag=4 action=3 \"KIVPRO.DLL\" \"MAIN UL=2 TC=1\"\n"
        "button tag=5 action=1 \"LOGOFF\"\n");
    ASSERT_EQ(result.buttons.size(), 2u);
    EXPECT_EQ(result.buttons[0].tag, 4);
    EXPECT_EQ(result.buttons[0].library, "KIVPRO.DLL");
    EXPECT_EQ(result.buttons[0].parameter, "MAIN UL=2 TC=1");
    EXPECT_EQ(result.buttons[0].text, "MAIN UL=2 TC=1");
    EXPECT_EQ(result.buttons[1].text, "LOGOFF");
    EXPECT_EQ(result.title, "Kiv Pro 1.0 MAIN");
    EXPECT_EQ(result.displayLibrary, "KIVPROST.DLL");
    // The bar lies below the screen's 80 rows and holds both buttons' faces.
    ASSERT_GT(result.image.height(), 80);
    EXPECT_EQ(result.image.height(), 80 + kivrender::ButtonBarHeight(result.buttons, 100));
    for (const kivrender::ScreenButton& button : result.buttons) {
        EXPECT_GE(button.area.top(), 0);
        const QPoint face = button.area.translated(0, 80).topLeft() + QPoint(3, 3);
        EXPECT_EQ(result.image.pixelColor(face), PaletteColour(7));
    }
    // The second button did not fit beside the first in 100 units: a second row.
    EXPECT_GT(result.buttons[1].area.top(), result.buttons[0].area.top());
}

TEST_F(Render, ButtonBarStopsAtItsLastRow) {
    // Far more buttons than the bar's rows hold: the picture keeps the bar's
    // greatest height, and the rest are counted.
    std::string source = "screen 1\n";
    for (int i = 0; i < 400; ++i) source += "button tag=1 action=1 \"BUTTON\"\n";
    RenderResult result = Draw(source);
    ASSERT_EQ(result.buttons.size(), 400u);
    const int rowHeight = result.buttons[0].area.height();
    EXPECT_LE(result.image.height(), 80 + kivrender::kMaxButtonRows * (rowHeight + 8) + 8);
    EXPECT_GT(result.buttonsNotShown, 0);
    EXPECT_TRUE(result.buttons.back().area.isEmpty());
    int placed = 0;
    for (const kivrender::ScreenButton& button : result.buttons) placed += !button.area.isEmpty();
    EXPECT_EQ(placed + result.buttonsNotShown, 400);
    EXPECT_NE(kivrender::Summary(result).find(std::to_string(result.buttonsNotShown) +
                                              " buttons beyond the bar"),
              std::string::npos);
}

TEST_F(Render, UnknownAndShortRecordsAreSkippedAndCounted) {
    RenderResult result = Draw(
        "screen 1\n"
        "record 40 aa bb\n"
        "record 40 cc\n"
        "empty\n"
        "record 1 0c 02 0a 00\n"  // a line too short for its end point
        "line colour=12 width=1 from=0,5 to=99,5\n"
        "truncated 9 08 00\n");
    EXPECT_EQ(result.drawn, 1);
    EXPECT_EQ(result.skipped, 3);
    EXPECT_EQ(result.skippedTypes.at(40), 2);
    EXPECT_EQ(result.skippedTypes.at(1), 1);
    EXPECT_TRUE(result.truncated);
    EXPECT_EQ(At(result, 50, 5), PaletteColour(12));
    EXPECT_EQ(kivrender::Summary(result),
              "1 records drawn, 3 skipped (type 1 x1, type 40 x2), the last record is cut short");
}

TEST_F(Render, ScaleEnlargesTheWholeScreen) {
    RenderResult result = Draw("screen 1\nline colour=12 width=1 from=10,40 to=90,40\n", 3);
    EXPECT_EQ(result.image.size(), QSize(300, 240));
    EXPECT_EQ(At(result, 150, 121), PaletteColour(12));
    EXPECT_EQ(At(result, 150, 110), PaletteColour(0));
}

class KivscrRender : public kivtest::ScreenBoardTest {};

TEST_F(KivscrRender, WritesThePngAndSaysWhatItDrew) {
    BuildScreen("MAIN.SCR",
                "screen 1\nline colour=12 width=2 from=10,20 to=30,40\nrecord 40 00\n"
                "button tag=1 action=1 \"LOGOFF\"\n");
    const std::string png = (scratch / "main.png").string();
    kivtest::ProgramResult run =
        kivtest::RunProgram(kivtest::BinProgram("kivscr"),
                            {"render", (board / "MAIN.SCR").string(), "-o", png, "--scale", "2"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("2 records drawn, 1 skipped (type 40 x1)"), std::string::npos)
        << run.out;
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 2 * kivrender::kScreenWidth);
    EXPECT_GT(image.height(), 2 * kivrender::kScreenHeight);  // with the button bar
    EXPECT_EQ(image.pixelColor(40, 60), PaletteColour(12));   // the line's midpoint (20, 30)
}

TEST_F(KivscrRender, WritesTheSvgWithItsPatternsAndBar) {
    BuildScreen("MAIN.SCR",
                "screen 1\nbox outline=0 width=0 pattern=5 fg=4 bg=1 rect=0,0,40,40\n"
                "box outline=0 width=0 pattern=0 fg=2 bg=1 rect=50,0,90,40\n"
                "button tag=1 action=1 \"LOGOFF\"\n");
    const std::string svg = (scratch / "main.svg").string();
    kivtest::ProgramResult run = kivtest::RunProgram(
        kivtest::BinProgram("kivscr"), {"render", (board / "MAIN.SCR").string(), "-o", svg});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("3 records drawn, 0 skipped"), std::string::npos) << run.out;
    const std::string document = kivtest::ReadText(svg);
    // The hatch is a pattern of the tile in both colours; the solid fill stays a colour.
    EXPECT_NE(document.find("<pattern id=\"kivpattern0\""), std::string::npos);
    EXPECT_NE(document.find("fill=\"url(#kivpattern0)\""), std::string::npos);
    EXPECT_NE(document.find("fill=\"#aa0000\""), std::string::npos);
    EXPECT_NE(document.find("fill=\"#00aa00\""), std::string::npos);
    EXPECT_EQ(document.find("fill=\"#01"), std::string::npos);  // no marker left
    EXPECT_NE(document.find(">LOGOFF</text>"), std::string::npos);
    EXPECT_NE(document.find("viewBox=\"0 0 640 510\""), std::string::npos);  // screen and bar
}

TEST_F(KivscrRender, BadArgumentsAndFilesAreRefused) {
    BuildScreen("MAIN.SCR", "screen 1\n");
    const std::string screen = (board / "MAIN.SCR").string();
    const std::string png = (scratch / "out.png").string();
    const std::vector<std::vector<std::string>> usage = {
        {"render", screen},
        {"render", "-o", png},
        {"render", screen, "-o", png, "--scale", "0"},
        {"render", screen, "-o", png, "--scale", "x"},
        {"render", screen, "-o", png, "--scale", "9"},
    };
    for (const auto& args : usage) {
        kivtest::ProgramResult run = kivtest::RunProgram(kivtest::BinProgram("kivscr"), args);
        EXPECT_EQ(run.exitStatus, 2) << args.size();
        EXPECT_NE(run.err.find("usage:"), std::string::npos);
    }
    kivtest::ProgramResult missing = kivtest::RunProgram(
        kivtest::BinProgram("kivscr"), {"render", (board / "NONE.SCR").string(), "-o", png});
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("kivscr: cannot read"), std::string::npos);
    kivtest::WriteText(board / "EMPTY.SCR", "");
    kivtest::ProgramResult empty = kivtest::RunProgram(
        kivtest::BinProgram("kivscr"), {"render", (board / "EMPTY.SCR").string(), "-o", png});
    EXPECT_EQ(empty.exitStatus, 1);
    EXPECT_NE(empty.err.find("is empty"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(png));
    kivtest::ProgramResult unwritable =
        kivtest::RunProgram(kivtest::BinProgram("kivscr"),
                            {"render", screen, "-o", (root / "no" / "such" / "dir.png").string()});
    EXPECT_EQ(unwritable.exitStatus, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos);
}

}  // namespace
