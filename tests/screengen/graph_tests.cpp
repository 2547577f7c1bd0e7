// Graphs in generated screens, through kivhost: each test writes a template,
// the statistics or data files and the caller's record, generates the screen
// and checks the records that the graph wrote in place of its text record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/screengen/graph_screen.h"

namespace {

using graphtest::Generated;
using graphtest::GraphScreenTest;
using graphtest::LinesStartingWith;
using graphtest::LinesWith;

// The plot area of most tests: 240 wide (12 slots of 20, 24 of 10), 200 high,
// labels with line height 10 in colour 14. The template's own flags (right,
// flag6) must not reach the labels.
std::string GraphBox(const std::string& macro, const std::string& rect = "100,100,340,300",
                     const std::string& font = "1,2,10,4") {
    // The third number of `font` is the line height, 10 by default. The labels depend on it: a
    // value label starts half a line height above its tick, so the tick at y 200 gets its label at
    // 195, and a category label starts 5 below the axis. A new `rect` moves each expected
    // coordinate, because the slots and divisions are whole fractions of its width and height.
    return "text font=" + font + " colour=14 right flag6 rect=" + rect + " \"^" + macro + "^\"\n";
}

// A record of setting tokens; it stays as a text record with the tokens removed.
std::string Settings(const std::string& tokens) {
    // In the templates below this record stands before the graph it configures. It survives in the
    // generated screen, so a test must either expect `kSettingsRecord` or take it out with
    // `Without`.
    return "text font=0,0,10,0 colour=15 rect=0,0,50,10 \"" + tokens + "\"\n";
}
// What `Settings` leaves when its text holds nothing but setting tokens: font, colour and
// rectangle unchanged, the text empty. It must stay in step with the literal in `Settings`, or the
// comparisons that use it fail.
const std::string kSettingsRecord = "text font=0,0,10,0 colour=15 rect=0,0,50,10 \"\"";

// Writes each number on its own line, the last one included, so that another section header can
// follow directly. An empty list gives an empty string.
std::string Lines(const std::vector<int>& values) {
    std::string text;
    for (int v : values) text += std::to_string(v) + "\n";
    return text;
}

// The callers pass thirteen values: last December first, then January to December. With {5, 10,
// 20, 15, ...} the 5 is point 0 and March is 15. Bars start at January, while lines use the first
// value as their starting point.
std::string GrowthSection(const std::vector<int>& values) { return "<bbs grow>\n" + Lines(values); }

// Works on its own copy and removes every line equal to `line`, not just the first, so a template
// with two settings records loses both. The order of the remaining lines is kept, which the tests
// rely on when they compare record order.
std::vector<std::string> Without(std::vector<std::string> lines, const std::string& line) {
    std::erase(lines, line);
    return lines;
}

// A value label is a box of one unit by one, 10 left of a plot area that starts at x 100. Font and
// colour are the defaults of `GraphBox`, so the helper fits only graphs built with that font and
// left edge. `y` is the top of the label, not the height of its tick.
std::string ValueLabel(int y, const std::string& text) {
    return "text font=1,2,10,4 colour=14 right rect=90," + std::to_string(y) + ",91," +
           std::to_string(y + 1) + " \"" + text + "\"";
}

// ---- Axes, grid, ticks and labels ------------------------------------------------

TEST_F(GraphScreenTest, AxesGridTicksLabelsAndBarCarryEveryAttribute) {
    // One category with the value 2 gives the smallest graph that still has two divisions: a step
    // of 1 and 200 / 2 = 100 units for each, so the divisions lie at y 200 and 100.
    BoardFile("one.txt", "only=2\n");
    // The colours of axis, grid and data (3, 4, 5) differ from one another, and so do their widths
    // (2, 3, 6), so a setting that reaches the wrong kind of record shows up in the comparison.
    const Generated g =
        Generate(Settings("^AXISCOL=3^^AXISWIDTH=2^^GRIDCOL=4^^GRIDWIDTH=3^^LCOL=5^^LWIDTH=6^"
                          "^FILLPAT=7^^FGCOL=8^^BGCOL=9^^HGRID=ON^^VGRID=ON^") +
                 GraphBox("GRAPH.FILE.BAR=one.txt"));
    EXPECT_EQ(g.exitStatus, 0) << g.transcript;
    // The order of the lines is part of the check. The grid lines start or stop one unit short of
    // the axes (101 and 299), while the ticks reach 2 units to either side of them. The category
    // lies at 100 + 240 / 2 + 2 = 222, and the same shift of 2 appears in the other tests' slot
    // centres.
    const std::vector<std::string> expected = {
        kSettingsRecord,
        // vertical grid at the one category, then horizontal grid at both divisions
        "line colour=4 width=3 from=222,100 to=222,299",
        "line colour=4 width=3 from=101,200 to=340,200",
        "line colour=4 width=3 from=101,100 to=340,100",
        // value axis, category axis
        "line colour=3 width=2 from=100,100 to=100,300",
        "line colour=3 width=2 from=100,300 to=340,300",
        // category tick and label
        "line colour=3 width=2 from=222,298 to=222,302",
        "text font=1,2,10,4 colour=14 centre rect=222,305,223,306 \"only\"",
        // value ticks and labels
        "line colour=3 width=2 from=98,200 to=102,200",
        ValueLabel(195, "1"),
        "line colour=3 width=2 from=98,100 to=102,100",
        ValueLabel(95, "2"),
        // the bar: half of 240 scaled by 80 percent on either side of x 222
        "box outline=5 width=6 pattern=7 fg=8 bg=9 rect=126,100,318,300",
    };
    // Comparing the whole dump, not just a count, also proves that the graph's own text record is
    // gone and that nothing else was written.
    EXPECT_EQ(g.dump, expected);
}

// One maximum and the value axis expected for it. `step` is in units of the data, or in tenths of
// a percent when `percent` is set. `divisionHeight` is the plot height of 200 divided by
// `divisions` with the remainder dropped: 200 / 7 gives 28 and 200 / 3 gives 66.
struct ScaleCase {
    const char* name;
    const char* statistics;  // KIVPROIO.KVB, or null
    const char* dataFile;    // data.txt, or null
    const char* macro;
    int step;
    int divisions;
    int divisionHeight;
    bool percent;
};

class GraphScaleLabels : public GraphScreenTest, public testing::WithParamInterface<ScaleCase> {};

// Rebuilds the labels from step, count and height, so a wrong value, a wrong position or an extra
// label fails alike. For the maximum 101 the labels are 50, 100 and 150 at y 229, 163 and 97.
TEST_P(GraphScaleLabels, ValueAxisHasOneLabelPerDivision) {
    const ScaleCase& c = GetParam();
    if (c.statistics != nullptr) BoardFile("KIVPROIO.KVB", c.statistics);
    if (c.dataFile != nullptr) BoardFile("data.txt", c.dataFile);
    const Generated g = Generate(GraphBox(c.macro));

    std::vector<std::string> expected;
    // Starts at 1 because the zero line gets no label. The labels run upwards from the axis, in
    // the order in which the graph writes them.
    for (int j = 1; j <= c.divisions; ++j) {
        const int value = j * c.step;
        // Percent graphs scale in thousandths, so a division at 100 is labelled "10%". In the case
        // with 1 and 3 the larger share is 750 of 1000, which needs 8 divisions and ends at "80%".
        const std::string text =
            c.percent ? std::to_string(value / 10) + "%" : std::to_string(value);
        // 300 is the bottom of the plot area, and the 5 is half the line height, which centres the
        // label on its tick.
        expected.push_back(ValueLabel(300 - j * c.divisionHeight - 5, text));
    }
    std::vector<std::string> labels = LinesWith(g.dump, " right rect=");
    EXPECT_EQ(labels, expected);
}

// `hour` must lie in 0 to 23, as it indexes the vector directly. The section has 24 values, one
// for each hour, and the others stay 0.
std::string UsageToday(int hour, int calls) {
    std::vector<int> values(24, 0);
    values[hour] = calls;
    return "<calls today>\n" + Lines(values);
}
// Has to be a named object at namespace scope: the parameter keeps only the pointer from
// `c_str()`, which must still be valid when the test runs. A temporary would leave it dangling.
// All 12 calls in one hour make that hour 1000 of 1000.
const std::string kOneHourHasAllCalls = UsageToday(5, 12);

INSTANTIATE_TEST_SUITE_P(
    Maxima, GraphScaleLabels,
    testing::Values(ScaleCase{"PerMille1000", kOneHourHasAllCalls.c_str(), nullptr,
                              "GRAPH.USAGE.TODAY.BAR%", 100, 10, 20, true},
                    ScaleCase{"Seven", nullptr, "a=3\nb=7\nc=5\n", "GRAPH.FILE.LINE=data.txt", 1, 7,
                              28, false},
                    ScaleCase{"OneHundredAndOne", nullptr, "x=101\n", "GRAPH.FILE.BAR=data.txt", 50,
                              3, 66, false},
                    ScaleCase{"Twenty000", nullptr, "x=20000\n", "GRAPH.FILE.BAR=data.txt", 1000,
                              20, 10, false},
                    ScaleCase{"ZeroIsDrawnAsOne", nullptr, "x=0\ny=0\n", "GRAPH.FILE.BAR=data.txt",
                              1, 1, 200, false},
                    ScaleCase{"FilePercent", nullptr, "a=1\nb=3\n", "GRAPH.FILE.BAR%=data.txt", 100,
                              8, 25, true}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST_F(GraphScreenTest, MaximumAbove32000WithStep1000StaysAboveTheAxis) {
    // 32500: 33 divisions of 1000, and 33000 does not fit 16 signed bits. The
    // bar must reach 325 of the 330 units, not hang below the axis.
    BoardFile("data.txt", "x=32500\n");
    // The plot area is 330 high, so each of the 33 divisions gets exactly 10 units and no
    // remainder blurs the result. The value 32500 is 32500 * 330 / 33000 = 325 units high, which
    // puts the top of the bar at 430 - 325 = 105.
    const Generated g = Generate(Settings("^AXISGRID=OFF^") +
                                 GraphBox("GRAPH.FILE.BAR=data.txt", "100,100,340,430"));
    EXPECT_EQ(Without(g.dump, kSettingsRecord),
              std::vector<std::string>{
                  "box outline=15 width=1 pattern=0 fg=1 bg=0 rect=126,105,318,430"});
}

TEST_F(GraphScreenTest, MonthAndHourLabelsComeFromTheNameTables) {
    // Both sections share one statistics file, so the growth graph and the usage graph below are
    // generated from the same data.
    BoardFile("KIVPROIO.KVB",
              GrowthSection({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) + UsageToday(0, 1));
    Generated g = Generate(GraphBox("GRAPH.GROWTH.BAR"));
    std::vector<std::string> centre = LinesWith(g.dump, " centre ");
    // A fatal check, because `front()` and `back()` on an empty vector would be undefined
    // behaviour. The same holds for the other size checks that come before an index.
    ASSERT_EQ(centre.size(), 12u);
    EXPECT_EQ(centre.front(), "text font=1,2,10,4 colour=14 centre rect=112,305,113,306 \"Jan\"");
    EXPECT_EQ(centre.back(), "text font=1,2,10,4 colour=14 centre rect=332,305,333,306 \"Dec\"");

    // Twelve empty entries come before "Noon", which makes it the entry for hour 12. The empty
    // ones, and the hours after the end of the list, keep their default names, as "00" and "23"
    // below show.
    g = Generate(Settings("^TEXT.TIME=,,,,,,,,,,,,Noon^") + GraphBox("GRAPH.USAGE.TODAY.LINE"));
    centre = LinesWith(g.dump, " centre ");
    ASSERT_EQ(centre.size(), 24u);
    // A slot is 240 / 24 = 10 wide, so hour h is centred on 107 + 10 h: 107 for the first, 227 for
    // noon and 337 for the last.
    EXPECT_EQ(centre[0], "text font=1,2,10,4 colour=14 centre rect=107,305,108,306 \"00\"");
    EXPECT_EQ(centre[12], "text font=1,2,10,4 colour=14 centre rect=227,305,228,306 \"Noon\"");
    EXPECT_EQ(centre[23], "text font=1,2,10,4 colour=14 centre rect=337,305,338,306 \"23\"");
}

// The counts belong to a graph with one category and two divisions. Five axis lines are two axes,
// one category tick and two value ticks. Three grid lines are one vertical and two horizontal.
// Three labels are one category and two values.
struct SwitchCase {
    const char* name;
    const char* tokens;
    int axisLines;  // axes and ticks, colour 3
    int gridLines;  // colour 4
    int labels;
    int bars;
};

class GraphSwitches : public GraphScreenTest, public testing::WithParamInterface<SwitchCase> {};

TEST_P(GraphSwitches, DecideWhatIsDrawn) {
    const SwitchCase& c = GetParam();
    BoardFile("one.txt", "only=2\n");
    // Axis and grid get colours of their own, as the dump shows both as plain "line" records that
    // only the colour tells apart. The data is a bar, hence a "box", and cannot be mistaken for
    // either.
    const Generated g = Generate(Settings(std::string("^AXISCOL=3^^GRIDCOL=4^") + c.tokens) +
                                 GraphBox("GRAPH.FILE.BAR=one.txt"));
    const std::size_t labels =
        LinesWith(g.dump, " centre ").size() + LinesWith(g.dump, " right ").size();
    // The space after the number in the prefix keeps colour 3 from matching 30 or above.
    EXPECT_EQ(LinesStartingWith(g.dump, "line colour=3 ").size(), std::size_t(c.axisLines));
    EXPECT_EQ(LinesStartingWith(g.dump, "line colour=4 ").size(), std::size_t(c.gridLines));
    EXPECT_EQ(labels, std::size_t(c.labels));
    EXPECT_EQ(LinesStartingWith(g.dump, "box ").size(), std::size_t(c.bars));
}

// AXISGRID gates axes, labels and both grids, even when HGRID or VGRID is switched on after it.
// AXIS gates axes, ticks and labels but leaves the grids alone. DATA gates just the bars, and the
// scale is still worked out from the data. The comparison is case-sensitive and looks at the start
// of the value: "on" counts as off, "ONWARD" as on.
INSTANTIATE_TEST_SUITE_P(
    Settings, GraphSwitches,
    testing::Values(SwitchCase{"Defaults", "", 5, 0, 3, 1},
                    SwitchCase{"BothGrids", "^HGRID=ON^^VGRID=ON^", 5, 3, 3, 1},
                    SwitchCase{"HorizontalGrid", "^HGRID=ON^", 5, 2, 3, 1},
                    SwitchCase{"VerticalGrid", "^VGRID=ON^", 5, 1, 3, 1},
                    SwitchCase{"AxisGridOn", "^AXISGRID=ON^^HGRID=ON^^VGRID=ON^", 5, 3, 3, 1},
                    SwitchCase{"AxisGridOff", "^AXISGRID=OFF^^HGRID=ON^^VGRID=ON^", 0, 0, 0, 1},
                    SwitchCase{"AxisGridLowerCase", "^AXISGRID=on^^HGRID=ON^", 0, 0, 0, 1},
                    SwitchCase{"AxisLowerCaseIsOff", "^AXIS=on^^HGRID=ON^^VGRID=ON^", 0, 3, 0, 1},
                    SwitchCase{"AxisOnAndMore", "^AXIS=ONWARD^", 5, 0, 3, 1},
                    SwitchCase{"DataOff", "^DATA=OFF^^HGRID=ON^", 5, 2, 3, 0},
                    SwitchCase{"DataOffAxisGridOff", "^DATA=OFF^^AXISGRID=OFF^", 0, 0, 0, 0}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

// ---- Line graphs -------------------------------------------------------------------

TEST_F(GraphScreenTest, GrowthLineInMarchHasThreeSegmentsFromPointZero) {
    // The month decides how many points are drawn: in March the line ends at the third month,
    // although the file holds values up to December.
    SetNow("2026-03-10 09:00");
    // Maximum 40: steps of 10, 4 divisions of 50, y = 300 - 5 v. Point 0 (last
    // December) would lie left of the axis and is moved onto it.
    BoardFile("KIVPROIO.KVB", GrowthSection({5, 10, 20, 15, 0, 0, 0, 0, 0, 0, 0, 0, 40}));
    const Generated g =
        Generate(Settings("^AXISGRID=OFF^^LCOL=12^^LWIDTH=2^") + GraphBox("GRAPH.GROWTH.LINE"));
    EXPECT_EQ(Without(g.dump, kSettingsRecord),
              (std::vector<std::string>{
                  "line colour=12 width=2 from=100,275 to=112,250",
                  "line colour=12 width=2 from=112,250 to=132,200",
                  "line colour=12 width=2 from=132,200 to=152,225",
              }));
}

TEST_F(GraphScreenTest, LineShadowIsWrittenFirstAndKeptAboveTheBottom) {
    SetNow("2026-03-10 09:00");
    BoardFile("KIVPROIO.KVB", GrowthSection({5, 10, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40}));
    // Just the shadow gets a colour and width here, so the line itself also shows the defaults,
    // colour 15 and width 1.
    const Generated g = Generate(Settings("^AXISGRID=OFF^^SHDEPTH=5^^SHLCOL=2^^SHLWIDTH=3^") +
                                 GraphBox("GRAPH.GROWTH.LINE"));
    // The shadow is the same segment moved 5 right and 5 down, and each one comes directly before
    // its own line. The shift is applied after point 0 has been moved onto the axis, so the first
    // shadow starts at 105. Only the bottom is limited here: March has the value 0 and lies at y
    // 300.
    EXPECT_EQ(Without(g.dump, kSettingsRecord),
              (std::vector<std::string>{
                  "line colour=2 width=3 from=105,280 to=117,255",
                  "line colour=15 width=1 from=100,275 to=112,250",
                  "line colour=2 width=3 from=117,255 to=137,205",
                  "line colour=15 width=1 from=112,250 to=132,200",
                  "line colour=2 width=3 from=137,205 to=157,300",  // 305 limited to the bottom
                  "line colour=15 width=1 from=132,200 to=152,300",
              }));
}

TEST_F(GraphScreenTest, UsageLineJoinsTwentyFourHours) {
    // Hour h had h calls: maximum 23, steps of 10, 3 divisions of 66 (U = 198).
    std::vector<int> calls;
    for (int h = 0; h < 24; ++h) calls.push_back(h);
    BoardFile("KIVPROIO.KVB", "<calls total>\n" + Lines(calls));
    // The top division stands for 30 calls at 198 units, so one call is 6.6 units and the fraction
    // is dropped: hour 1 is 6 high (y 294), hour 22 is 145 (y 155) and hour 23 is 151 (y 149).
    const Generated g = Generate(Settings("^AXISGRID=OFF^") + GraphBox("GRAPH.USAGE.TOTAL.LINE"));
    const std::vector<std::string> lines = Without(g.dump, kSettingsRecord);
    // 24 points give 23 segments. Unlike the growth line there is no point before the first slot,
    // so the line begins at that slot's centre and not on the axis.
    ASSERT_EQ(lines.size(), 23u);
    EXPECT_EQ(lines.front(), "line colour=15 width=1 from=107,300 to=117,294");
    EXPECT_EQ(lines.back(), "line colour=15 width=1 from=327,155 to=337,149");
}

TEST_F(GraphScreenTest, CumulativeGrowthStartsFromTheUserCount) {
    // 50 users, 11 new ones this file: last December ends at 5 + 50 - 11 = 44,
    // then 45, 47, 50 and 50 to December. Maximum 50: y = 300 - 4 v.
    BoardFile("KIVPROIO.KVB", GrowthSection({5, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The user count is on the first line. The running total is anchored at this end: the sum of
    // the growth values is taken from it to find the start, so the last total equals the user
    // count.
    BoardFile("KIVPROUL.KVB", "50\n1,Smith,Divu,annie,Oslo,N\n");
    Generated g = Generate(Settings("^AXISGRID=OFF^") + GraphBox("GRAPH.GROWTH.BAR+"));
    std::vector<std::string> bars = Without(g.dump, kSettingsRecord);
    ASSERT_EQ(bars.size(), 12u);
    EXPECT_EQ(bars[0], "box outline=15 width=1 pattern=0 fg=1 bg=0 rect=104,120,120,300");
    EXPECT_EQ(bars[1], "box outline=15 width=1 pattern=0 fg=1 bg=0 rect=124,112,140,300");
    EXPECT_EQ(bars[2], "box outline=15 width=1 pattern=0 fg=1 bg=0 rect=144,100,160,300");
    EXPECT_EQ(bars[11], "box outline=15 width=1 pattern=0 fg=1 bg=0 rect=324,100,340,300");

    g = Generate(Settings("^AXISGRID=OFF^") + GraphBox("GRAPH.GROWTH.LINE+"));
    const std::vector<std::string> lines = Without(g.dump, kSettingsRecord);
    // Twelve segments where the bars number twelve too, because the line also has last December's
    // total (44, at y 124) as its starting point.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], "line colour=15 width=1 from=100,124 to=112,120");
    EXPECT_EQ(lines[11], "line colour=15 width=1 from=312,100 to=332,100");
}

// ---- Bar graphs --------------------------------------------------------------------

TEST_F(GraphScreenTest, GrowthBarsInMarchAreJanuaryToMarch) {
    SetNow("2026-03-10 09:00");
    BoardFile("KIVPROIO.KVB", GrowthSection({5, 10, 20, 15, 0, 0, 0, 0, 0, 0, 0, 0, 40}));
    const Generated g = Generate(Settings("^AXISGRID=OFF^") + GraphBox("GRAPH.GROWTH.BAR"));
    // The first value, 5 for last December, gets no bar. Each slot is 20 wide, so a bar reaches 80
    // percent of 10, that is 8 units, to either side of 112, 132 and 152.
    EXPECT_EQ(Without(g.dump, kSettingsRecord),
              (std::vector<std::string>{
                  "box outline=15 width=1 pattern=0 fg=1 bg=0 rect=104,250,120,300",
                  "box outline=15 width=1 pattern=0 fg=1 bg=0 rect=124,200,140,300",
                  "box outline=15 width=1 pattern=0 fg=1 bg=0 rect=144,225,160,300",
              }));
}

// `x1` and `x2` are the expected left and right edges of the bar around the centre 113.
struct BarWidthCase {
    const char* tokens;
    int x1;
    int x2;
};

class GraphBarWidth : public GraphScreenTest, public testing::WithParamInterface<BarWidthCase> {};

// The odd width shows that the half slot is rounded down before it is scaled: 21 / 2 gives 10, and
// 80 percent of that is 8, so the bar runs from 105 to 121. Fractions are dropped again
// afterwards: 255 percent gives 25, not 25.5, and a bar may reach beyond the plot area.
TEST_P(GraphBarWidth, ScalesHalfTheSlot) {
    // One slot of 21 units centred on x 113.
    BoardFile("one.txt", "a=1\n");
    const Generated g = Generate(Settings(std::string("^AXISGRID=OFF^") + GetParam().tokens) +
                                 GraphBox("GRAPH.FILE.BAR=one.txt", "100,100,121,300"));
    EXPECT_EQ(Without(g.dump, kSettingsRecord),
              std::vector<std::string>{"box outline=15 width=1 pattern=0 fg=1 bg=0 rect=" +
                                       std::to_string(GetParam().x1) + ",100," +
                                       std::to_string(GetParam().x2) + ",300"});
}

INSTANTIATE_TEST_SUITE_P(Percent, GraphBarWidth,
                         testing::Values(BarWidthCase{"", 105, 121},                // 80: 2 x 8
                                         BarWidthCase{"^BARWIDTH=100^", 103, 123},  // 21 -> 20
                                         BarWidthCase{"^BARWIDTH=0^", 113, 113},    // still written
                                         BarWidthCase{"^BARWIDTH=50^", 108, 118},
                                         BarWidthCase{"^BARWIDTH=255^", 88, 138},
                                         BarWidthCase{"^BARWIDTH=300^", 109,
                                                      117}));  // low 8 bits: 44

TEST_F(GraphScreenTest, BarShadowIsWrittenFirstWithTheShadowLook) {
    BoardFile("one.txt", "a=1\n");
    const Generated g = Generate(
        Settings(
            "^AXISGRID=OFF^^SHDEPTH=5^^SHLCOL=2^^SHLWIDTH=3^^SHFPAT=4^^SHFGCOL=5^^SHBGCOL=6^") +
        GraphBox("GRAPH.FILE.BAR=one.txt", "100,100,121,300"));
    // The shadow moves both sides and the top by 5, but its bottom stays at 300 because it may not
    // go below the axis. It takes its outline, pattern and colours from the SH settings alone,
    // while the bar keeps its defaults.
    EXPECT_EQ(Without(g.dump, kSettingsRecord),
              (std::vector<std::string>{
                  "box outline=2 width=3 pattern=4 fg=5 bg=6 rect=110,105,126,300",
                  "box outline=15 width=1 pattern=0 fg=1 bg=0 rect=105,100,121,300",
              }));
}

TEST_F(GraphScreenTest, BarsOfZeroOrBelowAreSkipped) {
    BoardFile("data.txt", "a=0\nb=-3\nc=2\n");
    Generated g = Generate(Settings("^AXISGRID=OFF^") + GraphBox("GRAPH.FILE.BAR=data.txt"));
    EXPECT_EQ(LinesStartingWith(g.dump, "box ").size(), 1u);

    // Only negative values (counts above 32767 wrap to them): the maximum stays
    // at -1 and is drawn as 1, so the bars hang below the axis and are skipped
    // instead of reaching far above the plot area.
    BoardFile("data.txt", "a=-5\nb=-2\n");
    // The axes are left on this time, since the single value label "1" is the proof that the scale
    // fell back to 1.
    g = Generate(GraphBox("GRAPH.FILE.BAR=data.txt"));
    EXPECT_TRUE(LinesStartingWith(g.dump, "box ").empty());
    std::vector<std::string> valueLabels = LinesWith(g.dump, " right ");
    EXPECT_EQ(valueLabels, std::vector<std::string>{ValueLabel(95, "1")});
}

// ---- Bars in a captured shape --------------------------------------------------------

struct ShapeCase {
    // The offsets in this struct count from the count byte, which is byte 0, with the type in byte
    // 1. `count` leaves the count byte out and `writtenBytes` includes it, so an uncut record has
    // `writtenBytes` equal to `count` + 1.
    int type;
    int count;         // the template record's count byte
    int rectOffset;    // where the rectangle lies
    int writtenBytes;  // what each bar writes
};

class GraphShapeBars : public GraphScreenTest, public testing::WithParamInterface<ShapeCase> {};

// Overwrites the rectangle in a copy of the record, each coordinate as 16 bits with the low byte
// first: 300 (0x012C) becomes 2c 01. The record must already reach `offset` + 8 bytes for four
// coordinates, since nothing is appended.
std::string PutRect(std::string record, int offset, const std::vector<int>& rect) {
    for (std::size_t i = 0; i < rect.size(); ++i) {
        record[offset + 2 * i] = static_cast<char>(rect[i] & 0xFF);
        record[offset + 2 * i + 1] = static_cast<char>((rect[i] >> 8) & 0xFF);
    }
    return record;
}

TEST_P(GraphShapeBars, TakeTheBarRectangleAtTheTypesOffset) {
    const ShapeCase& c = GetParam();
    // The same record is built twice: as raw bytes for the comparison and as hex digits for the
    // template's "record" line. The count byte and the type are not part of the hex.
    std::string shape(1, static_cast<char>(c.count));
    shape += static_cast<char>(c.type);
    std::string hex;
    for (int i = 2; i <= c.count; ++i) {
        // Each byte differs from its neighbours, so a rectangle written at the wrong offset or a
        // shifted tail cannot pass unnoticed.
        const int byte = 0x40 + i;
        shape += static_cast<char>(byte);
        hex += "0123456789abcdef"[byte >> 4];
        hex += "0123456789abcdef"[byte & 0x0F];
    }
    // Two bars: 1 and 2 on a scale of 2, slots of 120 centred on 162 and 282.
    BoardFile("two.txt", "a=1\nb=2\n");
    // The record right after the one with DEFINEBAR is the shape. The graph follows it and uses it
    // for its bars.
    const Generated g =
        Generate(Settings("^AXISGRID=OFF^") + Settings("^DEFINEBAR^") + "record " +
                 std::to_string(c.type) + " " + hex + "\n" + GraphBox("GRAPH.FILE.BAR=two.txt"));

    // The expected record is brought to the length for its type. In the last case the shape has 21
    // bytes and is cut to 12, and the count byte then has to be 11.
    std::string padded = shape;
    padded.resize(std::max<std::size_t>(padded.size(), c.writtenBytes), '\0');
    std::string expected = padded.substr(0, c.writtenBytes);
    expected[0] = static_cast<char>(c.writtenBytes - 1);
    // The shape record itself does not appear in the output: it is captured, and only its copies
    // are written, one for each bar.
    ASSERT_EQ(g.records.size(), 4u);  // two settings records (empty texts) and two bars
    // Half a slot is 60 and 80 percent of it is 48, which gives 162 - 48 = 114 to 210 and 282 - 48
    // = 234 to 330. The value 1 on a scale of 2 reaches y 200, the value 2 reaches y 100.
    EXPECT_EQ(g.records[2], PutRect(expected, c.rectOffset, {114, 200, 210, 300}));
    EXPECT_EQ(g.records[3], PutRect(expected, c.rectOffset, {234, 100, 330, 300}));
}

INSTANTIATE_TEST_SUITE_P(Types, GraphShapeBars,
                         testing::Values(ShapeCase{3, 11, 4, 12}, ShapeCase{4, 11, 4, 12},
                                         ShapeCase{6, 13, 6, 14}, ShapeCase{7, 13, 6, 14},
                                         ShapeCase{12, 15, 4, 16}, ShapeCase{13, 17, 6, 18},
                                         ShapeCase{22, 20, 7, 21},
                                         // A record longer than its type's length is cut to it, and
                                         // its count byte says so.
                                         ShapeCase{3, 20, 4, 12}),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             // The count is part of the name because type 3 occurs twice, and the
                             // test names in one suite must be unique.
                             return "Type" + std::to_string(info.param.type) + "Count" +
                                    std::to_string(info.param.count);
                         });

TEST_F(GraphScreenTest, ShadowOfAShapedBarIsTheDefaultBox) {
    BoardFile("one.txt", "a=1\n");
    const Generated g = Generate(Settings("^AXISGRID=OFF^^SHDEPTH=5^") + Settings("^DEFINEBAR^") +
                                 "record 3 02030405060708090a0b\n" +
                                 GraphBox("GRAPH.FILE.BAR=one.txt", "100,100,121,300"));
    // Two emptied settings records, then the shadow, then the bar.
    ASSERT_EQ(g.dump.size(), 4u);
    // With a captured shape the shadow stays a box and has colours of 0 throughout. Its rectangle
    // is the bar's moved by 5, with the bottom held at 300.
    EXPECT_EQ(g.dump[2], "box outline=0 width=1 pattern=0 fg=0 bg=0 rect=110,105,126,300");
    // The two bytes before the rectangle come from the shape unchanged. The rest is the bar's own
    // rectangle: 105, 100, 121, 300.
    EXPECT_EQ(g.dump[3], "record 3 02 03 69 00 64 00 79 00 2c 01");
}

// ---- File data -----------------------------------------------------------------------

TEST_F(GraphScreenTest, DataFileUsesAtMost255Entries) {
    std::string data;
    for (int i = 0; i < 1000; ++i) data += "e" + std::to_string(i) + "=1\n";
    BoardFile("many.txt", data);
    // 510 units for 255 slots of 2.
    const Generated g = Generate(GraphBox("GRAPH.FILE.BAR=many.txt", "100,100,610,300"));
    // The width matters here: slots for all 1000 entries would be 510 / 1000 = 0 wide, and a slot
    // of 0 draws nothing. The limit therefore has to apply before the slot width is worked out.
    std::vector<std::string> categories = LinesWith(g.dump, " centre ");
    ASSERT_EQ(categories.size(), 255u);
    EXPECT_NE(categories.back().find("\"e254\""), std::string::npos);
    EXPECT_EQ(LinesStartingWith(g.dump, "box ").size(), 255u);
}

TEST_F(GraphScreenTest, DataEndsAtTheFirstLineWithoutEquals) {
    // The blank line ends the data, so the entry after it counts neither as a category nor towards
    // the maximum. The lines end in CR LF, and the check for "Tue" with its closing quote shows
    // that the CR does not get into the label.
    BoardFile("data.txt", "Mon=1\r\nTue=2\r\n\r\nWed=9\r\n");
    const Generated g = Generate(GraphBox("GRAPH.FILE.LINE=data.txt"));
    std::vector<std::string> categories = LinesWith(g.dump, " centre ");
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_NE(categories[1].find("\"Tue\""), std::string::npos);
    // The scale is that of 2, not 9: two value labels.
    EXPECT_EQ(LinesWith(g.dump, " right ").size(), 2u);
}

// ---- Nothing to draw ---------------------------------------------------------------

struct SourceCase {
    // A null file pointer means that the file is not created at all, which is a different case
    // from an empty one.
    const char* name;
    const char* statistics;  // KIVPROIO.KVB, or null
    const char* userList;    // KIVPROUL.KVB, or null
    const char* dataFile;    // data.txt, or null
    const char* macro;
    bool draws;
};

class GraphSources : public GraphScreenTest, public testing::WithParamInterface<SourceCase> {};

TEST_P(GraphSources, MissingDataWritesNothingAtAll) {
    const SourceCase& c = GetParam();
    if (c.statistics != nullptr) BoardFile("KIVPROIO.KVB", c.statistics);
    if (c.userList != nullptr) BoardFile("KIVPROUL.KVB", c.userList);
    if (c.dataFile != nullptr) BoardFile("data.txt", c.dataFile);
    const Generated g = Generate(GraphBox(c.macro));
    EXPECT_EQ(g.exitStatus, 0) << g.transcript;
    // The template holds nothing but the graph, so any record in the screen must come from it.
    // Without data even the text record that held the macro disappears, and kivhost still ends
    // with status 0.
    EXPECT_EQ(!g.records.empty(), c.draws);
}

// At namespace scope for the same reason as `kOneHourHasAllCalls`: the cases below keep its
// `c_str()`.
const std::string kGrowthOnly = GrowthSection({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});

// The cumulative graphs need both files: the user list without a growth section draws nothing, and
// neither does the growth section without the user list. A user list with just the count line is
// enough.
INSTANTIATE_TEST_SUITE_P(
    Sources, GraphSources,
    testing::Values(
        SourceCase{"NoStatisticsFile", nullptr, nullptr, nullptr, "GRAPH.GROWTH.LINE", false},
        SourceCase{"NoGrowthSection", "<calls total>\n1\n", nullptr, nullptr, "GRAPH.GROWTH.BAR",
                   false},
        SourceCase{"NoUsageSection", kGrowthOnly.c_str(), nullptr, nullptr,
                   "GRAPH.USAGE.TODAY.LINE", false},
        SourceCase{"GrowthPresent", kGrowthOnly.c_str(), nullptr, nullptr, "GRAPH.GROWTH.BAR",
                   true},
        SourceCase{"NoUserList", kGrowthOnly.c_str(), nullptr, nullptr, "GRAPH.GROWTH.LINE+",
                   false},
        SourceCase{"UserListPresent", kGrowthOnly.c_str(), "100\n", nullptr, "GRAPH.GROWTH.LINE+",
                   true},
        SourceCase{"UserListWithoutGrowth", "<calls total>\n1\n", "100\n", nullptr,
                   "GRAPH.GROWTH.BAR+", false},
        SourceCase{"NoDataFile", nullptr, nullptr, nullptr, "GRAPH.FILE.BAR=data.txt", false},
        SourceCase{"FirstLineWithoutEquals", nullptr, nullptr, "Title\na=1\n",
                   "GRAPH.FILE.LINE=data.txt", false},
        SourceCase{"EmptyDataFile", nullptr, nullptr, "", "GRAPH.FILE.BAR%=data.txt", false},
        // A device that never ends is no data file.
        SourceCase{"DeviceAsDataFile", nullptr, nullptr, nullptr, "GRAPH.FILE.LINE=/dev/zero",
                   false},
        SourceCase{"DataFilePresent", nullptr, nullptr, "a=1\n", "GRAPH.FILE.BAR=data.txt", true}),
    [](const testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

// `draws` hangs on two whole numbers: the width divided by the number of slots, and the line
// height. If either is 0, the graph writes nothing.
struct DegenerateCase {
    const char* name;
    const char* macro;
    const char* rect;
    const char* font;
    bool draws;
};

class GraphDegenerateArea : public GraphScreenTest,
                            public testing::WithParamInterface<DegenerateCase> {};

TEST_P(GraphDegenerateArea, SlotOrLineHeightOfZeroDrawsNothing) {
    const DegenerateCase& c = GetParam();
    std::vector<int> calls(24, 3);
    // All sources are present in every case, so an empty screen can only come from the area or the
    // font and not from missing data.
    BoardFile("KIVPROIO.KVB", "<calls total>\n" + Lines(calls) + kGrowthOnly);
    BoardFile("data.txt", "a=1\nb=2\nc=3\n");
    const Generated g = Generate(GraphBox(c.macro, c.rect, c.font));
    EXPECT_EQ(!g.records.empty(), c.draws);
}

// 23 / 24 is 0 and draws nothing, while 24 / 24 is 1 and does. With the right edge at 90 and the
// left at 100, the width of -10 becomes 65526 as an unsigned 16-bit number, which leaves 21842 for
// each of the three slots.
INSTANTIATE_TEST_SUITE_P(
    Areas, GraphDegenerateArea,
    testing::Values(DegenerateCase{"HoursOn23Units", "GRAPH.USAGE.TOTAL.BAR", "100,100,123,300",
                                   "1,2,10,4", false},
                    DegenerateCase{"HoursOn24Units", "GRAPH.USAGE.TOTAL.LINE", "100,100,124,300",
                                   "1,2,10,4", true},
                    DegenerateCase{"MonthsOn11Units", "GRAPH.GROWTH.LINE", "100,100,111,300",
                                   "1,2,10,4", false},
                    DegenerateCase{"EntriesOn2Units", "GRAPH.FILE.BAR=data.txt", "100,100,102,300",
                                   "1,2,10,4", false},
                    DegenerateCase{"RightLeftOfLeft", "GRAPH.FILE.BAR=data.txt", "100,100,90,300",
                                   "1,2,10,4", true},  // the width is unsigned: 65526
                    DegenerateCase{"LineHeightZero", "GRAPH.GROWTH.BAR", "100,100,340,300",
                                   "1,2,0,4", false}),
    [](const testing::TestParamInfo<DegenerateCase>& info) { return info.param.name; });

// ---- The transfer ratio ------------------------------------------------------------

struct SliceCase {
    const char* name;
    const char* caller;
    const char* macro;
    const char* expected;  // the pie record, or null for nothing
};

class GraphRatioSlice : public GraphScreenTest, public testing::WithParamInterface<SliceCase> {};

// The end point lies 200 from the centre, at an angle of the share times 360 degrees, turning from
// straight down towards the right. One third is 120 degrees: x = 200 + 200 * sin 120 = 373 and y =
// 200 - 200 * cos 60 = 100.
TEST_P(GraphRatioSlice, SpansTheShareFromStraightDown) {
    const SliceCase& c = GetParam();
    WriteCaller(c.caller);
    // Centre (200, 200); the slice starts at the bottom centre (200, 300).
    const Generated g = Generate(Settings("^LWIDTH=130^^FILLPAT=70^^FGCOL=3^^BGCOL=4^") +
                                 GraphBox(c.macro, "100,100,300,300"));
    const std::vector<std::string> drawn = Without(g.dump, kSettingsRecord);
    if (c.expected == nullptr) {
        EXPECT_TRUE(drawn.empty());
    } else {
        EXPECT_EQ(drawn, std::vector<std::string>{c.expected});
    }
}

// The outline is the text box's colour; its width keeps 7 bits (130 -> 2), the
// pattern 6 bits (70 -> 6).
#define KIV_PIE(end) \
    "pie outline=14 width=2 pattern=6 fg=3 bg=4 rect=100,100,300,300 start=200,300 end=" end

// When nothing has been moved the share is taken as one half, so the end point is straight up. A
// share of 0 writes no record, whereas a whole one does, with its end a fraction left of straight
// down (x 199). Plain RATIO gives the same results as RATIO.UL here.
INSTANTIATE_TEST_SUITE_P(
    Shares, GraphRatioSlice,
    testing::Values(SliceCase{"NothingMovedIsHalf", "", "GRAPH.USER.RATIO", KIV_PIE("200,0")},
                    SliceCase{"NothingMovedDownloadIsHalf", "", "GRAPH.USER.RATIO.DL",
                              KIV_PIE("200,0")},
                    SliceCase{"DownloadsOnlyUploadIsNothing", "UserDownloadBytes=1000\n",
                              "GRAPH.USER.RATIO.UL", nullptr},
                    SliceCase{"DownloadsOnlyRatioIsNothing", "UserDownloadBytes=1000\n",
                              "GRAPH.USER.RATIO", nullptr},
                    SliceCase{"DownloadsOnlyDownloadIsWhole", "UserDownloadBytes=1000\n",
                              "GRAPH.USER.RATIO.DL", KIV_PIE("199,400")},
                    SliceCase{"OneThirdUp", "UserUploadBytes=1\nUserDownloadBytes=2\n",
                              "GRAPH.USER.RATIO.UL", KIV_PIE("373,100")},
                    SliceCase{"TwoThirdsDown", "UserUploadBytes=1\nUserDownloadBytes=2\n",
                              "GRAPH.USER.RATIO.DL", KIV_PIE("26,99")}),
    [](const testing::TestParamInfo<SliceCase>& info) { return info.param.name; });

#undef KIV_PIE

// `caller` holds the lines of the caller's record, and an empty string leaves every counter unset.
// `text` may mix macros with plain text.
struct FigureCase {
    const char* name;
    const char* caller;
    const char* text;
    const char* expected;
};

class RatioFigures : public GraphScreenTest, public testing::WithParamInterface<FigureCase> {};

TEST_P(RatioFigures, PrintIntoTheText) {
    const FigureCase& c = GetParam();
    WriteCaller(c.caller);
    const Generated g = Generate(Settings(c.text));
    EXPECT_EQ(g.dump, std::vector<std::string>{"text font=0,0,10,0 colour=15 rect=0,0,50,10 \"" +
                                               std::string(c.expected) + "\""});
}

// Ratios drop the fraction but never go below one: 35 to 10 gives "3:1" and 5 to 10 gives "1:1".
// If either byte count is 0 the result is "n/a". Percentages are cut too, so 33 and 66 need not
// add up to 100. For 29 of 100, 0.29 * 100 falls just short of 29 in double precision and would be
// cut to 28, while single precision rounds it to 29.
INSTANTIATE_TEST_SUITE_P(
    Values, RatioFigures,
    testing::Values(
        FigureCase{"ByteRatio10Up35Down", "UserUploadBytes=10\nUserDownloadBytes=35\n",
                   "^USER.BYTERATIO^", "3:1"},
        FigureCase{"ByteRatio10Up5Down", "UserUploadBytes=10\nUserDownloadBytes=5\n",
                   "^USER.BYTERATIO^", "1:1"},
        FigureCase{"ByteRatioNothingUp", "UserDownloadBytes=5\n", "^USER.BYTERATIO^", "n/a"},
        FigureCase{"ByteRatioNothingDown", "UserUploadBytes=5\n", "^USER.BYTERATIO^", "n/a"},
        FigureCase{"FileRatioUnsigned", "UserUploadFiles=1\nUserDownloadFiles=40000\n",
                   "^USER.FILERATIO^", "40000:1"},
        FigureCase{"FileRatioNothingUp", "UserDownloadFiles=4\n", "Ratio ^USER.FILERATIO^",
                   "Ratio n/a"},
        FigureCase{"NothingMovedIsHalfAndHalf", "",
                   "^USER.ULBYTEPERCENT^/^USER.DLBYTEPERCENT^ ^USER.ULFILEPERCENT^/"
                   "^USER.DLFILEPERCENT^",
                   "50/50 50/50"},
        FigureCase{"OneThirdUpBytes", "UserUploadBytes=1\nUserDownloadBytes=2\n",
                   "^USER.ULBYTEPERCENT^ ^USER.DLBYTEPERCENT^", "33 66"},
        FigureCase{"OneThirdUpFiles", "UserUploadFiles=3\nUserDownloadFiles=6\n",
                   "^USER.ULFILEPERCENT^ ^USER.DLFILEPERCENT^ ^USER.FILERATIO^", "33 66 2:1"},
        FigureCase{"SinglePrecisionKeeps29", "UserUploadBytes=29\nUserDownloadBytes=71\n",
                   "^USER.ULBYTEPERCENT^ ^USER.DLBYTEPERCENT^", "29 71"}),
    [](const testing::TestParamInfo<FigureCase>& info) { return info.param.name; });

}  // namespace
